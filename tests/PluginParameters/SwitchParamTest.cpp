// The momentary switch: triggered from the UI it falls back by itself; set by the host it stays.

#include "FixtureProcessor.h"
#include "TestSupport.h"

using namespace PluginParameters;
using namespace tessaroon::test;

namespace
{
    struct SwitchFixture : ::testing::Test
    {
        FixtureProcessor processor;
        HostRecorder host { processor };
        Param& trigger = *processor.getParam (FixtureProcessor::triggerIndex);

        bool isOn() { return static_cast<bool> (trigger.getValueAsVar()); }

        std::vector<float> hostValues() const
        {
            std::vector<float> values;
            for (const auto& e : host.values())
                values.push_back (e.newValue);
            return values;
        }

        void triggerFromUi() { trigger.setValueFromVar (false, nullptr, false, ChangeSource::userInterface); }
    };
}

TEST_F (SwitchFixture, uiTriggerCallsTheGroupOnceAndFallsBackQuietly)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    triggerFromUi();

    EXPECT_TRUE (isOn());
    EXPECT_EQ (processor.calls, (std::vector<HookCall> { { FixtureProcessor::triggerIndex, ChangeSource::userInterface } }));
    EXPECT_FALSE (trigger.changedForUi);

    ASSERT_TRUE (pumpUntil ([&] { return ! isOn(); }, 2000));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 140.0);

    EXPECT_EQ (processor.calls.size(), 1u) << "the fall-back never reaches the group";
    EXPECT_FALSE (trigger.changedForUi) << "the fall-back does not mark the UI";
    EXPECT_EQ (hostValues(), (std::vector<float> { 1.0f, 0.0f }));
    EXPECT_EQ (host.values().front().index, trigger.index);
}

TEST_F (SwitchFixture, twoTriggersWithinTheIntervalGiveTwoCallsAndOneFallBack)
{
    triggerFromUi();
    pumpMessages (100);
    ASSERT_TRUE (isOn());
    triggerFromUi();

    ASSERT_TRUE (pumpUntil ([&] { return ! isOn(); }, 2000));
    pumpMessages (200);

    EXPECT_EQ (processor.calls.size(), 2u);
    EXPECT_EQ (hostValues(), (std::vector<float> { 1.0f, 1.0f, 0.0f }));
}

TEST_F (SwitchFixture, hostSetsStayUntilTheHostReleases)
{
    const int hostIndex = trigger.index;

    processor.setParameter (hostIndex, 1.0f);
    processor.setParameter (hostIndex, 1.0f);
    EXPECT_EQ (processor.calls, (std::vector<HookCall> { { FixtureProcessor::triggerIndex, ChangeSource::host } }));

    pumpMessages (300);
    EXPECT_TRUE (isOn()) << "only a UI trigger falls back by itself";

    trigger.changedForUi = false;
    processor.setParameter (hostIndex, 0.0f);
    EXPECT_FALSE (isOn());
    EXPECT_EQ (processor.calls.size(), 1u) << "a release never reaches the group";
    EXPECT_TRUE (trigger.changedForUi);
    EXPECT_TRUE (host.events.empty()) << "the host is not told of its own sets";
}

TEST_F (SwitchFixture, switchesAreNeverSaved)
{
    processor.setParameter (trigger.index, 1.0f);
    juce::XmlElement xml ("Tessaroon");
    processor.saveToXml (&xml, false, false, XmlMode::state);
    EXPECT_FALSE (xml.hasAttribute ("trigger"));
}
