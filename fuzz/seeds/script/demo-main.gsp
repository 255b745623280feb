// A new game: the hero arrives in Kestrune. The main menu's first button runs it quietly; the
// map comes first, since the player exists only once a map is entered.
LoadInitialMap(main.map,16,23,5)
ShowTutorial
SetInt(dawn,0)
GetRandomNum(2,dawn)
if(dawn)
    Say(Hero,"Dawn over Kestrune. The forest road ends here; beyond the last fence the trees of <3Whisperwood/> stand dark.",hero.bmp)
else
    Say(Hero,"Dusk over Kestrune; smoke from the chimneys. Beyond the last fence the trees of <3Whisperwood/> stand dark.",hero.bmp)
endif
Say(Hero,"The elder's house is the big one to the north-west of the square. 长老在等我。",hero.bmp)
AddNote("I came to Kestrune at the edge of Whisperwood. Elder Maren lives in the big house north-west of the square.")
AddFaction(Kestrune)
ShowTip("Right-click someone to talk to them.")
end
