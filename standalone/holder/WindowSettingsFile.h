#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tessaroon::standalone
{

/**
    "WindowSettings.xml": where it lives, and its reading and writing.

    Writing never leaves a half-written file: the document goes into a temporary file beside the
    target, which replaces the target by a rename only once it is complete. Reading takes only a
    regular file of at most maxBytes whose root element has the expected name; anything else
    counts as no file, and the defaults apply. [message]
*/
namespace WindowSettingsFile
{
    /** Larger files are not read. */
    constexpr juce::int64 maxBytes = 1024 * 1024;

    /** <Documents>/"Tessaroon"/"Standalone"/"WindowSettings.xml". */
    juce::File location();

    /** Writes document (UTF-8, no DTD) to target through a temporary file and a rename; on
        failure the old file stays, the temporary goes, and the result says why. */
    juce::Result write (const juce::XmlElement& document, const juce::File& target);

    /** The document in file when it is a readable regular file of at most maxBytes, parses, and
        its root is named rootName; else nothing. */
    std::unique_ptr<juce::XmlElement> read (const juce::File& file, const juce::String& rootName);
}

} // namespace tessaroon::standalone
