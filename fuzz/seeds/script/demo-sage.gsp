// Sage Ilvane by the pool: the second skill, Flame Strike, for 150 gold and a trial of fire;
// with it he calms the wolves of the wood.
SetInt(taught,0)
GetVIPInfo(sageTaught,taught)
if(taught)
    ShowNPCTalk("Sage Ilvane")
    exit
endif
SetInt(money,0)
GetMoney(money)
if(money<150)
    Say("Sage Ilvane","Fire is not given for nothing. Come back with 150 gold and I will teach you to call it.",sage.bmp)
    exit
endif
SetInt(yes,0)
Ask("Sage Ilvane","For 150 gold and a trial I will teach you <4Flame Strike/>. The trial burns. Will you bear it?",sage.bmp,yes)
if(yes)
    SubMoney(150)
    SubHP(10)
    SubMP(20)
    AddSkill("Flame Strike")
    SetVIPInfo(sageTaught,1)
    SubFactionEnmity("ÀÇÈº",50)
    PlaySound(bless.wav)
    Say("Sage Ilvane","You bore it. Press Q to call the flame. And I have spoken to the wolves for you: their anger cools for now.",sage.bmp)
else
    Say("Sage Ilvane","Then go in peace.",sage.bmp)
endif
end
