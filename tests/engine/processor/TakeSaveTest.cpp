// The Save buttons beside the take views save the take that was shown when they were pressed,
// whole, under the name of its own bar count and tempo, whatever changed or was recorded before
// the save could run.

#include "LoopFixtures.h"
#include "TakeRig.h"
#include "WriterGate.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <functional>

using namespace tessaroon::test;

namespace tessaroon
{

using P = MyPluginProcessor;

namespace
{
    constexpr int saveBlock = 960;

    /** What a case holds back: the take lane (a slow save before it) and recorder 0's writer (a
        slow disk). They outlive the rig, whose threads wait on them. */
    struct HeldBack
    {
        juce::WaitableEvent lane;
        WriterGate writer;
    };

    struct TakeSaveCase
    {
        const char* what;
        int takeBars;
        juce::int64 pressAt;   ///< the run goes on to this sample before the press
        bool stopFirst;        ///< the host stops there
        int button;            ///< rec1Save or rec2Save
        std::function<void (TakeRig&, HeldBack&)> setUp;       ///< before the run
        std::function<void (TakeRig&, HeldBack&)> beforePress;
        std::function<void (TakeRig&, HeldBack&)> afterPress;
        const char* name;      ///< the one file saved
        juce::int64 length;
        juce::int64 firstInput;  ///< -1: silence
        juce::int64 recorded;    ///< input samples before the silence that completes the take
    };

    void nothing (TakeRig&, HeldBack&) {}

    void expectSavedOnly (const TakeRig& rig, const TakeSaveCase& c)
    {
        ASSERT_EQ (rig.savedNames().joinIntoString (", "), juce::String (c.name)) << c.what;
        const auto audio = rig.readSaved (c.name);
        ASSERT_TRUE (audio.has_value()) << c.what;
        ASSERT_EQ (audio->getNumSamples(), c.length) << c.what;

        if (c.firstInput >= 0)
            expectInput (*audio, 0, static_cast<int> (c.recorded), c.firstInput);

        expectSilence (*audio, static_cast<int> (c.recorded), static_cast<int> (c.length));
    }

    void holdTheTakeLane (TakeRig& rig, HeldBack& held)
    {
        rig.driver.keepUpWithJobs = false;
        rig.processor.takeLane.addJob ([&held] { held.lane.wait (30000); });
    }
}

TEST (TakeSave, theSaveButtonsSaveTheTakeShownAtThePressWholeUnderItsOwnName)
{
    const TakeSaveCase cases[] {
        { "the take length changed before the current take's Save", 2, 9 * oneBar / 2, true, P::rec1SaveIndex, nothing,
          [] (TakeRig& rig, HeldBack&) { rig.set (P::recBarsIndex, 1); }, nothing,
          "loop(2)-120.wav", 2 * oneBar, 4 * oneBar, oneBar / 2 },
        { "the tempo changed before the previous take's Save", 1, 5 * oneBar / 2, true, P::rec2SaveIndex, nothing,
          [] (TakeRig& rig, HeldBack&) { rig.set (P::bpmIndex, 240.0); }, nothing,
          "loop(1)-120.wav", oneBar, oneBar, oneBar },
        { "the previous take's Save behind a busy take lane, past two boundaries", 1, 3 * oneBar / 2, false, P::rec2SaveIndex,
          nothing, holdTheTakeLane,
          [] (TakeRig& rig, HeldBack& held)
          {
              rig.runUntilSample (7 * oneBar / 2);
              held.lane.signal();
          },
          "loop(1)-120.wav", oneBar, 0, oneBar },
        { "a take still being written when its Save runs", 1, oneBar / 2, true, P::rec1SaveIndex,
          [] (TakeRig& rig, HeldBack& held)
          {
              // Silent, so that no job closes it first: nobody keeps it but the Save.
              rig.driver.keepUpWithWriters = false;
              rig.driver.keepUpWithJobs = false;
              rig.driver.signal = [] (juce::int64, int) { return 0.0f; };
              rig.processor.takeCycle.getRecorder (0).setObserver (&held.writer);
          },
          nothing,
          [] (TakeRig& rig, HeldBack& held)
          {
              auto& p = rig.processor;
              EXPECT_TRUE (pumpUntil ([&] { return ! p.rec1Save || p.takeLane.getNamesOfAllJobs (true).contains ("SaveBuffer1"); },
                                      10000));
              held.writer.release();
          },
          "loop(1)-120.wav", oneBar / 2, -1, 0 },
    };

    for (const auto& c : cases)
    {
        HeldBack held;
        TakeRig rig (saveBlock);
        auto& p = rig.processor;
        rig.setTakeBars (c.takeBars);
        c.setUp (rig, held);
        rig.play();
        rig.runUntilSample (c.pressAt);

        if (c.stopFirst)
            rig.stopHost();

        // Anything a stop or a boundary left for the take lane comes first, as a person is slower.
        if (rig.driver.keepUpWithJobs)
        {
            ASSERT_TRUE (rig.waitForJobs()) << c.what;
        }

        c.beforePress (rig, held);
        rig.set (c.button, true);
        c.afterPress (rig, held);
        ASSERT_TRUE (rig.waitForJobs()) << c.what;
        expectSavedOnly (rig, c);
        EXPECT_FALSE (c.button == P::rec1SaveIndex ? p.rec1Save : p.rec2Save) << c.what << ": the button goes back";
    }
}

} // namespace tessaroon
