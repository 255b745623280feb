# LLVM's linker where the compiler can use it (Debian's lld, installed by scripts/deps.sh): it
# links each test program with the game's libraries in under a third of the default linker's
# time.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld VORN_HAVE_LLD)
if(VORN_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
