/*
 * Formats a failure as header path, line and text, and writes it to the JUCE logger.
 */
#include "ParamGroups.h"

namespace PluginParameters
{

void logFailure (int line, const juce::String& text)
{
    juce::Logger::writeToLog (juce::String (chiefHeaderPath) + ":" + juce::String (line) + "::" + text);
}

} // namespace PluginParameters
