# The demo's maps: every description content/maps/NAME.txt becomes build/demo/map/NAME.map,
# written by the map writer against tiles.ini, maps.ini and scripts.ini as the main package
# holds them, the tiles package's pictures and obj.bmp's atlas (see tiles.cmake), and the NPC
# file (npcs.cmake), through which placed NPCs get their record numbers by name. maps.ini,
# written in UTF-8 in content/maps/, goes into the main package in GBK.
set(MAPS_INI ${PKGSRC_DIR}/main/maps.ini)
add_custom_command(
  OUTPUT ${MAPS_INI}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PKGSRC_DIR}/main
  COMMAND gbkconv ${CMAKE_CURRENT_SOURCE_DIR}/maps/maps.ini ${MAPS_INI}
  DEPENDS gbkconv ${CMAKE_CURRENT_SOURCE_DIR}/maps/maps.ini
  COMMENT "Converting maps.ini to GBK"
  VERBATIM)
add_custom_target(demo_maps_ini DEPENDS ${MAPS_INI})
cmake_language(DEFER CALL add_dependencies demo_main_files demo_maps_ini)

file(GLOB map_descriptions CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/maps/*.txt)
list(SORT map_descriptions)
set(demo_map_files)
foreach(description ${map_descriptions})
  get_filename_component(name ${description} NAME_WE)
  set(out ${DEMO_DIR}/map/${name}.map)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DEMO_DIR}/map
    COMMAND mapwriter ${description} ${out}
            --tiles-ini ${PKGSRC_DIR}/main/tiles.ini --maps-ini ${MAPS_INI}
            --scripts-ini ${CMAKE_CURRENT_SOURCE_DIR}/main/scripts.ini
            --tiles-dir ${PKGSRC_DIR}/tiles --atlas ${PKGSRC_DIR}/obj.atlas
            --npc-file ${DEMO_DIR}/data/npc.npc
    DEPENDS mapwriter ${description} ${PKGSRC_DIR}/main/tiles.ini ${MAPS_INI}
            ${CMAKE_CURRENT_SOURCE_DIR}/main/scripts.ini ${PKGSRC_DIR}/tiles.stamp ${PKGSRC_DIR}/obj.atlas
            ${DEMO_DIR}/data/npc.npc demo_npcs
    COMMENT "Writing map/${name}.map"
    VERBATIM)
  list(APPEND demo_map_files ${out})
endforeach()
add_custom_target(demo_maps ALL DEPENDS ${demo_map_files})
