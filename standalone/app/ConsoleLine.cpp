/*
 * Prints to stderr and flushes, so a line shows even if the process ends right after.
 */
#include "standalone/app/ConsoleLine.h"

#include <cstdio>

namespace tessaroon::standalone
{

void printConsoleLine (const juce::String& line)
{
    std::fprintf (stderr, "%s\n", line.toRawUTF8());
    std::fflush (stderr);
}

} // namespace tessaroon::standalone
