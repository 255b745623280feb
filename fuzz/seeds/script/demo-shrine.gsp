// The rune stone in the square: its story, once a blessing for the good or a curse at a moral
// below 0, and its light again once Harrow is dead.
SetInt(lit,0)
GetVIPInfo(stoneLit,lit)
if(lit)
    Say("Rune Stone","<3The rune burns steady and warm./> Kestrune sleeps safe under it. Go home and rest.",NULL)
    exit
endif
SetInt(dead,0)
GetVIPInfo(Harrow,dead)
if(dead)
    SetVIPInfo(stoneLit,1)
    PlaySound(shrine.wav)
    AddNote("The rune stone of Kestrune burns again. Time to go home.")
    Say("Rune Stone","<3The rune flares!/> Harrow's shadow has left the wood and the stone wakes: light runs round the carving.  Øª÷ÿ»º°£",NULL)
    exit
endif
Say("Rune Stone","<3The stone is dark./> Its runes tell of the old watch: while the stones burn the wood keeps its peace; when blood and greed darken the road they go out.",NULL)
SetInt(touched,0)
GetVIPInfo(stoneTouched,touched)
if(touched)
    exit
endif
SetVIPInfo(stoneTouched,1)
SetInt(moral,0)
GetMoral(moral)
if(moral<0)
    SubHPLimit(20)
    SubMPLimit(10)
    SubAttack(3)
    SubDefence(2)
    SubHitRate(5)
    SubExp(50)
    RemoveSkill("Flame Strike")
    ShowTip("The stone is cold under your hand. Something leaves you.")
else
    AddHPLimit(20)
    AddMPLimit(10)
    AddAttack(3)
    AddDefence(2)
    AddHitRate(5)
    PlaySound(bless.wav)
    ShowTip("A faint warmth runs from the stone into your hand.")
endif
end
