// The tree in the host's state and in preset-form files: layout, exact round trips, staged loads.

#include "FixtureProcessor.h"
#include "TestSupport.h"

using namespace PluginParameters;
using namespace tessaroon::test;

namespace
{
    // Serialises through getStateInformation and parses the block back with getXmlFromBinary, so a
    // test inspects exactly what a host would store.
    std::unique_ptr<juce::XmlElement> stateOf (juce::AudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    }

    // Restores a block the way a host does, through setStateInformation.
    void loadState (juce::AudioProcessor& p, const juce::MemoryBlock& block)
    {
        p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }

    // Wraps XML in the binary form copyXmlToBinary produces, so a hand-built or edited tree can be
    // passed to loadState.
    juce::MemoryBlock blockOf (const juce::XmlElement& xml)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        return block;
    }

    /** Every value of the fixture, for comparing two processors bit for bit. */
    struct Snapshot
    {
        explicit Snapshot (const FixtureProcessor& p)
            : recBars (p.recBars), autoSave (p.autoSave), playGain (p.playGain), bpm (p.bpm),
              gain (p.click.gain), file (p.click.file), mute (p.click.mute) {}

        // Floats and doubles are compared with memcmp, so equal means identical bits: 0.0 and -0.0
        // differ, which operator== would treat as the same.
        bool operator== (const Snapshot& o) const
        {
            return recBars == o.recBars && autoSave == o.autoSave && std::memcmp (&playGain, &o.playGain, sizeof (float)) == 0
                && std::memcmp (&bpm, &o.bpm, sizeof (double)) == 0 && std::memcmp (&gain, &o.gain, sizeof (float)) == 0
                && file == o.file && mute == o.mute;
        }

        int recBars; bool autoSave; float playGain; double bpm; float gain; juce::String file; bool mute;
    };

    // Values that are hard to round-trip: 0.1 + 0.2 is not the double nearest 0.3, 0.123456789f
    // has more digits than a float keeps, and the file name mixes non-ASCII UTF-8 with the
    // XML-special quote, ampersand, less-than and apostrophe.
    void setAwkwardValues (FixtureProcessor& p)
    {
        p.recBars = 13;
        p.autoSave = true;
        p.playGain = 0.1f;
        p.bpm = 0.1 + 0.2;
        p.click.gain = 0.123456789f;
        p.click.file = juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f \"&<take>'");
        p.click.mute = true;
    }
}

TEST (State, writesChangedValuesAsAttributesAndChildGroupsAsElements)
{
    // Each value starts out at the value its parameter is registered with, so nothing counts as
    // changed yet.
    struct Values { int recBars = 1; float playGain = 1.0f; bool mute = false; float gain = 1.0f; } v;

    LambdaProcessor p ([&] (LambdaProcessor& g)
    {
        g.addIntParam (0, "recBars", true, SaveType::all, &v.recBars, 1, 16);
        g.addFloatParam<LogWith0Map<float>> (1, "playGain", true, SaveType::all, &v.playGain, 0.001f, 8.0f);
        // A switch gets no value pointer; the expected XML below never contains rec1Save.
        g.addSwitchParam (2, "rec1Save", true);
        g.addParamGroup (0, &g.makeChild ("Click", [&] (LambdaGroup& c)
        {
            c.addBoolParam (0, "mute", true, SaveType::all, &v.mute);
            c.addFloatParam<LogWith0Map<float>> (1, "gain", true, SaveType::all, &v.gain, 0.001f, 8.0f);
        }));
    });

    // With no value changed, no attributes are written, yet the child group still appears as an
    // empty Click element.
    EXPECT_EQ (stateOf (p)->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<Tessaroon><Click/></Tessaroon>");

    // Exactly the three changed values appear: recBars and playGain on the root, mute on Click;
    // gain is still 1 and stays out.
    v.recBars = 4;
    v.playGain = 0.5f;
    v.mute = true;
    EXPECT_EQ (stateOf (p)->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<Tessaroon recBars=\"4\" playGain=\"0.5\"><Click mute=\"true\"/></Tessaroon>");
}

TEST (State, roundTripRestoresEveryValueBitForBit)
{
    FixtureProcessor source;
    setAwkwardValues (source);

    juce::MemoryBlock block;
    source.getStateInformation (block);

    FixtureProcessor target;
    // The whole load happens inside setStateInformation, with no separate apply step.
    loadState (target, block);
    EXPECT_TRUE (Snapshot (target) == Snapshot (source));
    // A freshly restored state counts as saved.
    EXPECT_FALSE (target.nonSavedChanges);
}

TEST (State, foreignOrBrokenBlobsChangeNothing)
{
    FixtureProcessor other;
    setAwkwardValues (other);
    auto foreign = stateOf (other);
    foreign->setTagName ("SomethingElse");

    // Fixed seed, so the 512 noise bytes are the same on every run.
    juce::Random random (1234);
    juce::MemoryBlock noise (512);
    random.fillBitsRandomly (noise.getData(), noise.getSize());

    // Three inputs: valid XML whose root tag is wrong, random bytes, and an empty block. Each gets
    // a fresh processor.
    for (const auto& block : { blockOf (*foreign), noise, juce::MemoryBlock() })
    {
        FixtureProcessor p;
        HostRecorder host (p);
        const Snapshot before (p);

        loadState (p, block);

        EXPECT_TRUE (Snapshot (p) == before);
        // Each check below looks at a separate side effect: host notifications, the UI flag of one
        // parameter, and the bulk-change log.
        EXPECT_TRUE (host.events.empty());
        EXPECT_FALSE (p.getParam (FixtureProcessor::recBarsIndex)->changedForUi);
        EXPECT_TRUE (p.log.empty()) << "no bulk change ran";
    }
}

TEST (State, forcedApplyReportsEveryLoadableParameterWithoutCallingGroups)
{
    FixtureProcessor source;
    source.recBars = 9;
    juce::MemoryBlock block;
    source.getStateInformation (block);

    FixtureProcessor p;
    HostRecorder host (p);
    loadState (p, block);

    EXPECT_EQ (p.recBars, 9);
    // A state load sets values without calling the per-parameter hooks of the root or of Click.
    EXPECT_TRUE (p.calls.empty());
    EXPECT_TRUE (p.click.calls.empty());

    // Automatable parameters with a load flag: recBars, autoSave, playGain, Click gain, Click mute.
    std::vector<int> told;
    for (const auto& e : host.values())
        told.push_back (e.index);
    std::sort (told.begin(), told.end());
    EXPECT_EQ (told, (std::vector<int> { 0, 1, 3, 4, 5 }));

    // The cast lets the root and its Click member go in one list; each parameter must be flagged
    // for the UI exactly when it is loaded from state.
    for (auto* group : { static_cast<ParamGroup*> (&p), static_cast<ParamGroup*> (&p.click) })
        for (const auto& param : group->params)
            EXPECT_EQ (param->changedForUi.load(), param->loadInState) << param->id;

    // Click finishes before the root, so the root's after-step sees its children already complete.
    EXPECT_EQ (p.log, (std::vector<std::string> { "Click.after", "Tessaroon.after" })) << "children finish first";
}

TEST (State, forcedApplyReportsTheValueNowHeldNotAStaleStage)
{
    FixtureProcessor p;
    HostRecorder host (p);
    auto& bars = *p.getParam (FixtureProcessor::recBarsIndex);

    // A state asking for 16 is staged and applied once; recBars is then set to 2 directly, so the
    // normalised value left in the stage belongs to 16, not to the current value.
    juce::XmlElement staleState ("Tessaroon");
    staleState.setAttribute ("recBars", 16);
    bars.loadFromXml (&staleState, XmlMode::state);
    bars.applyLoadedValue(); // committed elsewhere; its staged normalised value is now stale
    p.recBars = 2;

    bars.loadInState = false; // this load does not stage it…
    bars.loadInPreset = true; // …but it still takes part in the apply
    // With loadInState false this load does not stage recBars again, yet loadInPreset true keeps
    // it in the apply that follows.
    p.loadFromXml (&staleState, true, XmlMode::state);
    p.applyLoadedValues (true, true, true);

    int reports = 0;
    for (const auto& e : host.values())
    {
        if (e.index == bars.index)
        {
            // 1/15 is 2 on a 1-to-16 range, (2 − 1) / (16 − 1); the stale stage of 16 would give
            // 1.
            EXPECT_FLOAT_EQ (e.newValue, 1.0f / 15.0f);
            ++reports;
        }
    }
    // Exactly one report for this parameter, not one for the stale stage and one for the current
    // value.
    EXPECT_EQ (reports, 1);
}

TEST (State, aMissingChildElementResetsThatGroupToItsDefaults)
{
    FixtureProcessor p;
    p.click.mute = true;
    p.click.gain = 0.5f;
    p.recBars = 7;

    auto xml = stateOf (p);
    // The true argument deletes the removed element.
    xml->removeChildElement (xml->getChildByName ("Click"), true);

    FixtureProcessor q;
    q.click.mute = true;
    // q starts with mute on, so only a reset could turn it off.
    loadState (q, blockOf (*xml));

    // With no Click element, Click goes back to its defaults (mute off, gain 1), while recBars is
    // still read from the root's attribute.
    EXPECT_FALSE (q.click.mute);
    EXPECT_EQ (q.click.gain, 1.0f);
    EXPECT_EQ (q.recBars, 7);
}

TEST (State, presetModeLeavesOutStateOnlyParameters)
{
    FixtureProcessor p;
    p.playGain = 0.25f;
    p.recBars = 9;

    juce::XmlElement preset ("Tessaroon");
    // playGain is state-only, so the preset leaves it out even though it has been changed; recBars
    // is written.
    p.saveToXml (&preset, false, true, XmlMode::preset);
    EXPECT_FALSE (preset.hasAttribute ("playGain"));
    EXPECT_EQ (preset.getIntAttribute ("recBars"), 9);

    FixtureProcessor q;
    q.playGain = 0.5f;
    q.loadFromXml (&preset, true, XmlMode::preset);
    // loadFromXml only stages values; this call commits them.
    q.applyLoadedValuesSilently (true);
    // The preset had no playGain, so q keeps its own 0.5.
    EXPECT_EQ (q.playGain, 0.5f);
    EXPECT_EQ (q.recBars, 9);
}

TEST (State, resetsSetTheUnsavedMarkAndRespectPresetFlags)
{
    FixtureProcessor p;
    p.setNonSavedChanges (false);
    p.recBars = 9;
    p.playGain = 0.25f;

    // Resets recBars to its default of 4 and sets the unsaved mark, but leaves the state-only
    // playGain alone.
    p.resetToDefaults (false, false, true);
    EXPECT_EQ (p.recBars, 4);
    EXPECT_EQ (p.playGain, 0.25f) << "state-only parameters keep their values";
    EXPECT_TRUE (p.nonSavedChanges);

    // With true, the silent reset also reaches playGain.
    p.resetToDefaultsSilently (true);
    EXPECT_EQ (p.playGain, 1.0f);
}

//==============================================================================
TEST (SettingsFile, saveCreatesTheFolderAndWritesUtf8)
{
    FixtureProcessor p;
    p.recBars = 6;
    const auto file = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                          .getChildFile ("Tessaroon/Plugin/DefaultSettings.xml");
    // The folder must not exist yet, so the save below has to create it.
    ASSERT_FALSE (file.getParentDirectory().exists());

    ASSERT_TRUE (p.saveToFile (file, true, {}, XmlMode::preset));
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // A successful save clears the unsaved mark.
    EXPECT_FALSE (p.nonSavedChanges);

    FixtureProcessor q;
    // loadFromFile only stages; the silent apply on the next line is what sets recBars.
    ASSERT_TRUE (q.loadFromFile (file, XmlMode::preset));
    q.applyLoadedValuesSilently (true);
    EXPECT_EQ (q.recBars, 6);
}

TEST (SettingsFile, missingBrokenOrForeignFilesStageNothing)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto broken = folder.getChildFile ("broken.xml");
    const auto foreign = folder.getChildFile ("foreign.xml");
    broken.replaceWithText ("this is not <xml");
    // A well-formed file with the wrong root tag; its recBars attribute must still not be staged.
    foreign.replaceWithText ("<Other recBars=\"9\"/>");

    for (const auto& file : { folder.getChildFile ("missing.xml"), broken, foreign })
    {
        FixtureProcessor p;
        p.recBars = 11;
        EXPECT_FALSE (p.loadFromFile (file, XmlMode::preset)) << file.getFileName();

        // A failed load leaves no parameter pending.
        for (const auto& param : p.params)
            EXPECT_FALSE (param->loadPending) << file.getFileName();

        // Applying after the failed load must not change recBars from 11.
        p.applyLoadedValuesSilently (true);
        EXPECT_EQ (p.recBars, 11) << file.getFileName();
    }
}

TEST (SettingsFile, unwritableFileReportsFailureAndKeepsTheMark)
{
    FixtureProcessor p;
    const auto blocker = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("notAFolder");
    // A plain file stands where the settings folder should be, so the folder cannot be created and
    // the save must fail.
    blocker.replaceWithText ("x");

    EXPECT_FALSE (p.saveToFile (blocker.getChildFile ("DefaultSettings.xml"), true, {}, XmlMode::preset));
    // A failed save keeps the unsaved mark the fresh fixture carries.
    EXPECT_TRUE (p.nonSavedChanges);
}

//==============================================================================
namespace
{
    // Binds Click's mute to the given number and channel and hands the binding to the Click group,
    // which holds it from then on; the returned pointer is only for inspecting it.
    MidiControl* bindMute (FixtureProcessor& p, int number, int channel)
    {
        auto* control = new MidiControl (p.click.getParam (ClickGroup::muteIndex), false, true, true, true, number, channel);
        p.click.addMidiControl (control);
        return control;
    }
}

TEST (MidiBindingsState, bindingsAreWrittenBeforeChildGroupsAndEmptyInPresets)
{
    FixtureProcessor p;
    bindMute (p, 60, 0);

    const auto state = stateOf (p);
    auto* click = state->getChildByName ("Click");
    ASSERT_NE (click, nullptr);
    auto* bindings = click->getChildByName ("MidiControls");
    ASSERT_NE (bindings, nullptr);
    ASSERT_EQ (bindings->getNumChildElements(), 1);
    // The binding is written under its parameter's id as the tag name.
    EXPECT_EQ (bindings->getChildElement (0)->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<mute isNote=\"1\" toggle=\"1\" number=\"60\" channel=\"0\" minValue=\"0\" maxValue=\"1\"/>");

    juce::XmlElement preset ("Tessaroon");
    p.saveToXml (&preset, false, true, XmlMode::preset);
    // A preset still gets a MidiControls element under Click, but it holds no bindings.
    EXPECT_EQ (preset.getChildByName ("Click")->getChildByName ("MidiControls")->getNumChildElements(), 0);
}

TEST (MidiBindingsState, stateLoadsReplaceBindingsAndPresetLoadsKeepThem)
{
    FixtureProcessor source;
    bindMute (source, 61, 5);
    juce::MemoryBlock withBinding;
    source.getStateInformation (withBinding);

    FixtureProcessor p;
    bindMute (p, 60, 0);

    juce::XmlElement preset ("Tessaroon");
    p.saveToXml (&preset, false, true, XmlMode::preset);
    // A preset round trip leaves the existing binding on 60 in place.
    p.loadFromXml (&preset, true, XmlMode::preset);
    p.applyLoadedValuesSilently (true);
    ASSERT_EQ (p.click.midiControls.size(), 1);
    EXPECT_EQ (p.click.midiControls[0]->number, 60);

    // A state load replaces it with the source's binding on 61, channel 5.
    loadState (p, withBinding);
    ASSERT_EQ (p.click.midiControls.size(), 1);
    EXPECT_EQ (p.click.midiControls[0]->number, 61);
    EXPECT_EQ (p.click.midiControls[0]->channel, 5);
    // The lookup table, indexed here by channel 5 and number 61, holds the new binding once.
    EXPECT_EQ (p.midiLookup[0][5][61].size(), 1u);
    // The replaced binding is queued instead of deleted at once.
    EXPECT_EQ (p.midiControlsToDelete.size(), 1u) << "the replaced binding waits for the audio thread";

    juce::XmlElement empty ("Tessaroon");
    // An empty state, with no Click element at all, clears Click's bindings too.
    loadState (p, blockOf (empty));
    EXPECT_TRUE (p.click.midiControls.isEmpty()) << "a state without bindings removes them";
}

TEST (MidiBindingsState, bindingsOutsideTheMidiRangeAreDropped)
{
    // Pairs of number and channel. 200, -1 and 300 fall outside 0 to 127; channels 17 and -3 fall
    // outside the accepted 0 to 16. Only 127 on channel 16 sits inside both ranges and survives.
    const char* bindings[][2] = { { "200", "0" }, { "-1", "0" }, { "10", "17" }, { "10", "-3" }, { "300", "1" }, { "127", "16" } };

    juce::XmlElement state ("Tessaroon");
    auto* list = state.createNewChildElement ("Click")->createNewChildElement ("MidiControls");
    for (const auto& b : bindings)
    {
        auto* e = list->createNewChildElement ("mute");
        e->setAttribute ("isNote", "1");
        e->setAttribute ("number", b[0]);
        e->setAttribute ("channel", b[1]);
    }
    // An element naming no parameter is skipped as well.
    list->createNewChildElement ("noSuchParameter")->setAttribute ("number", 1);

    FixtureProcessor p;
    loadState (p, blockOf (state));

    ASSERT_EQ (p.click.midiControls.size(), 1);
    EXPECT_EQ (p.click.midiControls[0]->number, 127);
    EXPECT_EQ (p.click.midiControls[0]->channel, 16);
}

TEST (MidiBindingsState, twoLoadsBeforeACommitStageOnlyTheLastAndRemoveEachBindingOnce)
{
    FixtureProcessor source;
    bindMute (source, 62, 1);
    auto state = stateOf (source);

    FixtureProcessor p;
    bindMute (p, 60, 0);

    // Two loads stage the same binding twice before any commit; only the last stage counts.
    p.loadFromXml (state.get(), true, XmlMode::state);
    p.loadFromXml (state.get(), true, XmlMode::state);
    p.applyLoadedValues (true, true, true);

    EXPECT_EQ (p.click.midiControls.size(), 1);
    // The lookup holds the new binding once, not twice.
    EXPECT_EQ (p.midiLookup[0][1][62].size(), 1u);
    // The old binding on 60 is queued for deletion exactly once.
    EXPECT_EQ (p.midiControlsToDelete.size(), 1u);
}
