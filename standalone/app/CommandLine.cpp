/*
 * Picks the first non-option command-line argument and turns it into an absolute path against the
 * launch folder.
 */
#include "standalone/app/CommandLine.h"

namespace tessaroon::standalone
{

namespace
{
    juce::String withoutSurroundingQuotes (const juce::String& text)
    {
        // Only a pair of the same quote at both ends is removed, and only once; a lone or
        // mismatched quote stays.
        for (const auto quote : { '"', '\'' })
            if (text.length() >= 2 && text[0] == quote && text.getLastCharacter() == quote)
                return text.substring (1, text.length() - 1);

        return text;
    }
}

juce::String fileArgument (const juce::StringArray& arguments, const juce::File& launchFolder)
{
    for (const auto& argument : arguments)
    {
        if (argument.startsWithChar ('-'))
            continue;

        const auto path = withoutSurroundingQuotes (argument);

        // An argument made only of a pair of quotes is skipped, and the search goes on.
        if (path.isEmpty())
            continue;

        return launchFolder.getChildFile (path).getFullPathName();
    }

    return {};
}

} // namespace tessaroon::standalone
