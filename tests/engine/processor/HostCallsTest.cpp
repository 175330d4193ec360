// The host's calls never wait for the disk: prepareToPlay and releaseResources return while a
// writer is held back, and the take it was writing is still saved whole.

#include "TakeRig.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

using namespace tessaroon::test;

namespace tessaroon
{

namespace
{
    /** Holds a recorder's writer back, as a stalling disk does: the writer waits in the call that
        shows it its frames until released, or on its own after holdMs (a watchdog, far longer than
        a host call may take). */
    class WriterGate : public AudioRecorder::Observer
    {
    public:
        static constexpr int holdMs = 8000;

        void takeOpened (const AudioRecorder&, const AudioRecorder::OpenedTake&) override {}

        void framesWritten (const AudioRecorder&, AudioRecorder::Generation, juce::int64, const juce::AudioBuffer<float>&, int) override
        {
            if (! released.wait (holdMs))
            {
                letGoOnItsOwn = true;
                released.signal();
            }
        }

        juce::WaitableEvent released { true };
        /** Written by the writer, read by the test. */
        std::atomic<bool> letGoOnItsOwn { false };
    };
}

TEST (HostCalls, prepareAndReleaseReturnWhileATakeIsStillBeingWrittenAndTheTakeIsSavedWhole)
{
    WriterGate gate;
    TakeRig rig;
    auto& p = rig.processor;
    p.autoSaveOnEnd = true;
    rig.driver.keepUpWithWriters = false;
    rig.driver.keepUpWithJobs = false;
    p.takeCycle.getRecorder (0).setObserver (&gate);
    rig.play();

    // Take 1, on recorder 0, ends with most of its frames still waiting for the held writer.
    ASSERT_TRUE (rig.runToBoundary (2));
    ASSERT_GT (p.takeCycle.getRecorder (0).getQueuedFrames(), 0);

    // The host changes the rate: the new rate's FIFO must not wait for the old one to drain.
    p.releaseResources();
    p.prepareToPlay (96000.0, 512);
    p.releaseResources();
    p.prepareToPlay (TakeRig::rate, 480);
    EXPECT_FALSE (gate.letGoOnItsOwn) << "a host call waited for the writer";

    gate.released.signal();
    ASSERT_TRUE (rig.waitForJobs());
    expectOneBarTakesSaved (rig.outputFolder, 1);
}

} // namespace tessaroon
