#include "LoopFixtures.h"

#include <engine/processor/LoopPlayback.h>

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace tessaroon::test;

namespace tessaroon
{

namespace
{
    constexpr double loopRate = 8000.0;
    constexpr int loopBlockSize = 400;
    /** One bar of 4/4 at 120 bpm. */
    constexpr int loopBarLength = 16000;
    /** Past the fade-in a start or a switch brings. */
    constexpr int afterFade = 200;

    float loopA (int) { return 0.25f; }

    /** The engine around the loop player, reduced to the values it reads and the reports it gets. */
    struct FakeLoopHost : LoopPlaybackHost
    {
        juce::CriticalSection lock;
        UndoHistory history;
        std::vector<JobRequest::Kind> jobs;
        std::vector<int> switches;
        bool running = true;
        bool switchAsked = false;
        bool clearAsked = false;
        int slot = 0;
        int bars = 1;
        int requested = 0;
        int applied = 0;

        juce::CriticalSection& slotLock() noexcept override { return lock; }
        UndoHistory& replacedLoops() noexcept override { return history; }
        void askForJob (const JobRequest& request) noexcept override { jobs.push_back (request.kind); }
        bool isRunning() const noexcept override { return running; }
        int currentSlot() const noexcept override { return slot; }
        TempoGrid loopGrid() const noexcept override { return { 4, 4, 120.0, loopRate }; }
        double loopBpm() const noexcept override { return 120.0; }
        int currentLoopBars() const noexcept override { return bars; }
        int nextLoopBars() const noexcept override { return bars; }
        bool hostLoopsInBlock() const noexcept override { return false; }
        int requestedShiftBeats() const noexcept override { return requested; }
        int appliedShiftBeats() const noexcept override { return applied; }
        bool switchRequested() const noexcept override { return switchAsked; }
        bool clearRequested() const noexcept override { return clearAsked; }
        int takeReloadRequested() const noexcept override { return -2; }
        void takeReloadDone() noexcept override {}
        void loopBarsTakenOver (int newBars) override { bars = newBars; }
        void shiftApplied (int shift, int) noexcept override { applied = shift; }
        void playPositionShown (juce::int64) noexcept override {}
        void clearedTo (int newSlot) override
        {
            slot = newSlot;
            clearAsked = false;
        }

        void takeLoadedTo (int, int) override {}
        void takeHandOverRequested() override {}

        void switchedTo (int newSlot) noexcept override
        {
            slot = newSlot;
            switchAsked = false;
            requested = applied = 0;
            switches.push_back (newSlot);
        }
    };

    /** A loop player on a fake host with a one-bar loop in slot 0 (its file written, so when
        replaced it goes into the undo history) and a ramp in slot 1, started at the loop's start. */
    struct TwoSlots
    {
        explicit TwoSlots (float (*first) (int) = loopA)
        {
            formats.registerBasicFormats();
            playback.setPlayer (0, open ("a.wav", first));
            playback.setPlayer (1, open ("b.wav", ramp));
            playback.slotFileWritten[0] = true;

            const auto piece = playback.beginPiece();
            playback.startLoopCycle (true);
        }

        ~TwoSlots() { playback.release(); }

        std::unique_ptr<AudioPlayer> open (const juce::String& name, float (*value) (int))
        {
            const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
            return AudioPlayer::open (writeAudio (file, makeAudio (1, loopBarLength, value), loopRate), formats, loopBlockSize, loopRate, 0.05).player;
        }

        /** One block as the block processing plays it: the loop boundary, when reached, then the
            render. Returns channel 0. */
        std::vector<float> playBlock()
        {
            juce::AudioBuffer<float> buffer (2, loopBlockSize);
            buffer.clear();
            const auto piece = playback.beginPiece();

            if (playback.reachedLoopEnd())
                playback.startLoopCycle (false);

            playback.render (buffer, 0, loopBlockSize);
            return { buffer.getReadPointer (0), buffer.getReadPointer (0) + loopBlockSize };
        }

        /** Plays numSamples (whole blocks) and returns what was played. */
        std::vector<float> play (int numSamples)
        {
            std::vector<float> played;

            for (int done = 0; done < numSamples; done += loopBlockSize)
            {
                const auto block = playBlock();
                played.insert (played.end(), block.begin(), block.end());
            }

            return played;
        }

        juce::AudioFormatManager formats;
        FakeLoopHost host;
        LoopPlayback playback { host };

    };

    /** Holds the slot lock on another thread, as a job loading audio does, until it is released. */
    class BusyJob
    {
    public:
        explicit BusyJob (juce::CriticalSection& lock)
            : thread ([&lock, this]
                      {
                          const juce::ScopedLock sl (lock);
                          held.set_value();
                          released.get_future().wait();
                      })
        {
            held.get_future().wait();
        }

        ~BusyJob() { release(); }

        void release()
        {
            if (! thread.joinable())
                return;

            released.set_value();
            thread.join();
        }

    private:
        std::promise<void> held;
        std::promise<void> released;
        std::thread thread;
    };
}

TEST (LoopPlaybackAlone, aSwitchWaitsForTheLoopBoundaryThenPlaysTheNewLoopFromItsStart)
{
    TwoSlots loop;
    loop.play (loopBarLength / 2);
    loop.host.switchAsked = true;

    const auto restOfA = loop.play (loopBarLength / 2);
    EXPECT_TRUE (loop.host.switches.empty());
    EXPECT_FLOAT_EQ (restOfA.back(), 0.25f);

    const auto played = loop.play (loopBarLength);
    ASSERT_EQ (loop.host.switches, std::vector<int> { 1 });
    EXPECT_EQ (loop.host.slot, 1);

    for (int i = afterFade; i < loopBarLength; i += 997)
        ASSERT_FLOAT_EQ (played[static_cast<size_t> (i)], ramp (i)) << "sample " << i << " of the new loop";

    // The replaced loop goes into the undo history by a job of its own.
    EXPECT_TRUE (loop.host.history.hasQueued());
    EXPECT_EQ (loop.host.jobs, std::vector<JobRequest::Kind> { JobRequest::Kind::keepReplacedLoops });
}

TEST (LoopPlaybackAlone, aSwitchThatFindsTheSlotLockBusyFollowsAtTheFirstFreeBlockWhereTheLoopStands)
{
    TwoSlots loop;
    loop.play (loopBarLength / 2);
    loop.host.switchAsked = true;
    const int busyBlocks = 3;

    BusyJob job (loop.host.lock);
    const auto busy = loop.play (loopBarLength / 2 + busyBlocks * loopBlockSize);

    // A busy lock never holds up the audio: the old loop restarts on time and plays on.
    EXPECT_TRUE (loop.host.switches.empty());
    EXPECT_FLOAT_EQ (busy.back(), 0.25f);

    job.release();
    const auto played = loop.play (loopBarLength / 2);
    ASSERT_EQ (loop.host.switches, std::vector<int> { 1 });

    // The new loop joins as if it had started on the boundary.
    const int joinedAt = busyBlocks * loopBlockSize;

    for (int i = afterFade; i < loopBarLength / 2; i += 499)
        ASSERT_FLOAT_EQ (played[static_cast<size_t> (i)], ramp (joinedAt + i)) << "sample " << i << " after the lock came free";
}

TEST (LoopPlaybackAlone, marksEachSlotForItsViewWhereItsAudioChanges)
{
    using Change = LoopPlayback::SlotChange;
    TwoSlots loop;
    auto& playback = loop.playback;

    for (int slot = 0; slot < LoopPlayback::numSlots; ++slot)
    {
        EXPECT_EQ (playback.takeSlotChange (slot), Change::filled) << slot;
        EXPECT_EQ (playback.takeSlotChange (slot), Change::none) << "taken: " << slot;
    }

    // A clear at the loop boundary empties the idle slot, which becomes current.
    loop.play (loopBarLength / 2);
    loop.host.clearAsked = true;
    loop.play (loopBarLength);
    ASSERT_EQ (loop.host.slot, 1);
    EXPECT_EQ (playback.takeSlotChange (1), Change::emptied);
    EXPECT_EQ (playback.takeSlotChange (0), Change::none);

    // A load fills the idle slot and the next one empties the other before anyone looks: each
    // slot keeps its own mark.
    playback.setPlayer (0, loop.open ("c.wav", loopA));
    playback.setPlayer (1, nullptr);
    EXPECT_EQ (playback.takeSlotChange (0), Change::filled);
    EXPECT_EQ (playback.takeSlotChange (1), Change::emptied);
}

TEST (LoopPlaybackAlone, aShiftMovesTheLoopByWholeBeatsWithinItsLength)
{
    TwoSlots loop (ramp);
    loop.play (loopBlockSize);

    loop.host.requested = 5; // one bar and one beat: on a one-bar loop, one beat
    const auto played = loop.play (loopBlockSize);
    EXPECT_EQ (loop.host.applied, 5);

    const int beat = loopBarLength / 4;

    for (int i = afterFade; i < loopBlockSize; i += 37)
        ASSERT_FLOAT_EQ (played[static_cast<size_t> (i)], ramp (loopBlockSize + beat + i)) << "sample " << i;
}

} // namespace tessaroon
