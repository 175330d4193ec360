/*
 * Tests the loop-file helpers: listing a folder's audio files in natural, case-blind order,
 * stepping through them with wraparound, choosing a WAV bit depth, writing a WAV by replacing its
 * target, and the name kept for a player's file. All tests share a "step" folder under the user's
 * documents.
 */
#include "LoopFixtures.h"

#include <engine/player/LoopFiles.h>

#include <gtest/gtest.h>

using namespace tessaroon::test;

namespace tessaroon
{

namespace
{
    juce::File folder()
    {
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("step");
    }
}

TEST (LoopFiles, stepsThroughTheAudioFilesInNaturalOrderIgnoringCase)
{
    folder().createDirectory();

    // Contents are only "x", so the listing goes by name. The text file, the hidden file and the
    // directory named sub.wav are expected to be left out.
    for (const auto* name : { "b10.wav", "B2.WAV", "a.flac", "notes.txt", "c.Ogg", "d.aiff", "e.MP3", ".hidden.wav" })
        folder().getChildFile (name).replaceWithText ("x");

    folder().getChildFile ("sub.wav").createDirectory();

    juce::StringArray names;

    for (const auto& file : steppableAudioFiles (folder()))
        names.add (file.getFileName());

    // B2 comes before b10: numbers compare as numbers and case is ignored.
    EXPECT_EQ (names.joinIntoString (" "), "a.flac B2.WAV b10.wav c.Ogg d.aiff e.MP3");

    const auto files = steppableAudioFiles (folder());
    EXPECT_EQ (stepThrough (files, files[5], 1), files[0]) << "the last wraps to the first";
    EXPECT_EQ (stepThrough (files, files[0], -1), files[5]) << "the first wraps to the last";
    EXPECT_EQ (stepThrough (files, files[1], 1), files[2]);
    // A file not in the list gives the first file, whichever way the step goes.
    EXPECT_EQ (stepThrough (files, juce::File ("/elsewhere/x.wav"), -1), files[0]);
    // An empty list gives a default File.
    EXPECT_EQ (stepThrough (juce::Array<juce::File>(), files[0], 1), juce::File());
}

TEST (LoopFiles, writesOnlySupportedBitDepths)
{
    EXPECT_EQ (writableWavBitDepth (16), 16);
    EXPECT_EQ (writableWavBitDepth (32), 32);

    for (const int bits : { 1, 12, 20, 64, 256 })
    {
        // Any depth but 16 or 32 becomes 24, and the written file reads back as 24 bits.
        EXPECT_EQ (writableWavBitDepth (bits), 24) << bits;

        WavEncoding encoding;
        encoding.bitsPerSample = bits;
        const auto target = folder().getChildFile ("deep.wav");
        ASSERT_TRUE (writeWavReplacing (target, makeAudio (1, 100, ramp), 100, encoding)) << bits;
        EXPECT_EQ (readAudio (target)->bitsPerSample, 24) << bits;
    }
}

TEST (LoopFiles, aFailedWriteLeavesTheTargetAsItWas)
{
    const auto target = folder().getChildFile ("keep.wav");
    writeAudio (target, makeAudio (2, 1000, ramp), 44100.0);
    const auto before = target.loadFileAsString();

    // More samples than the buffer holds: nothing is written.
    EXPECT_FALSE (writeWavReplacing (target, makeAudio (2, 10, ramp), 11, {}));
    EXPECT_EQ (target.loadFileAsString(), before);

    // A shorter file over a longer one is the shorter file (not appended to the old one).
    ASSERT_TRUE (writeWavReplacing (target, makeAudio (2, 10, ramp), 10, {}));
    EXPECT_EQ (readAudio (target)->audio.getNumSamples(), 10);
    EXPECT_EQ (folder().getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << "no temporary file is left";
}

TEST (LoopFiles, theTemporaryFolderIsNotAName)
{
    const auto temporary = juce::File::getSpecialLocation (juce::File::tempDirectory);
    // A file under the temporary folder's Tessaroon folder and a default File both get an empty
    // name. Other files get their full path.
    EXPECT_EQ (playerFileNameFor (temporary.getChildFile ("Tessaroon").getChildFile ("x.wav")), juce::String());
    EXPECT_EQ (playerFileNameFor (juce::File()), juce::String());
    EXPECT_EQ (playerFileNameFor (folder().getChildFile ("y.wav")), folder().getChildFile ("y.wav").getFullPathName());
}

} // namespace tessaroon
