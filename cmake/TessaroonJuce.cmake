# JUCE from Debian's juce-modules-source, compiled once into the static library
# tessaroon_juce that every target links, with the system codec libraries.

find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(TESSAROON_CODECS REQUIRED IMPORTED_TARGET
    flac vorbis vorbisenc vorbisfile ogg libpng libjpeg zlib)

add_library(tessaroon_juce STATIC)
add_library(Tessaroon::juce ALIAS tessaroon_juce)

target_link_libraries(tessaroon_juce
    PRIVATE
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
    PUBLIC
        juce::juce_recommended_config_flags
        PkgConfig::TESSAROON_CODECS)

target_compile_definitions(tessaroon_juce
    PUBLIC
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
    INTERFACE
        $<TARGET_PROPERTY:tessaroon_juce,COMPILE_DEFINITIONS>)

# Consumers see JUCE's headers as system headers, so the project's warning flags
# apply to its own code only.
target_include_directories(tessaroon_juce SYSTEM
    INTERFACE $<TARGET_PROPERTY:tessaroon_juce,INCLUDE_DIRECTORIES>)

set_target_properties(tessaroon_juce PROPERTIES
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
