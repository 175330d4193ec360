// Takes of up to 100 000 bars, and bars of up to 192 s (20 bpm in 16/1): a take cut short is
// never completed with hours of silence, and no host call waits for one.

#include "TakeRig.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <chrono>

using namespace tessaroon::test;

namespace tessaroon
{

namespace
{
    bool logged (const CapturingLogger& logger, const juce::String& text)
    {
        for (const auto& message : logger.messages)
            if (message.contains (text))
                return true;

        return false;
    }

    /** Runs f and prints how long it took, for the figures of a run. */
    template <typename Function>
    void timed (const char* what, Function&& f)
    {
        const auto start = std::chrono::steady_clock::now();
        f();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        std::printf ("[ figures  ] %s: %.1f ms\n", what, took.count());
    }
}

TEST (LongTake, aStoppedTakeOfAHundredThousandBarsIsSavedToTheEndOfItsBarInProgress)
{
    struct Case
    {
        const char* what;
        double bpm;
        int numerator, denominator;
        juce::int64 recorded;  ///< samples run before the host stops
        juce::int64 expected;  ///< the saved take's length: to the end of the bar in progress
    };

    // 20 bpm in 16/1: one bar is 64 quarter notes, 192 s.
    for (const auto& c : { Case { "120 bpm 4/4", 120.0, 4, 4, oneBar + oneBar / 2, 2 * oneBar },
                           Case { "20 bpm 16/1", 20.0, 16, 1, 48000, 192 * 48000 } })
    {
        CapturingLogger logger;
        TakeRig rig (4800);
        rig.processor.autoSaveOnStop = true;
        rig.setTakeBars (MyPluginProcessor::maxBarCount);
        rig.driver.head.play (0.0, c.bpm, c.numerator, c.denominator);
        rig.runUntilSample (c.recorded);
        const auto recorded = rig.driver.samplesRun;
        rig.stopHost();
        ASSERT_TRUE (rig.waitForJobs()) << c.what;

        const auto names = rig.savedNames();
        ASSERT_EQ (names.size(), 1) << c.what;
        const auto audio = rig.readSaved (names[0]);
        ASSERT_TRUE (audio.has_value()) << c.what;
        ASSERT_EQ (audio->getNumSamples(), c.expected) << c.what;
        expectInput (*audio, 0, static_cast<int> (recorded), 0);
        expectSilence (*audio, static_cast<int> (recorded), static_cast<int> (c.expected));
        EXPECT_TRUE (logged (logger, "completing it would write more than ten minutes of silence")) << c.what;
    }
}

TEST (LongTake, hostCallsDuringAHundredThousandBarTakeNeverCompleteItWithSilence)
{
    for (const auto& [bpm, numerator, denominator] : { std::tuple { 120.0, 4, 4 }, std::tuple { 20.0, 16, 1 } })
    {
        std::printf ("[ figures  ] %d bars at %g bpm in %d/%d\n", MyPluginProcessor::maxBarCount, bpm, numerator, denominator);
        auto rig = std::make_unique<TakeRig> (4800);
        auto& p = rig->processor;
        rig->setTakeBars (MyPluginProcessor::maxBarCount);
        rig->driver.head.play (0.0, bpm, numerator, denominator);
        rig->runUntilSample (oneBar / 2);
        auto& recorder = p.takeCycle.getRecorder (p.currentRecorder);
        const auto take = recorder.getGeneration();
        const auto recorded = rig->driver.samplesRun;

        // A new sample rate ends the running take: it is completed to the end of its bar at most.
        timed ("prepareToPlay", [&] { p.prepareToPlay (44100.0, 2048); });
        timed ("releaseResources", [&] { p.releaseResources(); });
        ASSERT_NE (recorder.waitUntilClosed (take, 60000), AudioRecorder::Outcome::pending);
        const auto barLength = static_cast<juce::int64> (std::ceil (numerator * 4.0 / denominator * 60.0 / bpm * TakeRig::rate));
        EXPECT_LE (recorder.getTakeFile (take).getSize(), barLength * 2 * 4 + 1024);

        // Destruction in the middle of the next take: nobody keeps it, so nothing is added to it.
        rig->driver.head.play (0.0, bpm, numerator, denominator);
        rig->runUntilSample (recorded + oneBar);
        const auto running = p.takeCycle.getRecorder (p.currentRecorder).getTakeFile (
            p.takeCycle.getRecorder (p.currentRecorder).getGeneration());
        timed ("destruction", [&] { rig.reset(); });
        EXPECT_FALSE (running.exists()) << "the working folder is gone with the processor";
    }
}

} // namespace tessaroon
