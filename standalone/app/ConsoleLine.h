#pragma once

#include <juce_core/juce_core.h>

namespace tessaroon::standalone
{

/** [message] Writes one line to the standard error stream at once, for messages the program gives
    on its console (it may have no window to show them in). */
void printConsoleLine (const juce::String& line);

/** [message] Writes one line to the log and to the console. Without a logger of its own the
    program's log is the console (JUCE writes log lines to the standard error stream), and the
    line is written there once. */
void logConsoleLine (const juce::String& line);

} // namespace tessaroon::standalone
