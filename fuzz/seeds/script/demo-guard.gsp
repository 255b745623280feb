// Orin at the forest road: the watch of the road (any eight foes of the wood). He will not
// deal with a hero of ill deeds: the village casts such a one out and the guard turns hostile.
SetInt(moral,0)
GetMoral(moral)
if(moral<0)
    RemoveFaction(Kestrune)
    AddFactionEnmity("±±¾³",50)
    Say(Orin,"I have heard what you did. Kestrune wants none of you; the guard of the north will see you off.",guard.bmp)
    exit
endif
SetInt(state,0)
CheckMission("Road Watch",state)
if(state==4)
    AddMission("Road Watch","Orin asked me to clear the forest road: bring down eight foes in Whisperwood.",2,"",8,0,0)
    Say(Orin,"Harrow's bandits camp at the far end of the wood and the wolves run before them. Bring down eight foes and the road is ours again. I will stand aside for you.",guard.bmp)
    DelNPC(Orin)
    AddNPC(Orin,36,18)
    exit
endif
if(state==1)
    AddMoney(120)
    PlaySound(quest.wav)
    Say(Orin,"The road is quiet again. Here: 120 gold from the watch.",guard.bmp)
else
    ShowNPCTalk(Orin)
endif
end
