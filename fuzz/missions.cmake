# The mission records of the save files.
vorn_fuzzer(mission_record MissionRecordFuzz.cpp world)
