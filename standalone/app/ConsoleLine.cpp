#include "standalone/app/ConsoleLine.h"

#include <cstdio>

namespace tessaroon::standalone
{

void printConsoleLine (const juce::String& line)
{
    std::fprintf (stderr, "%s\n", line.toRawUTF8());
    std::fflush (stderr);
}

void logConsoleLine (const juce::String& line)
{
    if (juce::Logger::getCurrentLogger() != nullptr)
        printConsoleLine (line);

    juce::Logger::writeToLog (line);
}

} // namespace tessaroon::standalone
