// Mira by the red cottage: her jade pendant, which the magpie of the old watchtower stole.
// Carrying it already counts when she asks; giving it back raises her love and the moral,
// keeping it lowers both, and she asks again the next time.
SetInt(state,0)
CheckMission("Mira's Pendant",state)
SetInt(back,0)
GetVIPInfo(pendantBack,back)
if(state==4)
    Say(Mira,"A magpie flew off with my jade pendant; it nests in the old watchtower beyond the wood. Would you look for it? 那是我母亲留给我的。",villager.bmp)
    AddMission("Mira's Pendant","A magpie of the old watchtower stole Mira's jade pendant.",0,"Jade Pendant",1,0,0)
    AddGirlLove(Mira,5)
    exit
endif
if(state==0)
    SetInt(line,0)
    GetRandomNum(2,line)
    if(line)
        Say(Mira,"The magpie flutters about the ruin. Strike it and it will drop what it took.",villager.bmp)
    else
        Say(Mira,"Mind the wolves on the way to the watchtower.",villager.bmp)
    endif
    exit
endif
if(back)
    SetInt(love,0)
    GetGirlLove(Mira,love)
    if(love>20)
        Say(Mira,"I wear it every day now. 谢谢你。",villager.bmp)
    else
        Say(Mira,"Good day to you.",villager.bmp)
    endif
    exit
endif
SetInt(give,0)
Ask(Mira,"You found it! My pendant! Will you give it back to me?",villager.bmp,give)
if(give)
    RemovePlayerItem("Jade Pendant",1)
    SetVIPInfo(pendantBack,1)
    AddGirlLove(Mira,20)
    AddMoral(10)
    Say(Mira,"Thank you! I have nothing to give but my thanks... and this: the old stone in the square listens to the kind.",villager.bmp)
else
    SubGirlLove(Mira,15)
    SubMoral(10)
    Say(Mira,"Oh. Then keep it; I suppose you earned it.",villager.bmp)
endif
end
