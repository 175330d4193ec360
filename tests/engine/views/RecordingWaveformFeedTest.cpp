/*
 * Checks RecordingWaveformFeed, one observer for two recorders, which sends their takeOpened and
 * framesWritten calls to a running view and a previous view. When the other recorder opens a take,
 * the running view's take moves to the previous view. Frames are matched to their take by recorder
 * and generation, so late frames still reach a take that has moved, and frames of a replaced
 * generation are dropped. The last test makes these calls on a second thread while the test thread
 * paints both views.
 */
#include "../RecorderRig.h"

#include <engine/views/RecordingWaveformFeed.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tessaroon
{

using tessaroon::test::RecorderRig;

namespace
{
    juce::AudioBuffer<float> loudFrames (int numFrames)
    {
        // A constant 0.5 gives the thumbnail data that is not silent, for the painting test.
        juce::AudioBuffer<float> frames (1, numFrames);
        for (int i = 0; i < numFrames; ++i)
            frames.setSample (0, i, 0.5f);
        return frames;
    }

    AudioRecorder::OpenedTake openedTake (AudioRecorder::Generation generation, const juce::String& name, juce::int64 length)
    {
        // The take has one channel at 48 kHz, and its file sits under /takes, which never has to
        // exist because no file is written.
        return { generation, juce::File ("/takes").getChildFile (name), 1, 48000.0, length };
    }
}

TEST (RecordingWaveformFeed, takeOfTheOtherRecorderMovesTheRunningTakeToThePreviousView)
{
    RecordingThumbnail running, previous;
    RecordingWaveformFeed feed (running, previous);
    AudioRecorder first, second;
    first.setObserver (&feed);
    // Both recorders report to the same feed, which is what lets it tell a take from the other
    // recorder apart from a restart.
    second.setObserver (&feed);
    RecorderRig rigA (first), rigB (second);

    const auto a = rigA.start (4800);
    rigA.feed (4800, 512);
    ASSERT_EQ (first.waitUntilClosed (a, 10000), AudioRecorder::Outcome::complete);

    EXPECT_EQ (running.getTakeFile(), first.getTakeFile (a));
    // 4800 frames at 48 kHz give a display end and thumbnail length of 0.1 s.
    EXPECT_DOUBLE_EQ (running.getDisplayEnd(), 0.1);
    EXPECT_DOUBLE_EQ (running.getThumbnail().getTotalLength(), 0.1);

    const auto b = rigB.start (9600);
    rigB.feed (9600, 512);
    ASSERT_EQ (second.waitUntilClosed (b, 10000), AudioRecorder::Outcome::complete);

    // The second recorder's take moved the first take, with its length, to the previous view.
    EXPECT_EQ (previous.getTakeFile(), first.getTakeFile (a));
    EXPECT_DOUBLE_EQ (previous.getDisplayEnd(), 0.1);
    EXPECT_DOUBLE_EQ (previous.getThumbnail().getTotalLength(), 0.1);
    EXPECT_EQ (running.getTakeFile(), second.getTakeFile (b));
    // The running view now shows the new take: 9600 frames, or 0.2 s.
    EXPECT_DOUBLE_EQ (running.getDisplayEnd(), 0.2);
    EXPECT_DOUBLE_EQ (running.getThumbnail().getTotalLength(), 0.2);
}

TEST (RecordingWaveformFeed, lateFramesFollowTheirTakeAndOlderOnesAreDropped)
{
    RecordingThumbnail running, previous;
    RecordingWaveformFeed feed (running, previous);
    AudioRecorder first, second;
    const auto frames = loudFrames (3200);

    feed.takeOpened (first, openedTake (1, "a.wav", 6400));
    feed.framesWritten (first, 1, 0, frames, 3200);
    feed.takeOpened (second, openedTake (1, "b.wav", 6400));
    // These frames belong to recorder first, generation 1, the take now in the previous view, so
    // they complete it there: 3200 + 3200 = 6400 frames.
    feed.framesWritten (first, 1, 3200, frames, 3200); // the end of the first take arrives late
    feed.framesWritten (second, 1, 0, frames, 3200);

    EXPECT_EQ (previous.getTakeFile().getFileName(), "a.wav");
    EXPECT_DOUBLE_EQ (previous.getThumbnail().getTotalLength(), 6400 / 48000.0);
    // The running view holds only the 3200 frames of b written so far.
    EXPECT_DOUBLE_EQ (running.getThumbnail().getTotalLength(), 3200 / 48000.0);

    // A dropped take of the same recorder is replaced in place; the previous view keeps its take.
    feed.takeOpened (second, openedTake (2, "b.wav", 6400));
    // These frames carry generation 1, but the running take from this recorder is now generation
    // 2, so they are dropped.
    feed.framesWritten (second, 1, 3200, frames, 3200);
    EXPECT_EQ (previous.getTakeFile().getFileName(), "a.wav");
    // Generation 2 received no frames, so its thumbnail is empty.
    EXPECT_DOUBLE_EQ (running.getThumbnail().getTotalLength(), 0.0);
}

// Takes start on the writer threads while the message thread paints the views: a restart and a
// move to the previous view never change a waveform under a drawing.
TEST (RecordingWaveformFeed, viewsPaintWhileTakesStartAndMove)
{
    RecordingThumbnail running, previous;
    RecordingWaveformFeed feed (running, previous);
    AudioRecorder first, second;
    const auto frames = loudFrames (4800);
    // Takes alternate between the recorders, so each new take moves the one before it to the
    // previous view.
    constexpr int takes = 200;
    std::atomic<int> takesStarted { 0 }; // written by the writer thread, read by the painting loop

    for (auto* view : { &running, &previous })
    {
        view->setSize (200, 60);
        view->setWaveformColour (juce::Colours::white);
    }

    std::thread writer ([&] {
        for (int take = 0; take < takes; ++take)
        {
            // Even take numbers go to first and odd ones to second, and each take's number is also
            // its generation.
            const auto& recorder = take % 2 == 0 ? first : second;
            feed.takeOpened (recorder, openedTake (take, "take" + juce::String (take) + ".wav", 4800));
            feed.framesWritten (recorder, take, 0, frames, 4800);
            // The count goes up only after the take's frames are written, so the painting loop can
            // tell when all 200 are done.
            takesStarted.fetch_add (1);
        }
    });

    juce::Image image (juce::Image::ARGB, 200, 60, true);
    int paintings = 0;

    // The loop paints at least once, even when the writer finishes before the loop starts.
    while (takesStarted.load() < takes || paintings == 0)
    {
        juce::Graphics g (image);
        running.paint (g);
        previous.paint (g);
        ++paintings;
    }

    writer.join();
    EXPECT_EQ (running.getTakeFile().getFileName(), "take199.wav");
    // Take 199 came from second, so it is running, and 198 from first was moved to the previous
    // view.
    EXPECT_EQ (previous.getTakeFile().getFileName(), "take198.wav");
    EXPECT_DOUBLE_EQ (running.getThumbnail().getTotalLength(), 0.1);
    // Each take got 4800 frames, 0.1 s at 48 kHz, and each view keeps its own take's full length.
    EXPECT_DOUBLE_EQ (previous.getThumbnail().getTotalLength(), 0.1);
}

} // namespace tessaroon
