# Compile time of the project's own libraries and test executables. Most of a source's compile
# time goes to parsing JUCE's headers, so:
# - Unity builds: the sources of a target are compiled in batches, each batch as one translation
#   unit. Names in anonymous namespaces therefore share a batch with those of the other sources:
#   they must differ, as they do within one file. TESSAROON_UNITY_BUILD=OFF compiles every source
#   on its own (each must then include what it uses, which a unity build does not check).
# - A precompiled header of JUCE's headers, made once per build folder (tessaroon_juce_headers_*)
#   and used by every target of the project's own code (they share its flags and JUCE's
#   definitions; the plug-in's wrappers, with definitions of their own, do not use it).
option(TESSAROON_UNITY_BUILD "Compile the project's sources in batches (unity builds)" ON)
set(TESSAROON_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per translation unit in a unity build")
option(TESSAROON_PRECOMPILED_JUCE "Precompile JUCE's headers for the project's own code" ON)

# The precompiled header is only used with the code generation flags it was made with: libraries
# compile as position-independent code (-fPIC), executables as position-independent executables
# (-fPIE), so each kind gets its own.
if(TESSAROON_PRECOMPILED_JUCE)
    file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/tessaroon_juce_headers.cpp" CONTENT "")
    foreach(kind library executable)
        add_library(tessaroon_juce_headers_${kind} OBJECT "${CMAKE_CURRENT_BINARY_DIR}/tessaroon_juce_headers.cpp")
        target_link_libraries(tessaroon_juce_headers_${kind} PRIVATE Tessaroon::juce Tessaroon::warnings)
        target_precompile_headers(tessaroon_juce_headers_${kind} PRIVATE <juce_audio_utils/juce_audio_utils.h>)
    endforeach()
    set_target_properties(tessaroon_juce_headers_executable PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(tessaroon_juce_headers_executable PRIVATE -fPIE)
endif()

# NO_PRECOMPILED_JUCE: for a target on a JUCE of its own (the plug-in host's tests).
function(tessaroon_fast_compile target)
    cmake_parse_arguments(ARG "NO_PRECOMPILED_JUCE" "" "" ${ARGN})
    set_target_properties(${target} PROPERTIES
        UNITY_BUILD ${TESSAROON_UNITY_BUILD}
        UNITY_BUILD_MODE BATCH
        UNITY_BUILD_BATCH_SIZE ${TESSAROON_UNITY_BATCH_SIZE})
    if(TESSAROON_UNITY_BUILD)
        # Within a batch every source is an included file, for which GCC warns about a class that
        # has a member of a type from an anonymous namespace: in a source of its own it does not.
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()

    if(TESSAROON_PRECOMPILED_JUCE AND NOT ARG_NO_PRECOMPILED_JUCE)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            target_precompile_headers(${target} REUSE_FROM tessaroon_juce_headers_executable)
        else()
            target_precompile_headers(${target} REUSE_FROM tessaroon_juce_headers_library)
        endif()
    endif()
endfunction()
