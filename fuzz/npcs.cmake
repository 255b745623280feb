# The NPC file (data\npc.npc): its records read by number and by name, and the NPC roster of a
# game built from them (placements, added NPCs, deletions).
vorn_fuzzer(npc NpcFuzz.cpp fuzz_game tools_pmg qpk_writer)
