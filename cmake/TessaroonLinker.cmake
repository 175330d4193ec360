# Links with LLD when the compiler can use it: it links the large debug executables several
# times faster than the default linker, which matters for a build on few cores.

include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld TESSAROON_HAVE_LLD)
if(TESSAROON_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
endif()
