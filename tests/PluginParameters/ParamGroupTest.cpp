// Registration by index, unique names, lookups, arrays and the unsaved-changes mark.

#include "FixtureProcessor.h"
#include "TestSupport.h"

using namespace PluginParameters;
using namespace tessaroon::test;

namespace
{
    // Backing storage that the registered parameters point at; most of these tests check
    // registration, not values.
    int dummyInt[8] {};
    bool dummyBool = false;

    // Collects parameter ids in registration order, the form used to check suffixes.
    std::vector<juce::String> idsOf (const ParamGroup& group)
    {
        std::vector<juce::String> ids;
        for (const auto& p : group.params)
            ids.push_back (p->id);
        return ids;
    }
}

TEST (ParamGroup, refusesParametersOutOfIndexOrder)
{
    CapturingLogger log;
    LambdaProcessor p ([] (LambdaProcessor& g)
    {
        g.addIntParam (0, "a", true, SaveType::all, &dummyInt[0], 0, 9);
        g.addIntParam (1, "b", true, SaveType::all, &dummyInt[1], 0, 9);
        // Index 3 skips index 2, so this registration is refused and logged.
        g.addIntParam (3, "c", true, SaveType::all, &dummyInt[2], 0, 9);
    });

    // Exactly one message is logged, and its location part must point into ParamGroups.h.
    ASSERT_EQ (log.messages.size(), 1);
    EXPECT_TRUE (log.messages[0].matchesWildcard ("*PluginParameters/sources/ParamGroups.h:*::*", false)) << log.messages[0];
    EXPECT_EQ (log.messagesAfterLocation()[0],
               "You are not adding the parameters in the same order that you enumerated their indexes.");
    EXPECT_EQ (p.params.size(), 2);
    // The refused parameter counts in ownedParams but not in params, so getNumParameters stays 2.
    EXPECT_EQ (p.ownedParams.size(), 3) << "the refused parameter is still kept by its group";
    EXPECT_EQ (p.getNumParameters(), 2);

    // Index 2 was never filled: the lookup logs a second message and returns the shared null
    // parameter named "null".
    const auto& missing = p.getParam (2);
    EXPECT_EQ (missing, nullParam());
    EXPECT_EQ (missing->name, "null");
    EXPECT_EQ (log.messagesAfterLocation()[1], "Param index out of bounds: 2 in ParamGroup with XML name: Tessaroon");
}

TEST (ParamGroup, refusesChildGroupsOutOfIndexOrder)
{
    CapturingLogger log;
    LambdaProcessor p ([] (LambdaProcessor& g)
    {
        // Index 1 with nothing at index 0 before it is refused, leaving childGroups empty.
        g.addParamGroup (1, &g.makeChild ("Click", [] (LambdaGroup&) {}));
    });

    EXPECT_EQ (log.messagesAfterLocation(),
               juce::StringArray ("You are not adding the parameter groups in the same order that you enumerated their indexes."));
    EXPECT_TRUE (p.childGroups.isEmpty());
}

TEST (ParamGroup, duplicateIdsGetNumberedSuffixesUnlessRenamingIsOff)
{
    LambdaProcessor p ([] (LambdaProcessor& g)
    {
        g.addIntParam (0, "gain", true, SaveType::all, &dummyInt[0], 0, 9);
        g.addIntParam (1, "gain", true, SaveType::all, &dummyInt[1], 0, 9);
        g.addIntParam (2, "gain", true, SaveType::all, &dummyInt[2], 0, 9);
        // The trailing false turns renaming off, so both entries keep the id x.
        g.addIntParam (3, "x", true, SaveType::all, &dummyInt[3], 0, 9, false);
        g.addIntParam (4, "x", true, SaveType::all, &dummyInt[4], 0, 9, false);
        // The switch continues the gain numbering as gain:4, because gain:2 and gain:3 are taken
        // and x entries do not count.
        g.addSwitchParam (5, "gain", false);
    });

    EXPECT_EQ (idsOf (p), (std::vector<juce::String> { "gain", "gain:2", "gain:3", "x", "x", "gain:4" }));
    // The host-facing name uses the unique id, while the display name keeps gain.
    EXPECT_EQ (p.getParameterName (1), "gain:2");
    EXPECT_EQ (p.getParam (1)->name, "gain") << "the display name stays as registered";
}

TEST (ParamGroup, childXmlNamesAreUniqueAndAvoidTheBindingsElement)
{
    LambdaProcessor p ([] (LambdaProcessor& g)
    {
        g.addParamGroup (0, &g.makeChild ("Click", [] (LambdaGroup& c) { c.addBoolParam (0, "mute", true, SaveType::all, &dummyBool); }));
        g.addParamGroup (1, &g.makeChild ("Click", [] (LambdaGroup& c) { c.addBoolParam (0, "mute", true, SaveType::all, &dummyBool); }));
        // A child named MidiControls is given the prefix My, so its element cannot clash with the
        // MidiControls element in saved XML.
        g.addParamGroup (2, &g.makeChild ("MidiControls", [] (LambdaGroup&) {}));
    });

    EXPECT_EQ (p.childGroups[0]->xmlName, "Click");
    EXPECT_EQ (p.childGroups[1]->xmlName, "Click:2");
    EXPECT_EQ (p.childGroups[2]->xmlName, "MyMidiControls");
    EXPECT_EQ (p.childGroups[1]->indexInParent, 1);
    // The root has no direct parameters, so running index 1 is the second child's mute, named by
    // the child's XML name, an underscore and the id.
    EXPECT_EQ (p.getParameterName (1), "Click:2_mute");

    juce::XmlElement xml ("Tessaroon");
    p.saveToXml (&xml, false, true, XmlMode::state);
    EXPECT_NE (xml.getChildByName ("MyMidiControls"), nullptr);
    EXPECT_EQ (xml.getChildByName ("MidiControls"), nullptr);
}

// Trace: root a is 0, click gain 1, root b 2, because the child registers between them; the
// non-automatable file starts its own count at 0.
TEST (ParamGroup, runningIndicesAreDepthFirstAndCountedPerKind)
{
    LambdaProcessor p ([] (LambdaProcessor& g)
    {
        g.addIntParam (0, "a", true, SaveType::all, &dummyInt[0], 0, 9);
        g.addParamGroup (0, &g.makeChild ("Click", [] (LambdaGroup& c)
        {
            c.addIntParam (0, "gain", true, SaveType::all, &dummyInt[1], 0, 9);
            c.addIntParam (1, "file", false, SaveType::all, &dummyInt[2], 0, 9);
        }));
        g.addIntParam (1, "b", true, SaveType::all, &dummyInt[3], 0, 9);
    });

    auto& click = *p.childGroups[0];
    EXPECT_EQ (p.getParam (0)->index, 0);
    EXPECT_EQ (click.getParam (0)->index, 1);
    EXPECT_EQ (p.getParam (1)->index, 2);
    EXPECT_EQ (click.getParam (1)->index, 0);
    // Three automatable (a, gain, b) and one non-automatable (file).
    EXPECT_EQ (p.numAutomatable, 3);
    EXPECT_EQ (p.numNonAutomatable, 1);
    // Children take the root's processor pointer and undo manager.
    EXPECT_EQ (click.getParam (0)->processor, &p);
    EXPECT_EQ (click.undoManager, p.undoManager);
}

TEST (ParamGroup, typedLookupChecksIndexAndKind)
{
    CapturingLogger log;
    FixtureProcessor p;

    // triggerIndex holds a switch; autoSaveIndex holds another kind and 42 is out of range, so
    // both fall back to the null switch and log.
    EXPECT_NE (p.getTypedParam<SwitchParam> (FixtureProcessor::triggerIndex), nullSwitchParam());
    EXPECT_EQ (p.getTypedParam<SwitchParam> (FixtureProcessor::autoSaveIndex), nullSwitchParam());
    EXPECT_EQ (p.getTypedParam<SwitchParam> (42), nullSwitchParam());

    EXPECT_EQ (log.messagesAfterLocation(),
               juce::StringArray ("You are trying to fetch a parameter with another type...",
                                  "Param index out of bounds: 42 in ParamGroup with XML name: Tessaroon"));

    // Setting the null switch must not reach any of the fixture's hooks.
    nullSwitchParam()->setValueFromVar (true, nullptr, false, ChangeSource::userInterface);
    EXPECT_TRUE (p.calls.empty()) << "an accidental trigger of the neutral switch reaches nobody";
}

TEST (ParamArray, entriesAreNamedByIndexAndOnlyActiveOnesAreSaved)
{
    // The array reads its entries from values and its active count from active.
    static int values[100] {};
    static int active = 4;
    ParamArray* array = nullptr;

    LambdaProcessor p ([&] (LambdaProcessor& g)
    {
        array = g.addIntParamArray (0, "pattern", true, SaveType::all, values, &active, 100, 0, 9, true);
    });

    ASSERT_NE (array, nullptr);
    ASSERT_EQ (array->params.size(), 100);
    for (int i : { 0, 1, 57, 99 })
        EXPECT_EQ (array->getParam (i)->id, "v" + juce::String (i));
    // Running index 3 is the fourth entry, named by the array's XML name, an underscore and the
    // entry id.
    EXPECT_EQ (p.getParameterName (3), "pattern_v3");

    for (int i = 0; i < 100; ++i)
        values[i] = 5;
    // Entries 0 to 3 are active; entry 2 holds its default, so only v0, v1 and v3 are written,
    // three attributes in all.
    values[2] = 0; // its default: not written

    juce::XmlElement xml ("Tessaroon");
    p.saveToXml (&xml, false, true, XmlMode::state);
    auto* element = xml.getChildByName ("pattern");
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getNumAttributes(), 3);
    EXPECT_TRUE (element->hasAttribute ("v0") && element->hasAttribute ("v1") && element->hasAttribute ("v3"));

    // However the save skipped the inactive entries, every entry's save flags read true
    // afterwards.
    for (const auto& param : array->params)
        EXPECT_TRUE (param->saveInState && param->saveInPreset) << "save flags are restored after the save";
}

TEST (ParamArray, bulkChangesTouchOnlyActiveEntries)
{
    static int values[6] {};
    static int active = 2;

    LambdaProcessor p ([&] (LambdaProcessor& g)
    {
        g.addIntParamArray (0, "pattern", true, SaveType::all, values, &active, 6, 0, 9, false);
    });

    for (auto& v : values)
        v = 7;

    // With active at 2, only entries 0 and 1 return to default 0; the other four keep 7.
    p.resetToDefaults (false, false, true);
    EXPECT_EQ (std::vector<int> (values, values + 6), (std::vector<int> { 0, 0, 7, 7, 7, 7 }));
}

TEST (ParamGroup, unsavedMarksRiseToTheRootOnceAndFallDownTheTree)
{
    LambdaGroup* child = nullptr;
    LambdaGroup* grandchild = nullptr;

    LambdaProcessor p ([&] (LambdaProcessor& g)
    {
        child = &g.makeChild ("Child", [&] (LambdaGroup& c)
        {
            grandchild = &g.makeChild ("Grandchild", [] (LambdaGroup&) {});
            c.addParamGroup (0, grandchild);
        });
        g.addParamGroup (0, child);
    });

    // Clearing at the root clears every descendant.
    p.setNonSavedChanges (false);
    EXPECT_FALSE (child->nonSavedChanges);
    EXPECT_FALSE (grandchild->nonSavedChanges);
    // Counters are reset so the next checks count only the rise.
    p.nonSavedHookCalls = child->nonSavedHookCalls = grandchild->nonSavedHookCalls = 0;

    // Marking the grandchild marks the child and the root too, calling each hook once.
    grandchild->setNonSavedChanges (true);
    EXPECT_TRUE (p.nonSavedChanges && child->nonSavedChanges && grandchild->nonSavedChanges);
    EXPECT_EQ (p.nonSavedHookCalls, 1);
    EXPECT_EQ (child->nonSavedHookCalls, 1);
    EXPECT_EQ (grandchild->nonSavedHookCalls, 1);

    // A repeat while already marked calls no hook, so the total stays at 3.
    grandchild->setNonSavedChanges (true);
    EXPECT_EQ (p.nonSavedHookCalls + child->nonSavedHookCalls + grandchild->nonSavedHookCalls, 3);
}
