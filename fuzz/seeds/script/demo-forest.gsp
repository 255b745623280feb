// The forest road at the village's east edge (cell): into Whisperwood, where it rains. The map
// change comes first, so that the hero leaves the cell at once; the rain and the warning wait
// for the wood to fade in.
ChangeMap(whisperwood.map,3,24,4)
Rain
SetInt(warned,0)
GetVIPInfo(forestWarned,warned)
if(warned)
    exit
else
    SetVIPInfo(forestWarned,1)
    Say(Hero,"Rain in the old wood. Somewhere ahead a wolf howls. ¡÷÷–”–¿«°£",hero.bmp)
endif
end
