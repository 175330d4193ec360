#pragma once

#include <juce_core/juce_core.h>

namespace tessaroon
{

/** The tempo as it appears in output names: six significant digits, no trailing zeros or point,
    padded on the left with '0' to three characters (95 gives "095", 128.5 "128.5").
    Independent of the C locale. Any thread. */
juce::String tempoText (double bpm);

/** Reduces text from the user, a state or the default settings to one legal path component:
    no separators, no characters the file layer refuses, no leading dot (a hidden file), never
    "." or "..". May be empty. */
juce::String legalPathComponent (const juce::String& text);

/** The folder that output goes to when `outputFolder` holds text: that folder as written when it
    exists, else the folder the trimmed text names when that is an absolute path, else the
    default output folder. */
juce::File resolveOutputFolder (const juce::String& outputFolderText, const juce::File& defaultFolder);

/** How a name is numbered when the plain name is taken. */
enum class Numbering
{
    plainThenFrom002, ///< prefix + suffix, then prefix + "002" + suffix, "003" …
    alwaysFrom000     ///< prefix + "000" + suffix, "001" … (the take saver's numbering)
};

/**
    The settings the output names are built from: the latched folder settings and the live
    name settings. A value type, so the naming can be computed on any thread from a copy.
*/
struct NamingSettings
{
    juce::File outputFolder;
    bool contentFolderOn = false;
    bool bpmFolderOn = false;
    juce::String content;
    bool contentPrefixOn = true;
    juce::String fileName { "loop" };
    bool addBars = true;
    bool bpmSuffixOn = true;

    /** The folder for audio at tempo bpm; the tempo folder is added only while the working
        tempo (currentBpm) is set, i.e. not -1. */
    juce::File folderFor (double currentBpm, double bpm) const;
    /** fileName, or content + "-" + fileName when the content prefix is on and content is set. */
    juce::String prefix() const;
    /** "(" bars ")" and "-" tempo as switched on, then ".wav"; no tempo when bpm is -1. */
    juce::String suffix (int bars, double bpm) const;
};

/** The longest name of one file or folder, in UTF-8 bytes, that the file systems the program
    writes to accept. */
constexpr int maxNameBytes = 255;

/** text cut to at most maxBytes bytes of UTF-8, never inside a character. */
juce::String truncatedToBytes (const juce::String& text, int maxBytes);

/** The name prefix + number + suffix in folder for the given number (< 0: no number). The prefix
    is shortened as far as the whole name must be to fit maxNameBytes; number and suffix stay. */
juce::File numberedFile (const juce::File& folder, const juce::String& prefix, const juce::String& suffix, int number);

/** The first name the numbering gives that no entry (file or folder) holds yet; with overwrite
    the plain name. Only looks: two callers may get the same name. Any thread. */
juce::File findFreeOutputFile (const juce::File& folder, const juce::String& prefix, const juce::String& suffix,
                               Numbering numbering, bool overwrite);

/**
    An output name claimed for one save. A claim that failed says why; its file is then the name
    it could not claim, which may be the user's earlier file and is left alone.
*/
struct OutputClaim
{
    /** What the claim did on disk. */
    enum class Made
    {
        nothing,  ///< the name as it was (with overwrite, or a failed claim): what it holds is the user's
        emptyFile ///< the claim created the file, empty
    };

    juce::Result result = juce::Result::ok(); ///< why no name could be claimed, with the OS reason
    juce::File file;                          ///< the name claimed, or the one that could not be
    Made made = Made::nothing;

    /** Gives the name back after a save that put nothing there: deletes the file only when this
        claim created it and it is still empty. [job, message] */
    void giveBack() const;
};

/** As findFreeOutputFile, but claims the name by creating it, empty, exclusively (creating the
    folder first): two savers never get the same name. With overwrite the plain name is returned
    as it is, nothing created. A name that cannot be created for any other reason than existing
    (no folder, too many open files, no permission) fails the claim with the OS reason: it is
    never taken as claimed, since it may be an earlier file's. [job, message] */
OutputClaim claimOutputFile (const juce::File& folder, const juce::String& prefix, const juce::String& suffix,
                             Numbering numbering, bool overwrite);

} // namespace tessaroon
