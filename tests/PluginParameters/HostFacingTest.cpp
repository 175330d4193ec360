// What a host sees: the flat list of automatable parameters, their names, values, text and sets.

#include "FixtureProcessor.h"
#include "TestSupport.h"

using namespace PluginParameters;
using namespace tessaroon::test;

namespace
{
    // File-scope storage shared by every tree that sixParameterTree builds, so values carry over
    // from one test to the next unless a test sets them.
    int ints[8] {};

    // Four root ints, one of them not automatable, then a child with two ints and a one-element
    // array, then one more root int registered after the child.
    std::unique_ptr<LambdaProcessor> sixParameterTree()
    {
        return std::make_unique<LambdaProcessor> ([] (LambdaProcessor& g)
        {
            g.addIntParam (0, "r0", true, SaveType::all, &ints[0], 0, 9);
            g.addIntParam (1, "r1", true, SaveType::all, &ints[1], 0, 9);
            g.addIntParam (2, "hidden", false, SaveType::all, &ints[2], 0, 9);
            g.addIntParam (3, "r2", true, SaveType::all, &ints[3], 0, 9);
            // makeChild is called inside build, so the processor owns the child group.
            g.addParamGroup (0, &g.makeChild ("Child", [] (LambdaGroup& c)
            {
                c.addIntParam (0, "c0", true, SaveType::all, &ints[4], 0, 9);
                c.addIntParam (1, "c1", true, SaveType::all, &ints[5], 0, 9);
                // A one-element array, which the host sees as a single entry "Child_pattern_v0".
                c.addIntParamArray (0, "pattern", true, SaveType::all, &ints[6], nullptr, 1, 0, 9, false);
            }));
            g.addIntParam (4, "r3", true, SaveType::all, &ints[7], 0, 9);
        });
    }
}

TEST (HostFacing, listsAutomatableParametersDepthFirstWithGroupPrefixes)
{
    auto p = sixParameterTree();
    // "hidden" is missing because it is not automatable, and the child entries take the group name
    // and an underscore as a prefix, keeping their registration order before r3.
    const juce::StringArray expected { "r0", "r1", "r2", "Child_c0", "Child_c1", "Child_pattern_v0", "r3" };

    ASSERT_EQ (p->getNumParameters(), expected.size());
    ASSERT_EQ (p->getParameters().size(), expected.size()) << "one host adapter per host index";

    for (int i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (p->getParameterName (i), expected[i]);
        auto* adapter = dynamic_cast<juce::HostedAudioProcessorParameter*> (p->getParameters()[i]);
        ASSERT_NE (adapter, nullptr);
        EXPECT_EQ (adapter->getName (100), expected[i]);
        EXPECT_EQ (adapter->getParameterID(), expected[i]);
    }
}

TEST (HostFacing, indicesOutsideTheListReadNothingAndSetNothing)
{
    auto p = sixParameterTree();
    ints[0] = 3;

    // Covers a negative index, one past the end and a far-off index.
    for (int index : { -1, p->getNumParameters(), 1000 })
    {
        EXPECT_EQ (p->getParameterName (index), "");
        EXPECT_EQ (p->getParameter (index), 0.0f);
        // Out-of-range text is the text of the value 0.
        EXPECT_EQ (p->getParameterText (index), "0.00");
        p->setParameter (index, 1.0f);
    }

    EXPECT_EQ (ints[0], 3);
    // An unchanged ints[0] and no hook calls show that the out-of-range sets did nothing.
    EXPECT_TRUE (p->calls.empty());
}

TEST (HostFacing, textShowsTheNormalisedValueWithTwoDecimals)
{
    FixtureProcessor p;
    p.autoSave = true;

    EXPECT_EQ (p.getParameterText (p.getParam (FixtureProcessor::autoSaveIndex)->index), "1.00");
    // The text is the normalised position on the log map, not the gain itself.
    EXPECT_EQ (p.getParameterText (p.getParam (FixtureProcessor::playGainIndex)->index), "0.77");
    // getText formats the value it is given, not the current value.
    EXPECT_EQ (p.getParameters()[0]->getText (0.5f, 10), "0.50");
}

TEST (HostFacing, oneUnnamedProgramAndMidiBothWays)
{
    FixtureProcessor p;

    EXPECT_EQ (p.getName(), "Tessaroon");
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getProgramName (0), "");
    // Program changes and renames are ignored.
    p.setCurrentProgram (3);
    p.changeProgramName (0, "mine");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "");
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_TRUE (p.producesMidi());
}

TEST (HostFacing, hostSetsRunTheGroupWithoutEchoingToTheHost)
{
    FixtureProcessor p;
    HostRecorder host (p);
    auto& gain = *p.click.getParam (ClickGroup::gainIndex);

    p.setParameter (gain.index, 0.5f);

    // 0.0894427 is the square root of 0.001 × 8, the geometric midpoint of the gain range.
    EXPECT_NEAR (p.click.gain, 0.0894427f, 1e-6f);
    EXPECT_EQ (p.click.calls, (std::vector<HookCall> { { ClickGroup::gainIndex, ChangeSource::host } }));
    EXPECT_EQ (p.childCalls, (std::vector<HookCall> { { ClickGroup::gainIndex, ChangeSource::host } }));
    EXPECT_TRUE (gain.changedForUi);
    EXPECT_TRUE (host.events.empty());

    gain.changedForUi = false;
    // Sending the same value again must neither call the group nor flag the UI.
    p.setParameter (gain.index, 0.5f);
    EXPECT_EQ (p.click.calls.size(), 1u) << "an unchanged value does not call the group";
    EXPECT_FALSE (gain.changedForUi);
}

TEST (HostFacing, adaptersRouteTheHostThroughTheProcessor)
{
    FixtureProcessor p;
    HostRecorder host (p);
    auto* adapter = p.getParameters()[p.getParam (FixtureProcessor::recBarsIndex)->index];

    // Default 4 on the range 1..16 normalises to (4 - 1) / 15.
    EXPECT_FLOAT_EQ (adapter->getDefaultValue(), 3.0f / 15.0f);
    adapter->setValue (1.0f);
    EXPECT_EQ (p.recBars, 16);
    EXPECT_EQ (adapter->getValue(), 1.0f);
    EXPECT_EQ (p.calls, (std::vector<HookCall> { { FixtureProcessor::recBarsIndex, ChangeSource::host } }));
    EXPECT_TRUE (host.events.empty());
}

TEST (HostFacing, hostSetsMarkUnsavedChangesOnlyForPresetParameters)
{
    FixtureProcessor p;
    // The flag is cleared first, so only the sets below can raise it.
    p.setNonSavedChanges (false);

    p.setParameter (p.getParam (FixtureProcessor::playGainIndex)->index, 0.2f); // state only
    EXPECT_FALSE (p.nonSavedChanges);

    // Mute is saved with presets, so a host set marks both the child and the processor.
    p.setParameter (p.click.getParam (ClickGroup::muteIndex)->index, 1.0f);
    EXPECT_TRUE (p.click.nonSavedChanges);
    EXPECT_TRUE (p.nonSavedChanges);
}
