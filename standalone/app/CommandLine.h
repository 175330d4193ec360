#pragma once

#include <juce_core/juce_core.h>

namespace tessaroon::standalone
{

/** The audio file named on the program's command line, as an absolute path, or "" when none is
    named. The file is the first argument that does not begin with "-" (options are ignored),
    with one pair of surrounding quotes removed; a relative path counts from launchFolder, the
    folder the program was started from. [any] */
juce::String fileArgument (const juce::StringArray& arguments, const juce::File& launchFolder);

} // namespace tessaroon::standalone
