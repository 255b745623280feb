SetInt(help,0)
Ask("Elder","Will you help?",elder.bmp,help)
if(help)
  AddMission(wolves,"Drive off three wolves.",1,Wolf,3,1,0)
  PlaySound(pickup.wav)
else
  Say(Elder,"Come back later.",elder.bmp)
endif
SetInt(st,9)
CheckMission(wolves,st)
GetMissionObjCount(wolves,st)
exit
