# Flags for the project's own code (not JUCE's): warnings, and AddressSanitizer when asked for
# (TessaroonSanitizers.cmake).
add_library(tessaroon_warnings INTERFACE)
add_library(Tessaroon::warnings ALIAS tessaroon_warnings)
target_compile_options(tessaroon_warnings INTERFACE -Wall -Wextra -Wshadow=local -Wnon-virtual-dtor)
