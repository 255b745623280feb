# Keys and clicks of every state on the demo data: the routing table and its sequences.
vorn_test(input_tests SOURCES
  integration/InputTest.cpp
  LIBS game story_player)
add_dependencies(input_tests demo_content)
