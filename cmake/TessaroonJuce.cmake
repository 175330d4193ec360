# JUCE from Debian's juce-modules-source, compiled once into the static library
# tessaroon_juce that every target links, with the system codec libraries. The test plug-in host
# compiles its own (tests/plugin/host), with plug-in hosting on.

find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(TESSAROON_CODECS REQUIRED IMPORTED_TARGET
    flac vorbis vorbisenc vorbisfile ogg libpng libjpeg zlib)

# Compiles JUCE modules into a static library. Its consumers get the library's definitions, the
# modules' own among them, and see JUCE's headers as system headers, so the project's warning flags
# apply to its own code only.
#   MODULES      the juce:: module targets compiled in
#   DEFINITIONS  JUCE's options, for the library and its consumers
#   LIBRARIES    what the library and its consumers link
function(tessaroon_add_juce_library target)
    cmake_parse_arguments(ARG "" "" "MODULES;DEFINITIONS;LIBRARIES" ${ARGN})
    add_library(${target} STATIC)

    target_link_libraries(${target}
        PRIVATE ${ARG_MODULES}
        PUBLIC juce::juce_recommended_config_flags ${ARG_LIBRARIES})

    target_compile_definitions(${target}
        PUBLIC ${ARG_DEFINITIONS}
        INTERFACE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)

    target_include_directories(${target} SYSTEM
        INTERFACE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)

    set_target_properties(${target} PROPERTIES
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
endfunction()

tessaroon_add_juce_library(tessaroon_juce
    MODULES
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_utils
    DEFINITIONS
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_USE_MP3AUDIOFORMAT=1
        JUCE_INCLUDE_FLAC_CODE=0
        JUCE_INCLUDE_OGGVORBIS_CODE=0
        JUCE_INCLUDE_ZLIB_CODE=0
        JUCE_INCLUDE_PNGLIB_CODE=0
        JUCE_INCLUDE_JPEGLIB_CODE=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        # JACK beside ALSA; JUCE loads libjack at run time and never starts a server.
        JUCE_JACK=1
        JUCE_JACK_CLIENT_NAME="Tessaroon"
    LIBRARIES
        PkgConfig::TESSAROON_CODECS)
add_library(Tessaroon::juce ALIAS tessaroon_juce)
