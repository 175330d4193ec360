/*
 * Checks the player's waveform view against a FakeWaveformHost. A press makes the view ask the
 * host for its slot's drag source and folder, write a copy cut to the source's sample count, and
 * expose that copy through getDragFile; a drop goes to the host's loadDroppedFile. Further tests
 * check how setFile picks the display range and resets the play position, and the cursor and
 * waveform geometry from WaveformLayout. The last test shows that two views sharing one
 * AudioFormatManager each draw their own file, even when the files have the same name. The fixture
 * binds the view to slot 1 and writes a two-channel, one-second loop before each test.
 */
#include "FakeWaveformHost.h"
#include "../RecorderRig.h"

#include <TestSupport.h>
#include <engine/views/PlayingThumbnail.h>
#include <engine/views/WaveformLayout.h>

#include <gtest/gtest.h>

namespace tessaroon
{

using tessaroon::test::FakeWaveformHost;
using tessaroon::test::readWav;
using tessaroon::test::writeWav;

namespace
{
    /** One second of a square wave at level, written as a WAV file. */
    bool writeLevel (const juce::File& file, float level)
    {
        // 48000 samples written at 48000 Hz make exactly one second, and alternating the sign
        // every sample keeps the peak at level on both sides of zero, so the drawn height follows
        // level.
        juce::AudioBuffer<float> audio (1, 48000);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (0, i, i % 2 == 0 ? level : -level);

        file.getParentDirectory().createDirectory();
        // A JUCE FileOutputStream writes on from the end of an existing file, so without the
        // delete an earlier run's WAV would stay in front of the new one.
        file.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 24, {}, 0));
        // The result is true only if a writer was made and every sample was written; the writer
        // completes the WAV header when the unique_ptr destroys it on return.
        return writer != nullptr && writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    /** The rows of a 100 x 100 view that its waveform reaches. */
    int waveformRows (PlayingThumbnail& view)
    {
        // The last argument clears the image to transparent, so any pixel with alpha was put there
        // by paint.
        juce::Image image (juce::Image::ARGB, 100, 100, true);
        {
            juce::Graphics g (image);
            view.paint (g);
        }

        int rows = 0;
        // Only the middle column, x = 50, is read, so the count is the waveform's height there:
        // the last test expects more than 40 of 100 rows for a level of 0.9 and fewer than 20 for
        // 0.1.
        for (int y = 0; y < image.getHeight(); ++y)
            rows += image.getPixelAt (50, y).getAlpha() != 0 ? 1 : 0;
        return rows;
    }

    class PlayingThumbnailTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            formats.registerBasicFormats();
            // Binding the view to index 1 is what lets the tests expect host.lastSlot == 1 and
            // dropped loads tagged with slot 1.
            view.setHost (&host, 1);
            // Each press test copies this file, so a failed write stops SetUp and fails the test.
            ASSERT_TRUE (writeWav (loop, 2, 48000, 48000.0));
        }

        juce::AudioFormatManager formats;
        FakeWaveformHost host;
        PlayingThumbnail view { formats };
        juce::File loop { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("player1").getChildFile ("playing.wav") };
    };
}

TEST_F (PlayingThumbnailTest, pressGivesACopyOfTheLoopCutToItsBars)
{
    // One bar at 120 BPM gives the host's name loop(1)-120.wav, and 24000 limits the copy to half
    // of the 48000-sample loop.
    host.playerSource = WaveformHost::DragSource { loop, 1, 120.0, 24000 };

    view.prepareDragCopy();

    EXPECT_EQ (host.lastSlot, 1);
    // chosenFolder is empty, so the host puts the copy under the working folder's drag-and-drop
    // root, in a folder named by the stamp.
    EXPECT_EQ (view.getDragFile(), FakeWaveformHost::dragAndDropRoot().getChildFile (host.stamp).getChildFile ("loop(1)-120.wav"));
    const auto copy = readWav (view.getDragFile());
    ASSERT_TRUE (copy.has_value());
    EXPECT_EQ (copy->getNumSamples(), 24000);
}

TEST_F (PlayingThumbnailTest, aPressOnOtherAudioDeletesTheFirstCopysFolder)
{
    host.playerSource = WaveformHost::DragSource { loop, 1, 120.0, 24000, 1 };

    view.prepareDragCopy();
    const auto first = view.getDragFile();
    // The host's stamp stays the same, so the copy only gets a new folder because the raised
    // version makes the view copy again.
    host.playerSource->version = 2; // another loop loaded into the slot
    view.prepareDragCopy();

    EXPECT_TRUE (view.getDragFile().existsAsFile());
    EXPECT_NE (view.getDragFile().getParentDirectory(), first.getParentDirectory());
    // Once the second copy exists, the first copy's folder is removed.
    EXPECT_FALSE (first.getParentDirectory().exists());
}

TEST_F (PlayingThumbnailTest, emptySlotOffersNoDrag)
{
    host.playerSource = WaveformHost::DragSource { loop, 1, 120.0, 24000 };
    view.prepareDragCopy();
    // With no source, the copy made by the earlier press must stop being offered.
    host.playerSource.reset();

    view.prepareDragCopy();

    EXPECT_EQ (view.getDragFile(), juce::File());
}

TEST_F (PlayingThumbnailTest, dropLoadsOnlyTheFirstFile)
{
    // The paths need not exist; the view only passes the first one to the host.
    const juce::File a ("/music/a.wav"), b ("/music/b.wav");

    view.filesDropped ({ a.getFullPathName(), b.getFullPathName() }, 10, 10);
    // An empty drop list must neither load anything nor clear the dropped path kept from the first
    // drop.
    view.filesDropped ({}, 10, 10);

    ASSERT_EQ (host.loads.size(), 1);
    EXPECT_EQ (host.loads[0].first, 1);
    EXPECT_EQ (host.loads[0].second, a);
    EXPECT_EQ (view.getDroppedPath(), a.getFullPathName());
}

TEST_F (PlayingThumbnailTest, ownCopyCannotBeDroppedBack)
{
    host.playerSource = WaveformHost::DragSource { loop, 1, 120.0, 24000 };
    view.prepareDragCopy();

    // The view turns down a drag of its own copy but accepts other audio, such as the loop itself.
    EXPECT_FALSE (view.isInterestedInFileDrag ({ view.getDragFile().getFullPathName() }));
    EXPECT_TRUE (view.isInterestedInFileDrag ({ loop.getFullPathName() }));
}

TEST_F (PlayingThumbnailTest, setFileShowsTheGivenOrTheAudiosOwnLength)
{
    view.setFile (loop, 4.0);
    EXPECT_EQ (view.getShownFile(), loop);
    EXPECT_DOUBLE_EQ (view.getDisplayStart(), 0.0);
    EXPECT_DOUBLE_EQ (view.getDisplayEnd(), 4.0);

    view.setPlayPosition (0.5);
    // A negative length makes the view use the file's own length of one second, and loading a file
    // puts the play position back to 0 from 0.5.
    view.setFile (loop, -1.0);
    EXPECT_DOUBLE_EQ (view.getDisplayEnd(), 1.0);
    EXPECT_DOUBLE_EQ (view.getPlayPosition(), 0.0);

    // A folder is not taken as a file, so the loop stays shown.
    view.setFile (loop.getParentDirectory(), 2.0);
    EXPECT_EQ (view.getShownFile(), loop);
}

TEST_F (PlayingThumbnailTest, cursorMarksThePlayPosition)
{
    view.setBounds (0, 0, 200, 60);
    view.setDisplayRange (0.0, 4.0);
    view.setPlayPosition (2.0);

    view.updateCursor();

    // Position 2 of the range 0 to 4 is halfway across 200 pixels, so x = 100; less half the
    // 1.5-pixel width gives 99.25, and 9 is 15 % of the 60-pixel height.
    EXPECT_EQ (view.getCursorBounds(), juce::Rectangle<float> (99.25f, 9.0f, 1.5f, 50.0f));
}

TEST (WaveformLayout, waveformAreaLeavesTheTopFifteenPercent)
{
    // 15 % of 40 is 6, which leaves 34 rows below it.
    EXPECT_EQ (WaveformLayout::waveformArea ({ 0, 0, 100, 40 }), juce::Rectangle<int> (0, 6, 100, 34));
    EXPECT_EQ (WaveformLayout::waveformArea ({ 0, 0, 100, 30 }), juce::Rectangle<int> (0, 4, 100, 26)); // 4.5 to even
    // A zero-height area stays empty at the top rather than becoming negative.
    EXPECT_EQ (WaveformLayout::waveformArea ({ 0, 0, 100, 0 }), juce::Rectangle<int> (0, 0, 100, 0));
}

TEST (WaveformLayout, cursorOfAnEmptyRangeStaysAtTheStart)
{
    // With a range from 0 to 0, the cursor is centred on x = 0, even though position 1 lies past
    // the range.
    EXPECT_EQ (WaveformLayout::cursorBounds (1.0, 0.0, 0.0, 200, 60), juce::Rectangle<float> (-0.75f, 9.0f, 1.5f, 50.0f));
}

TEST (PlayingThumbnail, viewsOfTwoInstancesShowTheirOwnAudioThroughTheOneReaderWhichOutlivesEither)
{
    // Two instances' working folders hold files of the same name.
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory);
    // Both files are called playing.wav under a player0 folder, so only the full path tells them
    // apart.
    const auto loud = root.getChildFile ("Tessaroon/player0/playing.wav");
    const auto quiet = root.getChildFile ("Tessaroon2/player0/playing.wav");
    ASSERT_TRUE (writeLevel (loud, 0.9f));
    ASSERT_TRUE (writeLevel (quiet, 0.1f));

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // The first view is on the heap so the test can destroy it halfway through while the second
    // one carries on.
    auto first = std::make_unique<PlayingThumbnail> (formats);
    PlayingThumbnail second { formats };

    for (auto* view : { first.get(), &second })
    {
        view->setBounds (0, 0, 100, 100);
        view->setWaveformColour (juce::Colours::red);
    }

    first->setFile (loud, -1.0);
    second.setFile (quiet, -1.0);
    // Each wait allows up to 5000 ms, because the waveform is drawn only once the file has been
    // read; the streamed value shows the row count on failure.
    EXPECT_TRUE (test::pumpUntil ([&] { return waveformRows (*first) > 40; }, 5000)) << waveformRows (*first);
    EXPECT_TRUE (test::pumpUntil ([&] { return waveformRows (second) > 0; }, 5000));
    EXPECT_LT (waveformRows (second), 20) << "the quiet file shows its own level";

    // One instance goes; the other reads its next file through the reader that stays.
    first.reset();
    const auto next = root.getChildFile ("Tessaroon2/player1/playing.wav");
    ASSERT_TRUE (writeLevel (next, 0.9f));
    // The second view must read a new file after the first view, which shared its
    // AudioFormatManager, is gone.
    second.setFile (next, -1.0);
    EXPECT_TRUE (test::pumpUntil ([&] { return waveformRows (second) > 40; }, 5000)) << waveformRows (second);
}

} // namespace tessaroon
