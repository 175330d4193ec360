// The momentary switch: triggered from the UI it falls back by itself; set by the host it stays.

#include "FixtureProcessor.h"
#include "TestSupport.h"

#include <MidiControl.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

using namespace PluginParameters;
using namespace tessaroon::test;

namespace
{
    // Each test gets a fresh processor and host recorder; trigger refers to the fixture's switch
    // parameter.
    struct SwitchFixture : ::testing::Test
    {
        FixtureProcessor processor;
        HostRecorder host { processor };
        Param& trigger = *processor.getParam (FixtureProcessor::triggerIndex);

        // Reads the switch through its var form, which converts to true while it is on.
        bool isOn() { return static_cast<bool> (trigger.getValueAsVar()); }

        std::vector<float> hostValues() const
        {
            std::vector<float> values;
            for (const auto& e : host.values())
                values.push_back (e.newValue);
            return values;
        }

        // Sets it with ChangeSource::userInterface, the source that makes the switch fall back by
        // itself.
        void triggerFromUi() { trigger.setValueFromVar (false, nullptr, false, ChangeSource::userInterface); }
    };

    /** Notes on which thread the host is told of a switch's fall-back. */
    struct FallBackThread : juce::AudioProcessorListener
    {
        explicit FallBackThread (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
        ~FallBackThread() override { processor.removeListener (this); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float newValue) override
        {
            // Only a report of 0 is the fall-back; the trigger's own report of 1 is ignored.
            if (newValue == 0.0f)
                onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        juce::AudioProcessor& processor;
        std::optional<bool> onMessageThread;
    };
}

TEST_F (SwitchFixture, uiTriggerCallsTheGroupOnceAndFallsBackQuietly)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    triggerFromUi();

    EXPECT_TRUE (isOn());
    // One hook call, carrying the trigger's index and the UI as source.
    EXPECT_EQ (processor.calls, (std::vector<HookCall> { { FixtureProcessor::triggerIndex, ChangeSource::userInterface } }));
    EXPECT_FALSE (trigger.changedForUi);

    ASSERT_TRUE (pumpUntil ([&] { return ! isOn(); }, 2000));
    // The fall-back must not come before about 140 ms have passed since the trigger.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 140.0);

    EXPECT_EQ (processor.calls.size(), 1u) << "the fall-back never reaches the group";
    EXPECT_FALSE (trigger.changedForUi) << "the fall-back does not mark the UI";
    // The host hears 1 at the trigger and 0 at the fall-back.
    EXPECT_EQ (hostValues(), (std::vector<float> { 1.0f, 0.0f }));
    EXPECT_EQ (host.values().front().index, trigger.index);
}

TEST_F (SwitchFixture, aTriggerOnAnyThreadFallsBackOnTheMessageThread)
{
    // A MIDI binding triggers on the audio thread: there the switch is only marked.
    for (const bool otherThread : { false, true })
    {
        FallBackThread fallBack (processor);
        const auto start = juce::Time::getMillisecondCounterHiRes();

        if (otherThread)
            std::thread ([this] { triggerFromUi(); }).join();
        else
            triggerFromUi();

        EXPECT_TRUE (isOn());
        ASSERT_TRUE (pumpUntil ([&] { return ! isOn(); }, 2000)) << otherThread;
        EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 140.0) << otherThread;
        EXPECT_EQ (fallBack.onMessageThread, std::optional<bool> (true)) << otherThread;
    }

    // One hook call per iteration; the fall-backs add none.
    EXPECT_EQ (processor.calls.size(), 2u);
}

TEST_F (SwitchFixture, twoTriggersWithinTheIntervalGiveTwoCallsAndOneFallBack)
{
    triggerFromUi();
    pumpMessages (100);
    ASSERT_TRUE (isOn());
    // About 100 ms in, the switch is still on, and the second trigger lands within the interval.
    triggerFromUi();

    ASSERT_TRUE (pumpUntil ([&] { return ! isOn(); }, 2000));
    // The extra 200 ms shows that no second fall-back follows.
    pumpMessages (200);

    EXPECT_EQ (processor.calls.size(), 2u);
    // Two reports of 1, one per trigger, and a single 0.
    EXPECT_EQ (hostValues(), (std::vector<float> { 1.0f, 1.0f, 0.0f }));
}

TEST_F (SwitchFixture, hostSetsStayUntilTheHostReleases)
{
    const int hostIndex = trigger.index;

    processor.setParameter (hostIndex, 1.0f);
    // A repeated set of the same value does not call the group again.
    processor.setParameter (hostIndex, 1.0f);
    EXPECT_EQ (processor.calls, (std::vector<HookCall> { { FixtureProcessor::triggerIndex, ChangeSource::host } }));

    pumpMessages (300);
    EXPECT_TRUE (isOn()) << "only a UI trigger falls back by itself";

    // Cleared so the next line shows that the release sets it again.
    trigger.changedForUi = false;
    processor.setParameter (hostIndex, 0.0f);
    EXPECT_FALSE (isOn());
    EXPECT_EQ (processor.calls.size(), 1u) << "a release never reaches the group";
    EXPECT_TRUE (trigger.changedForUi);
    // The host's own sets are not echoed back to it.
    EXPECT_TRUE (host.events.empty()) << "the host is not told of its own sets";
}

TEST_F (SwitchFixture, switchesAreNeverSaved)
{
    processor.setParameter (trigger.index, 1.0f);
    juce::XmlElement xml ("Tessaroon");
    // After a set of 1 from the host, the saved state must still have no trigger attribute.
    processor.saveToXml (&xml, false, false, XmlMode::state);
    EXPECT_FALSE (xml.hasAttribute ("trigger"));
}

TEST_F (SwitchFixture, theSwitchBackTimerRunsOnlyWhileATriggeredSwitchWaits)
{
    EXPECT_FALSE (processor.isWatchingSwitches()) << "an idle processor keeps no timer";

    triggerFromUi();
    EXPECT_TRUE (processor.isWatchingSwitches());

    ASSERT_TRUE (pumpUntil ([&] { return ! isOn(); }, 2000));
    EXPECT_TRUE (pumpUntil ([&] { return ! processor.isWatchingSwitches(); }, 500)) << "it stops once nothing waits";

    triggerFromUi();
    EXPECT_TRUE (processor.isWatchingSwitches()) << "and starts again with the next trigger";
    ASSERT_TRUE (pumpUntil ([&] { return ! isOn(); }, 2000));
}

TEST_F (SwitchFixture, triggersOnAnotherThreadWhileTheTimerStopsAllFallBack)
{
    // Marks land just before, at and after the moments the timer finds nothing waiting and stops.
    auto& switchBack = dynamic_cast<SwitchParam&> (trigger).switchBack;
    // 120 marks with deadlines 0 to 6 ms ahead, separated by sleeps of 2 to 19 ms (2000 + 1700 ×
    // 10 µs at most), so some marks meet the timer just as it finds nothing to do.
    std::atomic<bool> done { false };
    std::thread marker ([&] {
        for (int i = 0; i < 120; ++i)
        {
            switchBack.arm (juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (i % 7));
            std::this_thread::sleep_for (std::chrono::microseconds (2000 + 1700 * (i % 11)));
        }

        done = true;
    });

    // The message loop is pumped meanwhile, so the timer can fire and stop while marks keep
    // arriving.
    EXPECT_TRUE (pumpUntil ([&] { return done.load(); }, 10000));
    marker.join();

    // Once the marks end, nothing may stay armed and the timer must have stopped.
    EXPECT_TRUE (pumpUntil ([&] { return ! switchBack.isArmed() && ! processor.isWatchingSwitches(); }, 1000))
        << "a mark that met a stopping timer was left waiting";
}

TEST_F (SwitchFixture, aMidiBoundSwitchKeepsTheTimerRunningSoTheAudioThreadNeverStartsIt)
{
    processor.addMidiControl (new MidiControl (processor.getParam (FixtureProcessor::triggerIndex), false, true, true, false, 60, 0));
    // Adding the binding alone starts the timer.
    EXPECT_TRUE (processor.isWatchingSwitches());

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    // Runs the MIDI on a separate thread, as the audio thread would, and joins it before checking.
    std::thread ([&] { processor.processMidiControls (midi); }).join(); // as the audio thread

    EXPECT_TRUE (isOn());
    ASSERT_TRUE (pumpUntil ([&] { return ! isOn(); }, 2000));
    pumpMessages (50);
    // The timer keeps running after the fall-back, unlike the unbound case above.
    EXPECT_TRUE (processor.isWatchingSwitches()) << "the next MIDI trigger must find it running";
}
