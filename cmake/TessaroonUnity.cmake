# Unity builds for the project's own libraries and test executables: the sources of a target are
# compiled in batches, each batch as one translation unit. Most of a source's compile time goes to
# parsing JUCE's headers, which a batch parses once. Names in anonymous namespaces therefore share
# a batch with those of the other sources: they must differ, as they do within one file.
# TESSAROON_UNITY_BUILD=OFF compiles every source on its own (each must then include what it uses,
# which a unity build does not check).
option(TESSAROON_UNITY_BUILD "Compile the project's sources in batches (unity builds)" ON)
set(TESSAROON_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per translation unit in a unity build")

function(tessaroon_unity_build target)
    set_target_properties(${target} PROPERTIES
        UNITY_BUILD ${TESSAROON_UNITY_BUILD}
        UNITY_BUILD_MODE BATCH
        UNITY_BUILD_BATCH_SIZE ${TESSAROON_UNITY_BATCH_SIZE})
    if(TESSAROON_UNITY_BUILD)
        # Within a batch every source is an included file, for which GCC warns about a class that
        # has a member of a type from an anonymous namespace: in a source of its own it does not.
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()
