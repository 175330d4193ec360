# TESSAROON_SANITIZE picks the sanitizers of a build (a sanitizer build has no plug-in targets):
#   address  AddressSanitizer and UBSan on the project's own code. JUCE's objects stay
#            uninstrumented, so they are the same objects as in a plain build.
#   thread   ThreadSanitizer on all code, JUCE included: a race inside JUCE's threads, locks and
#            FIFOs, or between them and the project's code, is only seen when both are instrumented.
# ON (as in older build folders) stands for address. The project's own code gets line tables only
# (-g1) there: they are all a report needs, and compile and link faster than full debug information.

string(TOLOWER "${TESSAROON_SANITIZE}" tessaroon_sanitize)

if(tessaroon_sanitize STREQUAL "thread")
    add_compile_options(-fsanitize=thread)
    add_link_options(-fsanitize=thread)
    target_compile_options(tessaroon_warnings INTERFACE -g1)
elseif(tessaroon_sanitize MATCHES "^(address|on|yes|true|1)$")
    target_compile_options(tessaroon_warnings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                        -fno-sanitize-recover=undefined -g1)
    # Executables are linked at fixed addresses: instrumented code in a position-independent
    # executable carries half a million relocations, and resolving them when each test process
    # starts cost more than most tests themselves.
    target_link_options(tessaroon_warnings INTERFACE -fsanitize=address,undefined -no-pie)
elseif(TESSAROON_SANITIZE)
    message(FATAL_ERROR "TESSAROON_SANITIZE is OFF, address or thread, not '${TESSAROON_SANITIZE}'")
endif()
