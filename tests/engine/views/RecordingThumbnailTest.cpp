/*
 * Checks how the recording view makes its drag copy. The view asks its host for the take at its
 * view index and writes up to the source's sample limit into a new stamped folder whose file the
 * host names. It deletes the last copy's folder on the next copy, reports a failed copy through
 * dragCopyFailed, and offers nothing while a take is still being written. RecorderBackedHost links
 * the source to a live AudioRecorder driven through RecorderRig, while the other tests set
 * recordingSource on FakeWaveformHost themselves. Further tests check copyFrom, the band that
 * paint leaves at the top, and that a file name pointing outside the copy's folder writes nothing.
 */
#include "FakeWaveformHost.h"
#include "../RecorderRig.h"

#include <TestSupport.h>
#include <engine/views/RecordingThumbnail.h>

#include <gtest/gtest.h>

namespace tessaroon
{

using tessaroon::test::FakeWaveformHost;
using tessaroon::test::oneBar;
using tessaroon::test::readWav;
using tessaroon::test::RecorderRig;
using tessaroon::test::writeWav;

namespace
{
    /** Offers a recorder's take only once it is closed, as the processor does. */
    class RecorderBackedHost : public FakeWaveformHost
    {
    public:
        explicit RecorderBackedHost (AudioRecorder& r) : recorder (r) {}

        std::optional<DragSource> getRecordingDragSource (int viewIndex) override
        {
            // The base call is made only to record lastViewIndex, so a test can see that the view
            // asked even when no take is offered.
            FakeWaveformHost::getRecordingDragSource (viewIndex);

            // While the recorder is still writing there is no closed take, so there is no source.
            if (recorder.isWriting())
                return std::nullopt;

            // The recorder gives the bar count and tempo for the host's file name; oneBar is the
            // limit on how many samples are copied.
            return DragSource { recorder.getFile(), recorder.getTakeBarCount(), recorder.getTakeBpm(), oneBar };
        }

        AudioRecorder& recorder;
    };

    juce::File sourceFile (const juce::String& name)
    {
        return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("sources").getChildFile (name);
    }

    bool hasVisiblePixel (const juce::Image& image, int fromRow, int toRow)
    {
        // The scan covers the rows from fromRow up to, but not including, toRow, across the full
        // width.
        for (int y = fromRow; y < toRow; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return true;

        return false;
    }
}

TEST (RecordingThumbnail, closedTakeGivesADragCopyNamedByTheHostWithTheTakeLength)
{
    AudioRecorder recorder;
    RecorderRig rig (recorder);
    RecorderBackedHost host (recorder);
    RecordingThumbnail view;
    view.setHost (&host, 1);

    const auto generation = rig.start (oneBar);
    rig.feed (oneBar, 512);
    // waitUntilClosed waits up to 10 s for the take of this generation to close; the test
    // continues only if that take was complete.
    ASSERT_EQ (recorder.waitUntilClosed (generation, 10000), AudioRecorder::Outcome::complete);

    view.prepareDragCopy();

    EXPECT_EQ (host.lastViewIndex, 1);
    // The take's one bar at 120 BPM gives loop(1)-120.wav, inside the host's stamp folder under
    // the working root.
    EXPECT_EQ (view.getDragFile(), FakeWaveformHost::dragAndDropRoot().getChildFile ("2024_05_01_12_00_00").getChildFile ("loop(1)-120.wav"));
    const auto copy = readWav (view.getDragFile());
    const auto take = readWav (recorder.getFile());
    ASSERT_TRUE (copy.has_value() && take.has_value());
    ASSERT_EQ (copy->getNumSamples(), oneBar);
    ASSERT_EQ (copy->getNumChannels(), 2);

    // Every 997th sample of the second channel is compared, a stride that does not share a factor
    // with the 512-frame blocks the rig feeds.
    for (int i = 0; i < copy->getNumSamples(); i += 997)
        ASSERT_EQ (copy->getSample (1, i), take->getSample (1, i)) << "sample " << i;
}

TEST (RecordingThumbnail, takeStillBeingRecordedOffersNoDrag)
{
    AudioRecorder recorder;
    RecorderRig rig (recorder);
    RecorderBackedHost host (recorder);
    RecordingThumbnail view;
    view.setHost (&host, 0);

    // A copy of an earlier take is not offered any more once a new take runs.
    const auto first = rig.start (4800);
    rig.feed (4800, 512);
    // The first take is short, 4800 frames, so it closes and its copy is made.
    recorder.waitUntilClosed (first, 10000);
    view.prepareDragCopy();
    ASSERT_TRUE (view.getDragFile().existsAsFile());

    rig.start (oneBar);
    // Only 1000 of oneBar frames are fed, so the second take is still being written when the press
    // comes.
    rig.feed (1000, 512);
    view.prepareDragCopy();

    EXPECT_EQ (host.lastViewIndex, 0);
    // The copy of the first take is no longer offered, and lastViewIndex shows that the host was
    // still asked, for view 0.
    EXPECT_EQ (view.getDragFile(), juce::File());
}

TEST (RecordingThumbnail, copyIsCutToTheBarLengthButNeverPadded)
{
    FakeWaveformHost host;
    RecordingThumbnail view;
    view.setHost (&host, 1);

    struct Case { juce::int64 sourceLength, maxSamples, copied; };

    // A source longer than the limit is cut to oneBar; a source of 50000 frames, shorter than the
    // limit, is copied at its own length and not padded to oneBar.
    for (const auto& c : { Case { 100000, oneBar, oneBar }, Case { 50000, oneBar, 50000 } })
    {
        // Each case writes its own source file so that the lengths cannot mix.
        const auto source = sourceFile ("take" + juce::String (c.sourceLength) + ".wav");
        ASSERT_TRUE (writeWav (source, 2, c.sourceLength, 48000.0));
        host.recordingSource = WaveformHost::DragSource { source, 1, 120.0, c.maxSamples };

        view.prepareDragCopy();

        const auto copy = readWav (view.getDragFile());
        ASSERT_TRUE (copy.has_value());
        EXPECT_EQ (copy->getNumSamples(), c.copied) << "source of " << c.sourceLength;
    }
}

TEST (RecordingThumbnail, eachCopyGetsItsOwnFolderAndTheLastOneIsDeleted)
{
    FakeWaveformHost host;
    RecordingThumbnail view;
    view.setHost (&host, 1);
    const auto source = sourceFile ("take.wav");
    ASSERT_TRUE (writeWav (source, 1, 4800, 48000.0));
    host.recordingSource = WaveformHost::DragSource { source, 2, 95.0, 4800 };

    // Another program's files in a folder of the same name are never touched.
    const auto stampFolder = FakeWaveformHost::dragAndDropRoot().getChildFile (host.stamp);
    // A folder already carrying the stamp name and holding a foreign file makes the view choose
    // another folder name.
    ASSERT_TRUE (stampFolder.createDirectory());
    ASSERT_TRUE (stampFolder.getChildFile ("mine.txt").replaceWithText ("keep"));

    view.prepareDragCopy();
    const auto first = view.getDragFile();
    // Raising the version makes the next press copy again instead of keeping the first copy.
    host.recordingSource->version = 1; // the next take
    view.prepareDragCopy();
    const auto second = view.getDragFile();

    EXPECT_EQ (first.getParentDirectory().getFileName(), host.stamp + "_2");
    // The plain stamp folder is taken, so the first copy gets the _2 suffix; the second copy's
    // folder is _3 and not _2 used again, while _2 is gone by the end.
    EXPECT_EQ (second.getParentDirectory().getFileName(), host.stamp + "_3");
    EXPECT_EQ (second.getFileName(), "loop(2)-95.wav");
    EXPECT_TRUE (second.existsAsFile());
    EXPECT_FALSE (first.getParentDirectory().exists());
    // The foreign file in the stamp folder survives both copies and the deletion.
    EXPECT_TRUE (stampFolder.getChildFile ("mine.txt").existsAsFile());
}

TEST (RecordingThumbnail, unreadableTakeLeavesNothingToDrag)
{
    FakeWaveformHost host;
    RecordingThumbnail view;
    view.setHost (&host, 1);

    const auto good = sourceFile ("take.wav");
    ASSERT_TRUE (writeWav (good, 2, 4800, 48000.0));
    host.recordingSource = WaveformHost::DragSource { good, 1, 120.0, 4800 };
    view.prepareDragCopy();
    ASSERT_TRUE (view.getDragFile().existsAsFile());

    const auto broken = sourceFile ("broken.wav");
    // A text file is not readable as audio, so the copy fails.
    ASSERT_TRUE (broken.replaceWithText ("not audio"));
    host.recordingSource = WaveformHost::DragSource { broken, 1, 120.0, 4800 };
    view.prepareDragCopy();

    EXPECT_EQ (view.getDragFile(), juce::File());
    // The failed press also removes the earlier good copy and its folder, which leaves the root
    // empty.
    EXPECT_EQ (FakeWaveformHost::dragAndDropRoot().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    ASSERT_EQ (host.failures.size(), 1) << "the user hears why there is nothing to drag";
    // Exactly one message is reported, and it begins with the path of the source that could not be
    // read.
    EXPECT_TRUE (host.failures[0].startsWith ("could not copy " + broken.getFullPathName())) << host.failures[0];
}

TEST (RecordingThumbnail, copyFromTakesTheWaveformTakeAndRange)
{
    RecordingThumbnail running, previous;
    // 6400 silent samples at 48 kHz give a length of 6400 / 48000 s, which can be told apart from
    // the 4.0 display end.
    juce::AudioBuffer<float> audio (1, 6400);
    audio.clear();
    running.getThumbnail().reset (1, 48000.0);
    running.getThumbnail().addBlock (0, audio, 0, audio.getNumSamples());
    running.setTake (sourceFile ("take.wav"), 4.0);

    // copyFrom copies the thumbnail's data, the take file and the display range from running into
    // previous.
    previous.copyFrom (running);

    EXPECT_DOUBLE_EQ (previous.getThumbnail().getTotalLength(), 6400 / 48000.0);
    EXPECT_EQ (previous.getThumbnail().getNumChannels(), 1);
    EXPECT_EQ (previous.getTakeFile(), sourceFile ("take.wav"));
    EXPECT_DOUBLE_EQ (previous.getDisplayEnd(), 4.0);
}

TEST (RecordingThumbnail, paintsTheWaveformBelowTheTopOnlyWhenThereIsAudio)
{
    RecordingThumbnail view;
    view.setBounds (0, 0, 100, 40);
    view.setWaveformColour (juce::Colours::red);

    juce::Image empty (juce::Image::ARGB, 100, 40, true);
    {
        juce::Graphics g (empty);
        view.paint (g);
    }
    // With no audio in the thumbnail, paint leaves the whole image transparent.
    EXPECT_FALSE (hasVisiblePixel (empty, 0, 40));

    juce::AudioBuffer<float> audio (1, 48000);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, i % 2 == 0 ? 0.9f : -0.9f);
    view.getThumbnail().reset (1, 48000.0);
    view.getThumbnail().addBlock (0, audio, 0, audio.getNumSamples());
    // An empty file with a display end of 1.0 is enough to have the one second of thumbnail data
    // drawn.
    view.setTake ({}, 1.0);

    juce::Image drawn (juce::Image::ARGB, 100, 40, true);
    {
        juce::Graphics g (drawn);
        view.paint (g);
    }
    EXPECT_FALSE (hasVisiblePixel (drawn, 0, 6)); // the top 15 % of 40 pixels
    EXPECT_TRUE (hasVisiblePixel (drawn, 6, 40));
}

TEST (RecordingThumbnail, copyIsNeverWrittenOutsideItsFolder)
{
    class EscapingHost : public FakeWaveformHost
    {
    public:
        juce::File getOutputFile (const juce::File& folder, int, bool, double) const override
        {
            // The sibling of the stamped folder lies directly in the drag-and-drop root, outside
            // the folder the copy belongs in.
            return folder.getSiblingFile ("escaped.wav");
        }
    };

    tessaroon::test::CapturingLogger logger;
    EscapingHost host;
    RecordingThumbnail view;
    view.setHost (&host, 1);
    const auto source = sourceFile ("take.wav");
    ASSERT_TRUE (writeWav (source, 1, 4800, 48000.0));
    host.recordingSource = WaveformHost::DragSource { source, 1, 120.0, 4800 };

    view.prepareDragCopy();

    // The view writes nothing there and offers no file to drag.
    EXPECT_EQ (view.getDragFile(), juce::File());
    EXPECT_FALSE (FakeWaveformHost::dragAndDropRoot().getChildFile ("escaped.wav").exists());
    // No stamped folder is left behind in the root either.
    EXPECT_EQ (FakeWaveformHost::dragAndDropRoot().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

} // namespace tessaroon
