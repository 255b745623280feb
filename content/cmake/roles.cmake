# The role animation files: pmgwriter turns each content/roles/*.role into build/demo/data/<file>
# (the name its "file" statement gives), checking every frame against its picture in
# build/pkgsrc/role/, which the role art (role_art.cmake) draws from the same descriptions.
set(ROLE_PICTURE_DIR ${PKGSRC_DIR}/role)
set(ROLE_PICTURE_STAMP ${PKGSRC_DIR}/role.stamp)
file(GLOB ROLE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/roles/*.role)
list(SORT ROLE_SOURCES)
set(ROLE_FILES)
foreach(role ${ROLE_SOURCES})
  # The output's name comes from the description, so a changed name configures again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${role})
  file(STRINGS ${role} file_line REGEX "^[ \t]*file[ \t]+[^ \t#]+")
  list(LENGTH file_line file_lines)
  if(NOT file_lines EQUAL 1)
    message(FATAL_ERROR "${role}: one file statement expected")
  endif()
  string(REGEX REPLACE "^[ \t]*file[ \t]+([^ \t#]+).*$" "\\1" pmg_name "${file_line}")
  set(out ${DEMO_DIR}/data/${pmg_name})
  get_filename_component(role_name ${role} NAME)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DEMO_DIR}/data
    COMMAND pmgwriter ${role} ${ROLE_PICTURE_DIR} ${DEMO_DIR}/data
    DEPENDS pmgwriter ${role} ${ROLE_PICTURE_STAMP} demo_role_art
    COMMENT "Writing the role file ${pmg_name} from ${role_name}"
    VERBATIM)
  list(APPEND ROLE_FILES ${out})
endforeach()
add_custom_target(demo_roles ALL DEPENDS ${ROLE_FILES})
