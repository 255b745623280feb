# The NPC file (data\npc.npc): its records read by number and by name.
vorn_fuzzer(npc NpcFuzz.cpp world)
