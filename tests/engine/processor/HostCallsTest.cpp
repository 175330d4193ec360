// The host's calls never wait for the disk: prepareToPlay and releaseResources return while a
// writer is held back, and the take it was writing is still saved whole.

#include "TakeRig.h"
#include "WriterGate.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

using namespace tessaroon::test;

namespace tessaroon
{

TEST (HostCalls, prepareAndReleaseReturnWhileATakeIsStillBeingWrittenAndTheTakeIsSavedWhole)
{
    WriterGate gate;
    TakeRig rig;
    auto& p = rig.processor;
    saveTakesWithFirstWriterHeld (rig, gate);
    rig.play();

    // Take 1, on recorder 0, ends with most of its frames still waiting for the held writer.
    ASSERT_TRUE (rig.runToBoundary (2));
    ASSERT_GT (p.takeCycle.getRecorder (0).getQueuedFrames(), 0);

    // The host changes the rate: the new rate's FIFO must not wait for the old one to drain.
    p.releaseResources();
    p.prepareToPlay (96000.0, 512);
    p.releaseResources();
    p.prepareToPlay (TakeRig::rate, 480);
    EXPECT_FALSE (gate.wentOnItsOwn()) << "a host call waited for the writer";

    gate.release();
    ASSERT_TRUE (rig.waitForJobs());
    expectOneBarTakesSaved (rig.outputFolder, 1);
}

} // namespace tessaroon
