// Elder Maren: the wolves of Whisperwood. She asks until the hero says yes (with money for
// potions), counts the wolves while the hunt lasts and rewards the fifth.
SetInt(state,0)
CheckMission("Wolves of Whisperwood",state)
if(state==4)
    SetInt(yes,0)
    Ask("Elder Maren","Wolves have come out of <3Whisperwood/> and taken two of our goats. Will you hunt them for us? Five wolves should teach the pack.",elder.bmp,yes)
    if(yes)
        AddMission("Wolves of Whisperwood","Elder Maren asked me to kill five wolves in Whisperwood.",1,Wolf,5,0,0)
        PlaySound(quest.wav)
        AddMoney(100)
        Say("Elder Maren","Bless you. Here are 100 gold: buy <4red potions/> from Tobin at the market before you go.",elder.bmp)
    else
        Say("Elder Maren","I understand. Come back to me if you change your mind.",elder.bmp)
    endif
    exit
endif
if(state==0)
    SetInt(killed,0)
    GetMissionObjCount("Wolves of Whisperwood",killed)
    if(killed>2)
        Say("Elder Maren","More than half of the five are gone already. A little more and the goats will be safe.",elder.bmp)
    else
        ShowNPCTalk("Elder Maren")
    endif
    exit
endif
if(state==2)
    ShowNPCTalk("Elder Maren")
    exit
endif
SetVIPInfo(wolvesDone,1)
AddMoney(200)
AddExp(150)
AddPlayerItem("Red Potion",3)
AddHonor("Wolf-bane of Kestrune: hunted the wolves of Whisperwood for Elder Maren")
PlaySound(quest.wav)
Say("Elder Maren","Five wolves! The village owes you. Take this gold and these potions. The bandits of the wood are another matter: speak to Orin at the forest road.",elder.bmp)
end
