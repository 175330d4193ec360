/*
 * Entry point: JUCE's macro creates and runs the standalone application class.
 */
#include "standalone/app/PluginStandaloneApplication.h"

START_JUCE_APPLICATION (tessaroon::standalone::PluginStandaloneApplication)
