#include "FakeWaveformHost.h"
#include "FileSizeLimit.h"
#include "RecorderRig.h"

#include <engine/views/DragCopy.h>

#include <gtest/gtest.h>

using namespace tessaroon::test;

namespace tessaroon
{
namespace
{

/** What a JUCE program on the other end of an X11 drop makes of one line of the text/uri-list
    (juce_linux_X11_DragAndDrop.cpp); file managers decode the URI the same way. */
juce::String receivedPath (const juce::String& uriListLine)
{
    return juce::URL::removeEscapeChars (uriListLine.replace ("+", "%2B").replace ("file://", {}, true));
}

TEST (DragCopy, dragItemIsAFileUriThatDecodesToTheCopysPath)
{
    struct Case
    {
        const char* path;
        const char* uri;
    };

    const Case cases[] {
        { "/tmp/Drop Here/loop(1)-120.wav", "file:///tmp/Drop%20Here/loop(1)-120.wav" },
        { "/tmp/100% take/a%20b.wav", "file:///tmp/100%25%20take/a%2520b.wav" },
        { "/tmp/bass+keys/x.wav", "file:///tmp/bass%2Bkeys/x.wav" },
        { "/tmp/K\xc3\xa4se/t.wav", "file:///tmp/K%C3%A4se/t.wav" },
    };

    for (const auto& c : cases)
    {
        const juce::File file (juce::String::fromUTF8 (c.path));
        const auto item = dragItemFor (file);
        EXPECT_EQ (item, c.uri) << c.path;
        EXPECT_EQ (receivedPath (item), file.getFullPathName()) << c.path;
    }
}

TEST (DragCopy, aCopyCutShortByAFullDiskIsNotOfferedAndSaysWhy)
{
    constexpr int frames = 48000;
    const auto source = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("take.wav");
    ASSERT_TRUE (writeWav (source, 2, frames, 48000.0));
    const auto header = wavHeaderBytes (2, 32, 48000.0);
    const auto total = header + frames * 2 * 4;

    for (const auto& cut : cutsOf (header, total))
    {
        const auto ended = runInChildProcess ([&]
        {
            FakeWaveformHost host;
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            limitFileSize (cut.limit);

            DragCopy copy;
            copy.update (host, WaveformHost::DragSource { source, 1, 120.0, frames }, formats);

            if (cut.fits)
            {
                EXPECT_TRUE (host.failures.isEmpty()) << host.failures.joinIntoString ("\n");
                EXPECT_EQ (copy.getFile().getSize(), total);
                const auto audio = readWav (copy.getFile());
                ASSERT_TRUE (audio.has_value());
                EXPECT_EQ (audio->getNumSamples(), frames);
                return;
            }

            EXPECT_EQ (copy.getFile(), juce::File()) << "no damaged copy is offered";
            EXPECT_EQ (filesBelow (FakeWaveformHost::dragAndDropRoot()), "");
            ASSERT_EQ (host.failures.size(), 1);
            EXPECT_TRUE (host.failures[0].startsWith ("could not copy " + source.getFullPathName() + " to ")) << host.failures[0];
            EXPECT_TRUE (host.failures[0].endsWith ("File too large")) << host.failures[0];
        });
        EXPECT_EQ (ended, 0) << cut.where;
    }
}

} // namespace
} // namespace tessaroon
