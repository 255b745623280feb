// A wolf's death: the third wolf to fall in Whisperwood calls two more of the pack, which come
// out of the trees on the hero's side of the stream (the bridge is Harrow's) and attack.
SetInt(here,0)
CmpMapName("Whisperwood µÕ”Ô¡÷",here)
if(here)
    SetInt(fallen,0)
    GetVIPInfo(wolvesFallen,fallen)
    SetVIPInfo(wolvesFallen,fallen+1)
    if(fallen==2)
        AddNPC(Wolf,19,22)
        AddNPC(Wolf,19,26)
        SetNPCAttack(Wolf)
        ShowTip("A howl answers from the east: the pack is coming!")
    endif
else
    ShowTip("The wolf falls.")
endif
end
