# Warnings for our own code: on and clean. Applied per target through vorn_warnings().
function(vorn_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow=local -Wformat=2 -Wformat-security
    -Wnon-virtual-dtor -Wcast-align -Wimplicit-fallthrough
    $<$<CXX_COMPILER_ID:GNU>:-Wno-format-truncation>)
  if(VORN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
option(VORN_WERROR "Treat warnings as errors" ON)
