// Harrow on the bridge: fight, or go home. Once he is angered he fights on sight.
SetInt(angry,0)
GetVIPInfo(harrowAngry,angry)
if(angry)
    SetNPCAttack(Harrow)
    exit
endif
SetInt(fight,0)
Ask(Harrow,"Another hero from Kestrune? Turn round and walk home; or stay and bleed. Will you fight me?",NULL,fight)
if(fight)
    SetVIPInfo(harrowAngry,1)
    PlayMusic(battle.wav)
    SetNPCAttack(Harrow)
    ShowTip("Harrow draws his blade!")
else
    ChangeMap(main.map,16,23,5)
endif
end
