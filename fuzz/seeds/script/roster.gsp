SetInt(here,0)
CmpMapName("Kestrune Village",here)
AddNPC(Wolf,16,22)
AddNPC(Harrow,17,22)
SetNPCAttack(Wolf)
ShowNPCTalk(Tobin)
ShowNPCTalk(Wolf)
DelNPC(Tobin)
ShowNPCTalk(Tobin)
if(here)
DelAllNPCInMap
AddNPC(Mira,3,3)
endif
Rain
GameOver
exit
