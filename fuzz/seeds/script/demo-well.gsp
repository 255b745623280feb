// The village well (cell): its water heals once in a game; the flag is saved with the game.
SetInt(used,0)
GetVIPInfo(wellUsed,used)
if(used)
    exit
else
    SetVIPInfo(wellUsed,1)
    AddHP(100)
    AddMP(50)
    ShowTip("The cold water of the well restores you.")
endif
end
