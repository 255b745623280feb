# The NPC file: npcwriter turns content/data/npcs.txt into build/demo/data/npc.npc, checked
# against the item and skill databases (databases.cmake), the role files (roles.cmake) and the
# portraits of the face package (face.cmake).
set(NPC_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/data/npcs.txt)
set(NPC_FILE ${DEMO_DIR}/data/npc.npc)
add_custom_command(OUTPUT ${NPC_FILE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DEMO_DIR}/data
  COMMAND npcwriter ${NPC_SOURCE} ${DEMO_DIR}/data ${ART_FACE_DIR} ${NPC_FILE}
  DEPENDS npcwriter ${NPC_SOURCE} ${DB_OUTPUTS} ${ART_FACE_STAMP} demo_databases demo_roles demo_face_art
  COMMENT "Writing the NPC file npc.npc"
  VERBATIM)
add_custom_target(demo_npcs ALL DEPENDS ${NPC_FILE})
