# The item and skill databases.
vorn_fuzzer(database database.cpp world)
