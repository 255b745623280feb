# The item and skill databases: content/data/*.tsv -> demo/data/items.itm, demo/data/skill.skl.
set(DB_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/data/items.tsv ${CMAKE_CURRENT_SOURCE_DIR}/data/skills.tsv)
set(DB_OUTPUTS ${DEMO_DIR}/data/items.itm ${DEMO_DIR}/data/skill.skl)
add_custom_command(OUTPUT ${DB_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DEMO_DIR}/data
  COMMAND dbwriter ${DB_SOURCES} ${DEMO_DIR}/data
  DEPENDS dbwriter ${DB_SOURCES}
  COMMENT "Writing the item and skill databases"
  VERBATIM)
add_custom_target(demo_databases ALL DEPENDS ${DB_OUTPUTS})
