#pragma once

#include <CheckedXml.h>

#include <juce_core/juce_core.h>

namespace tessaroon::standalone
{

/**
    "WindowSettings.xml": where it lives, and its reading and writing.

    Writing never leaves a half-written file: the document goes into a temporary file beside the
    target, every byte of it checked on disk, and replaces the target by a rename only then. A
    full disk leaves the previous file as it was. Reading takes only a regular file of at most
    maxBytes that is readable XML (checked as every XML the program reads from disk) with the
    expected root; anything else counts as no file, and the defaults apply. [message]
*/
namespace WindowSettingsFile
{
    /** Larger files are not read. */
    constexpr juce::int64 maxBytes = 1024 * 1024;

    /** <Documents>/"Tessaroon"/"Standalone"/"WindowSettings.xml". */
    juce::File location();

    /** Writes document (UTF-8, no DTD) to target, whole or not at all; on failure the old file
        stays, the temporary goes, and the result says why. */
    juce::Result write (const juce::XmlElement& document, const juce::File& target);

    /** The document in file when it is a readable regular file of at most maxBytes, parses, and
        its root is named rootName; else no document, and why (ok when there is no file). */
    PluginParameters::CheckedXml::FileDocument read (const juce::File& file, const juce::String& rootName);
}

} // namespace tessaroon::standalone
