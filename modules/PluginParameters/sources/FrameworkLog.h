#pragma once

#include <juce_core/juce_core.h>

namespace PluginParameters
{

/** Writes a framework failure to the JUCE logger, prefixed with the location of its check:
    the framework's chief header as compiled, ":", the line, "::". */
void logFailure (int line, const juce::String& text);

} // namespace PluginParameters
