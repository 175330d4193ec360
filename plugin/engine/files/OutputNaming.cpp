#include "engine/files/OutputNaming.h"

#include <cerrno>
#include <charconv>
#include <cstdio>

namespace tessaroon
{

juce::String tempoText (double bpm)
{
    char text[64] {};
    const auto result = std::to_chars (std::begin (text), std::end (text) - 1, bpm, std::chars_format::general, 6);
    *result.ptr = '\0';
    return juce::String (text).paddedLeft ('0', 3);
}

juce::String truncatedToBytes (const juce::String& text, int maxBytes)
{
    auto end = text.getCharPointer();
    int bytes = 0;

    while (! end.isEmpty())
    {
        const auto next = static_cast<int> (juce::CharPointer_UTF8::getBytesRequiredFor (*end));

        if (bytes + next > maxBytes)
            return juce::String (text.getCharPointer(), end);

        bytes += next;
        ++end;
    }

    return text;
}

juce::String legalPathComponent (const juce::String& text)
{
    auto name = juce::File::createLegalFileName (text.removeCharacters ("/\\")).trim();

    // A leading dot hides the file or folder, and a name made only of dots would step out of (or
    // stay in) the folder it is appended to.
    while (name.startsWithChar ('.'))
        name = name.substring (1).trimStart();

    return name;
}

juce::File resolveOutputFolder (const juce::String& outputFolderText, const juce::File& defaultFolder)
{
    const auto text = outputFolderText.trim();

    if (text.isEmpty() || ! juce::File::isAbsolutePath (text))
        return defaultFolder;

    return juce::File (text);
}

//==============================================================================
juce::File NamingSettings::folderFor (double currentBpm, double bpm) const
{
    auto folder = outputFolder;

    if (contentFolderOn)
        if (const auto tag = truncatedToBytes (legalPathComponent (content), maxNameBytes).trim(); tag.isNotEmpty())
            folder = folder.getChildFile (tag);

    if (bpmFolderOn && currentBpm != -1.0)
        folder = folder.getChildFile (tempoText (bpm));

    return folder;
}

juce::String NamingSettings::prefix() const
{
    const auto name = legalPathComponent (fileName);
    const auto tag = legalPathComponent (content);

    if (contentPrefixOn && tag.isNotEmpty())
        return tag + "-" + name;

    return name;
}

juce::String NamingSettings::suffix (int bars, double bpm) const
{
    juce::String text;

    if (addBars)
        text << "(" << bars << ")";

    if (bpmSuffixOn && bpm != -1.0)
        text << "-" << tempoText (bpm);

    return text + ".wav";
}

//==============================================================================
juce::File numberedFile (const juce::File& folder, const juce::String& prefix, const juce::String& suffix, int number)
{
    const auto tail = (number < 0 ? juce::String() : juce::String (number).paddedLeft ('0', 3)) + suffix;
    const auto room = maxNameBytes - static_cast<int> (tail.getNumBytesAsUTF8());
    return folder.getChildFile (truncatedToBytes (prefix, room) + tail);
}

namespace
{
    /** Walks the candidate names in numbering order until accept answers true. */
    template <typename Accept>
    juce::File firstAccepted (const juce::File& folder, const juce::String& prefix, const juce::String& suffix,
                              Numbering numbering, Accept&& accept)
    {
        int number = numbering == Numbering::alwaysFrom000 ? 0 : -1;

        for (;;)
        {
            const auto candidate = numberedFile (folder, prefix, suffix, number);

            if (accept (candidate))
                return candidate;

            number = number < 0 ? 2 : number + 1;
        }
    }

    enum class Claim { claimed, taken, failed };

    Claim createExclusively (const juce::File& file)
    {
        // "x": fails when any entry of that name exists, so exactly one creator wins.
        if (auto* handle = std::fopen (file.getFullPathName().toRawUTF8(), "wx"))
        {
            std::fclose (handle);
            return Claim::claimed;
        }

        return errno == EEXIST ? Claim::taken : Claim::failed;
    }
}

juce::File findFreeOutputFile (const juce::File& folder, const juce::String& prefix, const juce::String& suffix,
                               Numbering numbering, bool overwrite)
{
    if (overwrite)
        return numberedFile (folder, prefix, suffix, -1);

    return firstAccepted (folder, prefix, suffix, numbering, [] (const juce::File& f) { return ! f.exists(); });
}

juce::File claimOutputFile (const juce::File& folder, const juce::String& prefix, const juce::String& suffix,
                            Numbering numbering, bool overwrite)
{
    if (overwrite)
        return numberedFile (folder, prefix, suffix, -1);

    folder.createDirectory();

    return firstAccepted (folder, prefix, suffix, numbering,
                          [] (const juce::File& f) { return createExclusively (f) != Claim::taken; });
}

} // namespace tessaroon
