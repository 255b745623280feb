// The hero's doorstep (cell): home. The map change comes first, so that the hero steps back
// off the cell; once the rune stone burns again the story ends here.
ChangeMap(main.map,12,27,5)
SetInt(lit,0)
GetVIPInfo(stoneLit,lit)
if(lit)
    Say(Hero,"Home. The rune stone burns in the square and the road to the wood is quiet. 终于可以歇一歇了。",hero.bmp)
    GameOver
    exit
else
    SetInt(dead,0)
    GetVIPInfo(Harrow,dead)
    if(dead)
        ShowTip("The rune stone in the square is still dark.")
    else
        ShowTip("Not yet: there is work to do before I rest.")
    endif
endif
end
