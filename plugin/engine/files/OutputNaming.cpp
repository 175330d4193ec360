#include "engine/files/OutputNaming.h"

#include <CheckedFileOutput.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <system_error>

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
    // A chosen folder may end in a space: where it exists it is the folder, as chosen.
    if (juce::File::isAbsolutePath (outputFolderText) && juce::File (outputFolderText).isDirectory())
        return juce::File (outputFolderText);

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
    /** The number of the first candidate name (< 0: none). */
    int firstNumber (Numbering numbering)
    {
        return numbering == Numbering::alwaysFrom000 ? 0 : -1;
    }

    /** Walks the candidate names in numbering order until accept answers true. */
    template <typename Accept>
    juce::File firstAccepted (const juce::File& folder, const juce::String& prefix, const juce::String& suffix,
                              Numbering numbering, Accept&& accept)
    {
        for (int number = firstNumber (numbering);; number = number < 0 ? 2 : number + 1)
        {
            const auto candidate = numberedFile (folder, prefix, suffix, number);

            if (accept (candidate))
                return candidate;
        }
    }

    /** Creates file, empty, unless any entry of that name exists; 0 when it did, else the OS error
        (EEXIST when the name is taken). */
    int createExclusively (const juce::File& file)
    {
        // "x": fails when any entry of that name exists, so exactly one creator wins.
        if (auto* handle = std::fopen (file.getFullPathName().toRawUTF8(), "wx"))
        {
            std::fclose (handle);
            return 0;
        }

        return errno;
    }
}

juce::File findFreeOutputFile (const juce::File& folder, const juce::String& prefix, const juce::String& suffix,
                               Numbering numbering, bool overwrite)
{
    if (overwrite)
        return numberedFile (folder, prefix, suffix, -1);

    return firstAccepted (folder, prefix, suffix, numbering, [] (const juce::File& f) { return ! f.exists(); });
}

OutputClaim claimOutputFile (const juce::File& folder, const juce::String& prefix, const juce::String& suffix,
                             Numbering numbering, bool overwrite)
{
    if (overwrite)
        return { juce::Result::ok(), numberedFile (folder, prefix, suffix, -1), OutputClaim::Made::nothing };

    const auto first = numberedFile (folder, prefix, suffix, firstNumber (numbering));

    if (const auto made = PluginParameters::createFolderFor (first); made.failed())
        return { made, first, OutputClaim::Made::nothing };

    int error = 0;
    const auto file = firstAccepted (folder, prefix, suffix, numbering, [&error] (const juce::File& f)
    {
        error = createExclusively (f);
        return error != EEXIST;
    });

    // Any other failure says nothing about whether the name is free: an open that finds no
    // descriptor left fails before it looks at the name, also the name of an earlier take.
    if (error != 0)
        return { juce::Result::fail ("the name cannot be claimed: " + juce::String (std::generic_category().message (error))),
                 file, OutputClaim::Made::nothing };

    return { juce::Result::ok(), file, OutputClaim::Made::emptyFile };
}

void OutputClaim::giveBack() const
{
    // What was written into the file meanwhile, by whoever, stays.
    if (made == Made::emptyFile && file.existsAsFile() && file.getSize() == 0)
        file.deleteFile();
}

} // namespace tessaroon
