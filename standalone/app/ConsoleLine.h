#pragma once

#include <juce_core/juce_core.h>

namespace tessaroon::standalone
{

/** [message] Writes one line to the standard error stream at once, for messages the program gives
    on its console (it may have no window to show them in). */
void printConsoleLine (const juce::String& line);

} // namespace tessaroon::standalone
