// Harrow's death: his band scatters and the wood empties; the forest music returns.
DelAllNPCInMap
PlayMusic(forest.wav)
SetInt(wolves,0)
GetVIPInfo(wolvesDone,wolves)
if(wolves)
    Say(Hero,"Harrow is down. His men drop their torches and scatter into the trees; the wood is quiet at last.",hero.bmp)
else
    Say(Hero,"Harrow is down and his men scatter into the trees. The elder will want to hear of the wolves.",hero.bmp)
endif
AddNote("Harrow the bandit leader is dead and his band has scattered. The rune stone of Kestrune may wake now.")
end
