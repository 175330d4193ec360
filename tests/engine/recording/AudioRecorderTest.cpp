/*
 * Tests a recorder that accepts audio blocks on the caller's thread while a writer thread puts
 * each take into a WAV file of exactly the length asked for. Most cases go through RecorderRig,
 * which starts a take, feeds input generated by inputAt, and finishes it into a buffer read back
 * from disk. Every take is named by the generation that start returns, and hold, release, stop,
 * waitUntilClosed and getTakeFile act on that generation alone. CollectingObserver records what
 * the writer reports for each generation, so tests can check frame positions and where padding
 * silence begins.
 */
#include "RecorderRig.h"
#include "WriterGate.h"

#include <engine/recording/TakeMaths.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <mutex>
#include <thread>

namespace tessaroon
{

using tessaroon::test::inputAt;
using tessaroon::test::oneBar;
using tessaroon::test::readWav;
using tessaroon::test::RecorderRig;
using Outcome = AudioRecorder::Outcome;

namespace
{
    /** The recorders' writer threads of this process, counted by their name: other threads come
        and go (a sanitizer's runtime starts its own). */
    int writerThreads()
    {
        return test::threadsNamed ("Audio Recorder Thread");
    }

    /** Whether the writer threads are gone within a few seconds: a thread that was joined stays
        listed for a moment while the kernel finishes its exit. */
    bool writerThreadsGone()
    {
        // Polls about once a millisecond for up to five seconds and returns true as soon as the
        // count reaches zero.
        for (const auto end = juce::Time::getMillisecondCounter() + 5000; juce::Time::getMillisecondCounter() < end;)
        {
            if (writerThreads() == 0)
                return true;

            juce::Thread::sleep (1);
        }

        // One last count after the deadline, so a thread that exits right at the end still counts
        // as gone.
        return writerThreads() == 0;
    }

    // Take sample i of every channel must equal input index firstIndex + i. This is how a test
    // shows the file starts exactly at the take's first input sample with nothing shifted. The
    // first mismatch returns from the helper, so a broken take reports one failure, not thousands.
    void expectInput (const juce::AudioBuffer<float>& take, int from, int to, juce::int64 firstIndex)
    {
        for (int c = 0; c < take.getNumChannels(); ++c)
            for (int i = from; i < to; ++i)
                ASSERT_EQ (take.getSample (c, i), inputAt (firstIndex + i, c)) << "channel " << c << " sample " << i;
    }

    // Exact zero is required, so padding after the last accepted input must be true silence, not a
    // faded tail.
    void expectSilence (const juce::AudioBuffer<float>& take, int from, int to)
    {
        for (int c = 0; c < take.getNumChannels(); ++c)
            for (int i = from; i < to; ++i)
                ASSERT_EQ (take.getSample (c, i), 0.0f) << "channel " << c << " sample " << i;
    }

    /** Keeps what the writer hands to the observer, per take. */
    class CollectingObserver : public AudioRecorder::Observer
    {
    public:
        // Per-generation tally built up by the writer's calls. A take that never reached the
        // observer has no entry.
        struct Seen
        {
            bool opened = false;
            // Total frames reported so far. It is also the position the next framesWritten call
            // must report.
            juce::int64 frames = 0;
            juce::int64 silentFrames = 0;
            // Take position of the first zero sample on channel 0. It stays -1 while no zero has
            // been seen.
            juce::int64 firstSilent = -1;
        };

        // Runs on the writer thread, so it locks. operator[] creates the generation's entry on
        // first sight.
        void takeOpened (const AudioRecorder&, const AudioRecorder::OpenedTake& take) override
        {
            const std::lock_guard<std::mutex> guard (lock);
            seen[take.generation].opened = true;
        }

        // Checks that chunks arrive in order with no gap or overlap: with 512-frame chunks,
        // positions must be 0, 512, 1024 and so on. Silence is counted on channel 0 only, one
        // frame per zero sample.
        void framesWritten (const AudioRecorder&, AudioRecorder::Generation generation, juce::int64 position,
                            const juce::AudioBuffer<float>& frames, int numFrames) override
        {
            const std::lock_guard<std::mutex> guard (lock);
            auto& s = seen[generation];
            EXPECT_EQ (position, s.frames);

            for (int i = 0; i < numFrames; ++i)
            {
                if (frames.getSample (0, i) == 0.0f)
                {
                    if (s.firstSilent < 0)
                        s.firstSilent = position + i;

                    ++s.silentFrames;
                }
            }

            // Advanced after the scan, so the next call's position is compared with the end of
            // this chunk.
            s.frames += numFrames;
        }

        // Returns a copy taken under the lock, so a test can read it while the writer may still be
        // reporting.
        std::map<AudioRecorder::Generation, Seen> get() const
        {
            const std::lock_guard<std::mutex> guard (lock);
            return seen;
        }

    private:
        // Mutable so the const get can lock it.
        mutable std::mutex lock;
        std::map<AudioRecorder::Generation, Seen> seen;
    };
}

//==============================================================================
struct TakeLengthCase
{
    // Frames per write call. Values above 512 exceed what RecorderRig prepares the recorder for.
    int blockSize;
    // When true, only half a bar is fed, so the second half of the file must be padding.
    bool stopHalfway;

    // Lets gtest print each parameter readably in test names and failure messages.
    friend std::ostream& operator<< (std::ostream& out, const TakeLengthCase& c)
    {
        return out << "blocks of " << c.blockSize << (c.stopHalfway ? ", stopped halfway" : "");
    }
};

class TakeLength : public ::testing::TestWithParam<TakeLengthCase>
{
};

TEST_P (TakeLength, fileHoldsExactlyTheTakeLength)
{
    // With stopHalfway, fed is oneBar / 2 and all of it is accepted. Without it, oneBar + 1000 is
    // fed and the recorder refuses the last 1000.
    const auto [blockSize, stopHalfway] = GetParam();
    AudioRecorder recorder;
    RecorderRig rig (recorder);

    const auto generation = rig.start (oneBar);
    // A generation of 0 means the start was refused, as refusesTakesItCannotRecord shows, so only
    // positive ones are usable.
    ASSERT_GT (generation, 0);

    const auto fed = stopHalfway ? oneBar / 2 : oneBar + 1000;
    const auto accepted = rig.feed (fed, blockSize);
    // The recorder never takes more than the take length, whatever the block size.
    EXPECT_EQ (accepted, std::min (fed, oneBar));

    const auto take = rig.finish (generation);
    ASSERT_TRUE (take.has_value());
    // The file is a full bar long even when input stopped halfway.
    ASSERT_EQ (take->getNumSamples(), oneBar);
    ASSERT_EQ (take->getNumChannels(), 2);

    expectInput (*take, 0, static_cast<int> (accepted), 0);
    expectSilence (*take, static_cast<int> (accepted), static_cast<int> (oneBar));
    // The finished take is still reported as held by the recorder.
    EXPECT_TRUE (recorder.holdsTake (generation));
    // Even 4096-frame blocks, eight times the prepared 512, cause no overrun.
    EXPECT_EQ (recorder.getOverrunCount(), 0);
}

// The recorder is prepared for 512-sample blocks: the longer ones arrive in pieces.
INSTANTIATE_TEST_SUITE_P (BlockSizes, TakeLength,
                          ::testing::Values (TakeLengthCase { 1, false }, TakeLengthCase { 7, false },
                                             TakeLengthCase { 64, false }, TakeLengthCase { 441, false },
                                             TakeLengthCase { 512, false }, TakeLengthCase { 1000, false },
                                             TakeLengthCase { 4096, false }, TakeLengthCase { 1, true },
                                             TakeLengthCase { 441, true }, TakeLengthCase { 4096, true }));

// Feeding exactly the length, with no stop call, is enough for the writer to complete and close
// the take.
TEST (AudioRecorder, fullTakeClosesByItself)
{
    AudioRecorder recorder;
    RecorderRig rig (recorder);

    const auto generation = rig.start (4800);
    rig.feed (4800, 256);

    EXPECT_EQ (recorder.waitUntilClosed (generation, 10000), Outcome::complete);
    EXPECT_EQ (recorder.getState(), AudioRecorder::State::idle);
    // The take is already closed, so a stop for its generation does nothing and reports false.
    EXPECT_FALSE (recorder.stop (generation));
}

TEST (AudioRecorder, aFullTakeTakesNoMoreInputWhileItsWriterClosesIt)
{
    // The blocks go on after a take reached its length, until the next take begins, while the
    // writer completes and closes the full take.
    AudioRecorder recorder;
    RecorderRig rig (recorder);

    const auto generation = rig.start (4800);
    ASSERT_EQ (rig.feed (4800, 256), 4800);

    // Bounded at ten seconds. Until the writer has closed the full take, every further block must
    // be refused whole.
    for (const auto end = juce::Time::getMillisecondCounter() + 10000;
         recorder.getState() != AudioRecorder::State::idle && juce::Time::getMillisecondCounter() < end;)
        ASSERT_EQ (rig.feed (256, 256), 0);

    ASSERT_EQ (recorder.waitUntilClosed (generation, 10000), Outcome::complete);
    // The take is read from its own file, so only the 4800 accepted frames may be in it.
    const auto take = readWav (recorder.getTakeFile (generation));
    ASSERT_TRUE (take.has_value());
    EXPECT_EQ (take->getNumSamples(), 4800);
}

TEST (AudioRecorder, defaultBitDepthTakeHasFullLength)
{
    AudioRecorder recorder;
    RecorderRig rig (recorder);

    // Arguments are length, crossfade length, channels and bit depth, here 24 bits.
    const auto generation = rig.start (oneBar, 0, 2, 24);
    // 10000 frames are fed, yet the file must hold exactly oneBar frames.
    rig.feed (10000, 512);
    const auto take = rig.finish (generation);

    ASSERT_TRUE (take.has_value());
    EXPECT_EQ (take->getNumSamples(), oneBar);
}

TEST (AudioRecorder, consecutiveTakesOnTwoRecordersReproduceTheInput)
{
    AudioRecorder first, second;
    RecorderRig rigA (first), rigB (second);
    std::array<RecorderRig*, 2> rigs { &rigA, &rigB };

    // 9600 / 700 is not whole: the first take fills after 500 frames of the 14th block, and the
    // rest of that block starts the next take.
    const int blockSize = 700; // every take boundary falls inside a block
    const juce::int64 length = 9600;
    juce::AudioBuffer<float> block (2, blockSize);
    juce::int64 position = 0;
    int current = 0;
    // Only rigs[0] starts before the loop; each later take starts when the previous one refuses
    // part of a block.
    auto generation = rigs[0]->start (length);

    for (int takeIndex = 0; takeIndex < 3;)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (c, i, inputAt (position + i, c));

        // write returns how many frames the current take accepted from the block.
        const int taken = rigs[(size_t) current]->recorder.write (block, nullptr, 0, blockSize);

        // A short count means the take just became full, so it is finished and checked before the
        // other recorder starts.
        if (taken < blockSize)
        {
            const auto take = rigs[(size_t) current]->finish (generation);
            ASSERT_TRUE (take.has_value());
            ASSERT_EQ (take->getNumSamples(), length);
            // Take k must hold input indices k * 9600 onward, which proves no frame was lost or
            // repeated at a boundary.
            expectInput (*take, 0, static_cast<int> (length), takeIndex * length);

            ++takeIndex;
            // The two recorders alternate, so one can close a file while the other records.
            current = 1 - current;
            generation = rigs[(size_t) current]->start (length);
            // The frames the full take refused, from offset taken, go to the new take. For the
            // first boundary that is 200 frames starting at input index 9600.
            EXPECT_EQ (rigs[(size_t) current]->recorder.write (block, nullptr, taken, blockSize - taken), blockSize - taken);
        }

        // position follows whole blocks; the split inside a block is handled by the offset in
        // write.
        position += blockSize;
    }
}

TEST (AudioRecorder, aHeldTakeKeepsItsFileWhileLaterTakesRecordUntilItIsReleased)
{
    AudioRecorder recorder;
    RecorderRig rig (recorder);

    // Take 1 is held, as by a save job that has not run yet; take 2 is not.
    const auto held = rig.start (4800);
    // The hold comes before any input, so this take survives the later takes that would otherwise
    // replace it.
    recorder.hold (held);
    rig.feed (4800, 512);
    // Starting a take leaves the held take alone but makes the unheld take's file removable.
    const auto unheld = rig.start (4800);
    rig.feed (4800, 512);
    ASSERT_EQ (recorder.waitUntilClosed (unheld, 10000), Outcome::complete);
    const auto newest = rig.start (1000);
    // Read before feeding, so it is the input index of the newest take's first frame.
    const auto newestStart = rig.position;
    rig.feed (1000, 512);
    ASSERT_EQ (recorder.waitUntilClosed (newest, 10000), Outcome::complete);

    // The held take is intact; the unheld one is gone once a later take began.
    const auto first = readWav (recorder.getTakeFile (held));
    ASSERT_TRUE (first.has_value());
    ASSERT_EQ (first->getNumSamples(), 4800);
    expectInput (*first, 0, 4800, 0);
    // The unheld take's file is gone once a later take has begun.
    EXPECT_FALSE (recorder.getTakeFile (unheld).exists());

    // getFile names the newest take's file, not the held one.
    const auto last = readWav (recorder.getFile());
    ASSERT_TRUE (last.has_value());
    ASSERT_EQ (last->getNumSamples(), 1000);
    expectInput (*last, 0, 1000, newestStart);

    // Released, the held take goes too; the newest stays for the views and hand-overs.
    recorder.release (held);
    EXPECT_FALSE (recorder.getTakeFile (held).exists());
    EXPECT_TRUE (recorder.getFile().existsAsFile());
}

TEST (AudioRecorder, aTakeHandedOverTwiceKeepsItsFileUntilEveryHolderIsDone)
{
    AudioRecorder recorder;
    RecorderRig rig (recorder);

    // Held by its save job and by two hand-overs to the player (the ending take loaded, then the
    // same take again as the previous one), while a later take records.
    const auto take = rig.start (4800);
    // The default holder and the handOver holder are counted apart, so release must name the same
    // kind to undo a hold.
    recorder.hold (take);
    // Taken while the take is still recording; the second handOver hold comes after it filled.
    recorder.hold (take, AudioRecorder::Holder::handOver);
    rig.feed (4800, 512);
    recorder.hold (take, AudioRecorder::Holder::handOver);
    const auto later = rig.start (1000);
    rig.feed (1000, 512);
    ASSERT_EQ (recorder.waitUntilClosed (later, 10000), Outcome::complete);

    // This leaves one handOver hold of the two, so the file must survive.
    recorder.release (take);
    recorder.release (take, AudioRecorder::Holder::handOver);
    const auto kept = readWav (recorder.getTakeFile (take));
    ASSERT_TRUE (kept.has_value()) << "the first copy's release removed what the second copies";
    ASSERT_EQ (kept->getNumSamples(), 4800);
    expectInput (*kept, 0, 4800, 0);

    // Releasing the last holder removes the file; the later take is kept.
    recorder.release (take, AudioRecorder::Holder::handOver);
    EXPECT_FALSE (recorder.getTakeFile (take).exists());
    EXPECT_TRUE (recorder.getTakeFile (later).existsAsFile());
}

TEST (AudioRecorder, savesHoldTheirTakesInAnyOrderAndADroppedHoldKeepsNothing)
{
    AudioRecorder recorder;
    RecorderRig rig (recorder);

    // Take 1 is held by two saves and by a job hold that is dropped, as a job that could not be
    // asked for; take 2 by a save that lets go first; take 3 is the newest.
    const auto first = rig.start (1000);
    rig.feed (1000, 512);
    // Save holds report success, since their number is limited.
    ASSERT_TRUE (recorder.hold (first, AudioRecorder::Holder::save));
    ASSERT_TRUE (recorder.hold (first, AudioRecorder::Holder::save));
    recorder.hold (first);
    // dropHold undoes the job hold from the line before without counting as a release that keeps
    // the file.
    recorder.dropHold (first);
    const auto second = rig.start (1000);
    rig.feed (1000, 512);
    ASSERT_TRUE (recorder.hold (second, AudioRecorder::Holder::save));
    // Waiting on the second take means the first is closed as well, since the second began after
    // it.
    ASSERT_EQ (recorder.waitUntilClosed (second, 10000), Outcome::complete);
    const auto third = rig.start (1000);
    rig.feed (1000, 512);
    ASSERT_EQ (recorder.waitUntilClosed (third, 10000), Outcome::complete);

    // A take keeps what names it while its file is kept.
    const auto naming = recorder.getTakeNaming (first);
    ASSERT_TRUE (naming.has_value());

    recorder.release (second, AudioRecorder::Holder::save);
    EXPECT_FALSE (recorder.getTakeFile (second).exists());
    EXPECT_FALSE (recorder.getTakeNaming (second).has_value());
    // One of the two save holds remains, so the file stays.
    recorder.release (first, AudioRecorder::Holder::save);
    EXPECT_TRUE (recorder.getTakeFile (first).existsAsFile()) << "one save still holds it";
    // After the second save's release nothing holds the take, because the job hold was dropped, so
    // the file goes.
    recorder.release (first, AudioRecorder::Holder::save);
    EXPECT_FALSE (recorder.getTakeFile (first).exists()) << "the dropped job hold kept it";

    // The saves' places are few: a save beyond them is refused, and one freed is taken again.
    for (size_t i = 0; i < AudioRecorder::maxSaveHolds; ++i)
        ASSERT_TRUE (recorder.hold (third, AudioRecorder::Holder::save)) << i;

    // Every save place is taken, so one more save hold is refused.
    EXPECT_FALSE (recorder.hold (third, AudioRecorder::Holder::save));
    // Dropping a save hold frees one place, which the next save takes again.
    recorder.dropHold (third, AudioRecorder::Holder::save);
    EXPECT_TRUE (recorder.hold (third, AudioRecorder::Holder::save));
}

TEST (AudioRecorder, oneChannelTake)
{
    AudioRecorder recorder;
    // A one-channel rig, with a take started for one channel below.
    RecorderRig rig (recorder, 1);

    const auto generation = rig.start (4800, 0, 1);
    rig.feed (4800, 128);
    const auto take = rig.finish (generation);

    ASSERT_TRUE (take.has_value());
    ASSERT_EQ (take->getNumChannels(), 1);
    ASSERT_EQ (take->getNumSamples(), 4800);
    expectInput (*take, 0, 4800, 0);
}

// A take that is held when the recorder is destroyed is completed to its full length with silence.
// One that is not held is cut to the 1000 frames it received.
TEST (AudioRecorder, destructionCompletesARunningTakeThatIsHeldAndCutsOneThatIsNot)
{
    for (const bool held : { true, false })
    {
        // Taken from the recorder before it goes out of scope, so the file can be read after
        // destruction.
        juce::File file;

        {
            AudioRecorder recorder;
            RecorderRig rig (recorder);
            const auto generation = rig.start (oneBar);
            file = recorder.getTakeFile (generation);

            if (held)
                recorder.hold (generation);

            rig.feed (1000, 512);
        }

        const auto take = readWav (file);
        ASSERT_TRUE (take.has_value());
        // Both takes hold the same 1000 input frames; only the padding differs.
        EXPECT_EQ (take->getNumSamples(), held ? oneBar : 1000) << "held " << held;
        expectInput (*take, 0, 1000, 0);
        expectSilence (*take, 1000, take->getNumSamples());
    }
}

//==============================================================================
class Crossfade : public ::testing::Test
{
protected:
    // With the 2400-frame fade used below, the fade covers take positions 7200 to 9599.
    static constexpr juce::int64 length = 9600;

    // The ring wraps around: the pre-roll is read across its end.
    void SetUp() override { rig.feedRingOnly (24000 + 1000); }

    /** Expected fade sample: pre-roll weight t/L, live weight (L - t)/L. */
    static double blend (double live, double preRoll, int t, int fadeLength)
    {
        // At t = 0 the sample is all live input; the pre-roll weight rises by 1/L per sample. With
        // L = 2400 and t = 1200 each source weighs one half.
        return preRoll * t / fadeLength + live * (fadeLength - t) / fadeLength;
    }

    // Fade sample t blends take position fadeStart + t with input index takeStart - fadeLength +
    // t. The take's end thus runs into the input just before its start, and the loop point is
    // seamless.
    void expectFadedEnd (const juce::AudioBuffer<float>& take, juce::int64 takeStart, juce::int64 liveSamples, int fadeLength)
    {
        const auto fadeStart = static_cast<int> (length) - fadeLength;

        for (int c = 0; c < 2; ++c)
        {
            for (int t = 0; t < fadeLength; ++t)
            {
                const auto position = fadeStart + t;
                // Past liveSamples the take was padded, so the live part is zero and only the
                // pre-roll weight counts.
                const double live = position < liveSamples ? inputAt (takeStart + position, c) : 0.0;
                const double preRoll = inputAt (takeStart - fadeLength + t, c);
                // A tolerance, not equality, because the blend is computed in double here and in
                // float by the recorder.
                ASSERT_NEAR (take.getSample (c, position), blend (live, preRoll, t, fadeLength), 1.0e-6)
                    << "channel " << c << " fade position " << t;
            }
        }
    }

    AudioRecorder recorder;
    RecorderRig rig { recorder };
};

TEST_F (Crossfade, lastSamplesBlendIntoTheInputBeforeTheTake)
{
    // The fade for 0.05 seconds at the rig's rate is asserted to be 2400 frames.
    const int fadeLength = TakeMaths::crossfadeLengthInSamples (0.05, RecorderRig::sampleRate);
    ASSERT_EQ (fadeLength, 2400);

    // Read before the start, so it is the input index of the take's first frame; the pre-roll is
    // the input before it.
    const auto takeStart = rig.position;
    const auto generation = rig.start (length, fadeLength);
    // Blocks of 333 frames, so the fade does not start on a block boundary.
    rig.feed (length, 333);
    const auto take = rig.finish (generation);

    ASSERT_TRUE (take.has_value());
    ASSERT_EQ (take->getNumSamples(), length);
    // Everything before the fade is plain input.
    expectInput (*take, 0, static_cast<int> (length) - fadeLength, takeStart);
    expectFadedEnd (*take, takeStart, length, fadeLength);
}

TEST_F (Crossfade, paddedTakeStillFadesIntoThePreRoll)
{
    const int fadeLength = 2400;
    const auto takeStart = rig.position;
    const auto generation = rig.start (length, fadeLength);
    // 8600 live frames end 1400 frames into the fade, so the last 1000 fade frames hold pre-roll
    // alone, weighted t/L.
    const juce::int64 live = length - 1000; // stops inside the fade
    rig.feed (live, 256);
    const auto take = rig.finish (generation);

    ASSERT_TRUE (take.has_value());
    ASSERT_EQ (take->getNumSamples(), length);
    expectFadedEnd (*take, takeStart, live, fadeLength);
}

TEST_F (Crossfade, aTakeStoppedByANewRateStillFadesIntoItsOwnPreRoll)
{
    // The new rate brings new pre-rolls; the writer, held until then, completes the stopped take
    // from its own.
    test::WriterGate gate;
    // The gate holds the writer back, so the stopped take is still unfinished when the recorder is
    // prepared again.
    recorder.setObserver (&gate);
    const int fadeLength = 2400;
    const auto takeStart = rig.position;
    const auto generation = rig.start (length, fadeLength);
    const juce::int64 live = length - 1000; // stops inside the fade
    rig.feed (live, 256);
    // Four times the rate brings new pre-rolls, which must not be blended into the take started
    // before.
    recorder.prepare (RecorderRig::sampleRate * 4, 2, 512);
    gate.release();
    const auto take = rig.finish (generation);
    // The writer did not go on by itself before the gate was released, so the completion did
    // happen after the new prepare.
    EXPECT_FALSE (gate.wentOnItsOwn());

    ASSERT_TRUE (take.has_value());
    ASSERT_EQ (take->getNumSamples(), length);
    expectFadedEnd (*take, takeStart, live, fadeLength);
}

TEST_F (Crossfade, offEndsOnTheInput)
{
    const auto takeStart = rig.position;
    // The crossfade length for 0.0 seconds means no fade.
    const auto generation = rig.start (length, TakeMaths::crossfadeLengthInSamples (0.0, RecorderRig::sampleRate));
    rig.feed (length, 512);
    const auto take = rig.finish (generation);

    ASSERT_TRUE (take.has_value());
    // The last frame is the live input, unblended, on both channels.
    EXPECT_EQ (take->getSample (0, static_cast<int> (length) - 1), inputAt (takeStart + length - 1, 0));
    EXPECT_EQ (take->getSample (1, static_cast<int> (length) - 1), inputAt (takeStart + length - 1, 1));
}

TEST_F (Crossfade, monoLoopEntersBothChannelsAfterTheFade)
{
    const int fadeLength = 2400;
    // One channel of constant 0.25, passed to feed as the loop.
    juce::AudioBuffer<float> loop (1, 512);
    loop.clear();
    for (int i = 0; i < loop.getNumSamples(); ++i)
        loop.setSample (0, i, 0.25f);

    const auto takeStart = rig.position;
    const auto generation = rig.start (length, fadeLength);
    rig.feed (length, 512, &loop);
    const auto take = rig.finish (generation);
    ASSERT_TRUE (take.has_value());

    // 0.70710677 is 1/√2 as a float: the mono loop enters each stereo channel at that gain.
    const double loopPart = 0.25 * 0.70710677;

    for (int c = 0; c < 2; ++c)
    {
        // Position 100 is well before the fade, so it holds input plus the loop.
        EXPECT_NEAR (take->getSample (c, 100), inputAt (takeStart + 100, c) + loopPart, 1.0e-6);

        // The loop is not faded: the last sample carries all of it on top of the blend.
        const int t = fadeLength - 1;
        const auto last = static_cast<int> (length) - 1;
        EXPECT_NEAR (take->getSample (c, last),
                     blend (inputAt (takeStart + last, c), inputAt (takeStart - fadeLength + t, c), t, fadeLength) + loopPart,
                     1.0e-6);
    }
}

//==============================================================================
struct DetectionCase
{
    const char* name;
    double threshold;
    float level;            // constant level after the silent lead-in
    int silentLeadIn;
    bool found;
    juce::int64 skipped;    // samples before the signal, when found

    friend std::ostream& operator<< (std::ostream& out, const DetectionCase& c) { return out << c.name; }
};

class SilenceDetection : public ::testing::TestWithParam<DetectionCase>
{
};

// Each 64-frame block is scanned, then written, for 4800 frames in all. A level equal to the
// threshold must not count as found, only one above it.
TEST_P (SilenceDetection, findsTheFirstSampleAboveTheThreshold)
{
    const auto& c = GetParam();
    AudioRecorder recorder;
    recorder.setSilenceThreshold (c.threshold);
    RecorderRig rig (recorder, 1);
    rig.start (4800, 0, 1);

    juce::AudioBuffer<float> block (1, 64);

    for (int done = 0; done < 4800; done += 64)
    {
        for (int i = 0; i < 64; ++i)
            block.setSample (0, i, done + i < c.silentLeadIn ? 0.0f : c.level);

        // Scanning comes before the write, as the skipped count refers to where the signal first
        // appeared.
        recorder.scanForSignal (block.getArrayOfReadPointers(), 1, 0, 64);
        recorder.write (block, nullptr, 0, 64);
    }

    EXPECT_EQ (recorder.isWaitingForSignal(), ! c.found);
    // When nothing was found, every one of the 4800 frames counts as skipped.
    EXPECT_EQ (recorder.getSamplesSkipped(), c.found ? c.skipped : 4800);
}

// With 0.5 after 1000 silent samples and a threshold of 0.25, the window's RMS passes 0.25 once
// it holds more than 50 of them: at the 51st, index 1050.
INSTANTIATE_TEST_SUITE_P (Levels, SilenceDetection,
                          ::testing::Values (DetectionCase { "silentThroughout", 0.01, 0.0f, 0, false, 0 },
                                             DetectionCase { "exactlyAtThreshold", 0.5, 0.5f, 0, false, 0 },
                                             DetectionCase { "justAboveThreshold", 0.5, 0.5f + 1.0e-6f, 0, true, 200 },
                                             DetectionCase { "afterSilence", 0.25, 0.5f, 1000, true, 1050 }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (AudioRecorder, newTakeWaitsForSignalAgain)
{
    AudioRecorder recorder;
    RecorderRig rig (recorder);
    rig.start (4800);

    // Only channel 0 is loud, which is enough to end the wait.
    juce::AudioBuffer<float> loud (2, 512);
    loud.clear();
    for (int i = 0; i < 512; ++i)
        loud.setSample (0, i, 1.0f);

    recorder.scanForSignal (loud.getArrayOfReadPointers(), 2, 0, 512);
    ASSERT_FALSE (recorder.isWaitingForSignal());

    // A new take waits for signal again and starts its skipped count at 0.
    rig.start (4800);
    EXPECT_TRUE (recorder.isWaitingForSignal());
    EXPECT_EQ (recorder.getSamplesSkipped(), 0);
}

//==============================================================================
struct UnopenableCase
{
    const char* name;
    // When true, the take file is placed under a plain file, so its folder cannot be made.
    bool fileUnderAPlainFile;
    // Bit depth passed to start; 20 is the unsupported case below.
    int bits;

    friend std::ostream& operator<< (std::ostream& out, const UnopenableCase& c) { return out << c.name; }
};

class UnopenableTake : public ::testing::TestWithParam<UnopenableCase>
{
};

TEST_P (UnopenableTake, isReportedAsFailedNotSavable)
{
    const auto& c = GetParam();
    tessaroon::test::CapturingLogger logger;
    AudioRecorder recorder;
    RecorderRig rig (recorder);

    if (c.fileUnderAPlainFile)
    {
        const auto plain = rig.file.getSiblingFile ("plain.txt");
        // A text file where the take's folder should be, so creating the take file fails.
        ASSERT_TRUE (plain.replaceWithText ("not a folder"));
        recorder.setFile (plain.getChildFile ("recording.wav"));
    }

    const auto generation = rig.start (4800, 0, 2, c.bits);
    ASSERT_GT (generation, 0);
    rig.feed (1000, 512);
    // Stopped early, so the outcome comes from the failed open, not from a full take.
    recorder.stop (generation);

    // A take whose file could not be opened fails and is not held, so no save can pick it up.
    EXPECT_EQ (recorder.waitUntilClosed (generation, 10000), Outcome::failed);
    EXPECT_FALSE (recorder.holdsTake (generation));
    EXPECT_EQ (recorder.getState(), AudioRecorder::State::idle);
    // The failure is logged, as the capturing logger shows.
    EXPECT_FALSE (logger.messages.isEmpty());

    // The next take with a good file and depth records normally.
    recorder.setFile (rig.file);
    const auto next = rig.start (4800);
    rig.feed (4800, 512);
    EXPECT_EQ (recorder.waitUntilClosed (next, 10000), Outcome::complete);
}

INSTANTIATE_TEST_SUITE_P (Causes, UnopenableTake,
                          ::testing::Values (UnopenableCase { "fileUnderAPlainFile", true, 32 },
                                             UnopenableCase { "unsupportedBitDepth", false, 20 }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (AudioRecorder, overrunsWriteSilenceAndKeepTheLength)
{
    AudioRecorder recorder;
    // A FIFO of 48 frames for 0.001 seconds, at the rig's rate.
    RecorderRig rig (recorder, 2, 512, 0.001); // a FIFO of 48 frames: every 500-frame block overruns

    const auto generation = rig.start (oneBar);
    rig.feed (oneBar, 500);
    EXPECT_GT (recorder.getOverrunCount(), 0);

    EXPECT_EQ (recorder.waitUntilClosed (generation, 10000), Outcome::complete);
    const auto take = readWav (recorder.getFile());
    ASSERT_TRUE (take.has_value());
    ASSERT_EQ (take->getNumSamples(), oneBar);

    int kept = 0;

    for (int i = 0; i < take->getNumSamples(); ++i)
    {
        const auto sample = take->getSample (0, i);
        // Each frame is either exact input at its own index or silence, so an overrun loses frames
        // without shifting the rest.
        ASSERT_TRUE (sample == 0.0f || sample == inputAt (i, 0)) << "sample " << i << " moved or damaged";
        // Only channel 0 is counted.
        kept += sample != 0.0f ? 1 : 0;
    }

    EXPECT_GT (kept, 0);
    // What the take reports lost is exactly what is silent in its file.
    const auto lost = recorder.getLostAudio (generation);
    // Frames lost plus frames kept make up the whole bar, and the seconds are those frames divided
    // by the rate.
    EXPECT_EQ (lost.frames, oneBar - kept);
    EXPECT_DOUBLE_EQ (lost.seconds, static_cast<double> (oneBar - kept) / RecorderRig::sampleRate);

    // The next take, with a FIFO of four seconds, loses nothing; once the first take's file is
    // removed, what it lost is forgotten with it.
    recorder.prepare (RecorderRig::sampleRate, 2, 512, 4.0);
    const auto next = rig.start (4800);
    rig.feed (4800, 500);
    EXPECT_EQ (recorder.waitUntilClosed (next, 10000), Outcome::complete);
    EXPECT_EQ (recorder.getLostAudio (next).frames, 0);
    // The first take was not held, so starting the next one removed its file, and its lost-audio
    // record with it.
    EXPECT_FALSE (recorder.getTakeFile (generation).exists());
    EXPECT_EQ (recorder.getLostAudio (generation).frames, 0);
}

TEST (AudioRecorder, takeBegunWhileThePreviousClosesStartsAtItsSample)
{
    CollectingObserver observer;
    AudioRecorder recorder;
    recorder.setObserver (&observer);
    RecorderRig rig (recorder);

    const auto first = rig.start (oneBar);
    rig.feed (oneBar / 2, 512);
    // Held after half a bar, so the first take's file is kept while the second records.
    recorder.hold (first);

    // No stop in between: beginning the next take ends the first one, completed with silence.
    const auto second = rig.start (4800);
    // Read after the start and before feeding, so it is the input index of the second take's first
    // frame.
    const auto secondStart = rig.position;
    rig.feed (4800, 512);

    EXPECT_EQ (recorder.waitUntilClosed (first, 10000), Outcome::complete);
    EXPECT_EQ (recorder.waitUntilClosed (second, 10000), Outcome::complete);

    const auto seen = observer.get();
    // The first take still reports a full bar, with silence from the half bar where its input
    // ended.
    EXPECT_EQ (seen.at (first).frames, oneBar);
    EXPECT_EQ (seen.at (first).firstSilent, oneBar / 2);
    EXPECT_EQ (seen.at (second).frames, 4800);
    // No silence in the second take, so it began exactly where its start was called.
    EXPECT_EQ (seen.at (second).silentFrames, 0);

    const auto take = readWav (recorder.getFile());
    ASSERT_TRUE (take.has_value());
    ASSERT_EQ (take->getNumSamples(), 4800);
    expectInput (*take, 0, 4800, secondStart);
}

// One thread records takes back to back as the audio thread does; another keeps stopping every
// odd take it finds, as late StopRecorder jobs would. Only the odd takes may be cut short.
TEST (AudioRecorder, stopActsOnlyOnItsOwnTake)
{
    CollectingObserver observer;
    AudioRecorder recorder;
    recorder.setObserver (&observer);
    RecorderRig rig (recorder);

    // Even generations must come through whole, so there must be enough takes for a stop to hit
    // the wrong one if it could.
    constexpr int numTakes = 40;
    constexpr juce::int64 length = 4800;
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    const auto beforeDeadline = [&] { return juce::Time::getMillisecondCounter() < deadline; };
    // Lets the stopping thread end once the recording thread is done.
    std::atomic<bool> audioDone { false };
    std::atomic<int> startsRefused { 0 };

    std::thread audio ([&] {
        // Constant 0.25 input, so any zero frame in a take can only be padding after a stop.
        juce::AudioBuffer<float> block (2, 256);
        block.clear();
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                block.setSample (c, i, 0.25f);

        for (int t = 0; t < numTakes && beforeDeadline(); ++t)
        {
            // This thread runs far faster than real time; a refused start means the writer is a
            // whole take behind, so it tries again.
            while (rig.start (length) == 0 && beforeDeadline())
                startsRefused.fetch_add (1);

            for (juce::int64 done = 0; done < length;)
            {
                // Zero accepted means the take is full or was stopped, so the loop moves on to the
                // next take.
                const int taken = recorder.write (block, nullptr, 0, 256);
                if (taken == 0)
                    break;
                done += taken;
            }
        }

        audioDone = true;
    });

    std::thread job ([&] {
        // Reads the current generation and stops it only when odd. A stop arriving after that take
        // ended must not reach the even take that followed.
        while (! audioDone && beforeDeadline())
        {
            const auto generation = recorder.getGeneration();
            if (generation % 2 == 1)
                recorder.stop (generation);
            std::this_thread::yield();
        }
    });

    audio.join();
    job.join();
    ASSERT_TRUE (beforeDeadline()) << "the threads did not finish in time";

    const auto last = recorder.getGeneration();
    ASSERT_GE (last, numTakes);
    // The last take may still be open when the threads end, so it is stopped to close it.
    recorder.stop (last);
    ASSERT_NE (recorder.waitUntilClosed (last, 10000), Outcome::pending);

    const auto seen = observer.get();

    // Generations are numbered from 1 in sequence, so every one up to last must have been
    // reported.
    for (AudioRecorder::Generation g = 1; g <= last; ++g)
    {
        ASSERT_TRUE (seen.count (g) == 1) << "take " << g;
        // A stopped take is padded to its full length too, so every take reports 4800 frames.
        EXPECT_EQ (seen.at (g).frames, length) << "take " << g;

        // The last take is left out because it was stopped on purpose to close it.
        if (g % 2 == 0 && g != last)
        {
            EXPECT_EQ (seen.at (g).silentFrames, 0) << "take " << g << " was cut by a stop meant for another";
        }
    }
}

TEST (AudioRecorder, lateStopOfAnEarlierTakeIsIgnored)
{
    AudioRecorder recorder;
    RecorderRig rig (recorder);

    const auto first = rig.start (4800);
    rig.feed (4800, 512);
    const auto second = rig.start (4800);
    // The second take has 100 of its 4800 frames when the late stop for the first arrives.
    rig.feed (100, 100);

    // The stop names a closed generation, so it returns false and leaves the running take alone.
    EXPECT_FALSE (recorder.stop (first));
    EXPECT_NE (recorder.waitUntilClosed (first, 10000), Outcome::pending);
    EXPECT_TRUE (recorder.isWriting());
    EXPECT_EQ (recorder.getGeneration(), second);
    // The second take accepts the remaining 4700 frames and completes normally.
    EXPECT_EQ (rig.feed (4700, 512), 4700);
    EXPECT_EQ (recorder.waitUntilClosed (second, 10000), Outcome::complete);
}

TEST (AudioRecorder, refusesTakesItCannotRecord)
{
    AudioRecorder unprepared;
    juce::AudioBuffer<float> ring (2, 100);
    AudioRecorder::TakeSettings settings;
    settings.lengthInSamples = 100;
    // A recorder never prepared refuses a take and returns generation 0.
    EXPECT_EQ (unprepared.startTake (settings, ring, 0), 0);

    AudioRecorder recorder;
    RecorderRig rig (recorder);
    // A take of zero length is refused.
    EXPECT_EQ (rig.start (0), 0);
    // A take of zero channels is refused, and the recorder stays idle after all three refusals.
    EXPECT_EQ (rig.start (4800, 0, 0), 0);
    EXPECT_EQ (recorder.getState(), AudioRecorder::State::idle);
}

TEST (AudioRecorder, detachedObserverHearsNothingMore)
{
    CollectingObserver observer;
    AudioRecorder recorder;
    recorder.setObserver (&observer);
    RecorderRig rig (recorder);

    const auto generation = rig.start (oneBar);
    rig.feed (oneBar / 2, 512);
    // Detached halfway; the observer's tally must stop where it was.
    recorder.setObserver (nullptr);
    // Indexing the returned copy adds nothing to the observer's own map.
    const auto framesSeen = observer.get()[generation].frames;

    rig.feed (oneBar / 2, 512);
    ASSERT_EQ (recorder.waitUntilClosed (generation, 10000), Outcome::complete);
    EXPECT_EQ (observer.get()[generation].frames, framesSeen);
}

TEST (AudioRecorder, theWriterThreadStartsWithTheFirstPrepareAndEndsWithTheRecorder)
{
    {
        AudioRecorder recorder;
        // No writer thread exists before the first prepare.
        EXPECT_EQ (writerThreads(), 0) << "a recorder never prepared (a plug-in only scanned) starts none";

        recorder.prepare (48000.0, 2, 512);
        EXPECT_EQ (writerThreads(), 1);
        // Preparing again at another rate reuses the one writer thread.
        recorder.prepare (44100.0, 2, 512);
        EXPECT_EQ (writerThreads(), 1) << "one writer, whatever the preparing";
    }
    // The recorder's destructor ends its writer thread; the wait covers the moment the exited
    // thread is still listed.
    EXPECT_TRUE (writerThreadsGone());
}

} // namespace tessaroon
