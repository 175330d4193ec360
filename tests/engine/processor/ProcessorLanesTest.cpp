// Takes are closed and saved on a lane of their own: a load that runs for minutes never holds
// them up, and deleting the plug-in during one stops the load and still saves every take that
// ended.

#include "StallingAudioFormat.h"
#include "TakeRig.h"

#include <engine/processor/PlayerJobs.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <memory>

using namespace tessaroon::test;

namespace tessaroon
{

namespace
{
    constexpr int waitMs = 30000;

    /** Auto-saves every take and starts loading a file that takes minutes to decode; returns once
        the decoding is under way. The blocks do not wait for the jobs, as a host's never do. */
    void startLongLoad (TakeRig& rig, StallTrace& trace)
    {
        auto& p = rig.processor;
        rig.set (MyPluginProcessor::autoSaveOnEndIndex, true);
        rig.driver.keepUpWithJobs = false;
        // The click's sample decodes through the same formats on the player lane: the list of
        // formats is changed only once nothing reads it.
        ASSERT_TRUE (rig.waitForJobs());
        p.formatManager.registerFormat (new StallingAudioFormat (trace), false);
        const auto file = StallingAudioFormat::writeFile (rig.outputFolder.getSiblingFile ("long.stall"));
        ASSERT_TRUE (p.queueJob (new LoadFile (p.playerJobHost(), file, 0, -1.0)));
        ASSERT_TRUE (trace.firstRead.wait (waitMs));
    }
}

TEST (JobLanes, takesAreSavedWhileALongLoadRuns)
{
    StallTrace trace;
    TakeRig rig;
    ASSERT_NO_FATAL_FAILURE (startLongLoad (rig, trace));

    rig.play();
    ASSERT_TRUE (rig.runToBoundary (4)); // three takes have ended

    // Saves run in order: the name after the third is announced once all three are written.
    const auto fourth = rig.outputFolder.getChildFile ("loop003(1)-120.wav");
    ASSERT_TRUE (pumpUntil ([&] { return rig.processor.getPendingOutputFile() == fourth; }, waitMs))
        << "the saves waited behind the load";
    EXPECT_FALSE (trace.closed) << "the load is still running";
    expectOneBarTakesSaved (rig.outputFolder, 3);
}

TEST (Teardown, aDeletionDuringALongLoadStopsItAndSavesEveryTakeThatEnded)
{
    // The saves keep up with the takes, or a slow disk holds them until the deletion has stopped
    // the load: either way every take that ended is saved before the working folder goes.
    for (const bool savesHeld : { false, true })
    {
        StallTrace trace;
        auto rig = std::make_unique<TakeRig>();
        ASSERT_NO_FATAL_FAILURE (startLongLoad (*rig, trace));

        if (savesHeld)
            rig->processor.takeLane.addJob ([&trace] { trace.readerClosed.wait (waitMs); });

        rig->play();
        ASSERT_TRUE (rig->runToBoundary (4));
        const auto output = rig->outputFolder;
        const auto workingFolder = rig->processor.workingFolder;
        rig.reset();

        EXPECT_TRUE (trace.closed) << savesHeld;
        EXPECT_FALSE (trace.readToEnd) << savesHeld << ": the deletion waited for the load to end";
        expectOneBarTakesSaved (output, 3);
        EXPECT_FALSE (workingFolder.exists()) << savesHeld;
    }
}

} // namespace tessaroon
