# Flags for the project's own code (not JUCE's): warnings, and the sanitizers when asked for.
# JUCE's objects stay uninstrumented, so a sanitizer build shares them through ccache.
add_library(tessaroon_warnings INTERFACE)
add_library(Tessaroon::warnings ALIAS tessaroon_warnings)
target_compile_options(tessaroon_warnings INTERFACE -Wall -Wextra -Wshadow=local -Wnon-virtual-dtor)

if(TESSAROON_SANITIZE)
    target_compile_options(tessaroon_warnings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                        -fno-sanitize-recover=undefined)
    target_link_options(tessaroon_warnings INTERFACE -fsanitize=address,undefined)
endif()
