# Copies the demo content that one build tree made into another:
#   cmake -DFROM=<tree> -DTO=<tree> -P CopyContent.cmake
# demo/ without the programs and what they write (vorn, launcher, their logs, screenshot/ and
# saves/), and pkgsrc/. file(COPY) keeps the time stamps and skips a file whose copy has the same
# stamp, so that a second run copies only what changed; a file the other tree no longer has is
# removed here too.
foreach(part demo pkgsrc)
  set(from ${FROM}/${part})
  set(to ${TO}/${part})
  if(NOT IS_DIRECTORY ${from})
    message(FATAL_ERROR "${from} is missing: build the tree ${FROM} first (VORN_CONTENT_FROM)")
  endif()
  set(own "^(vorn|launcher|[^/]*\\.log|screenshot(/.*)?|saves(/.*)?)$")
  file(GLOB_RECURSE wanted LIST_DIRECTORIES false RELATIVE ${from} ${from}/*)
  file(GLOB_RECURSE present LIST_DIRECTORIES false RELATIVE ${to} ${to}/*)
  if(part STREQUAL demo)
    list(FILTER wanted EXCLUDE REGEX "${own}")
    list(FILTER present EXCLUDE REGEX "${own}")
  endif()
  if(wanted)
    list(REMOVE_ITEM present ${wanted})
  endif()
  foreach(stale ${present})
    file(REMOVE ${to}/${stale})
  endforeach()
  foreach(file ${wanted})
    get_filename_component(dir ${to}/${file} DIRECTORY)
    file(COPY ${from}/${file} DESTINATION ${dir})
  endforeach()
endforeach()
