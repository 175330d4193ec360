/*
 * Drives each widget of the main view with real clicks, typing and choices through UserInput on a
 * processor that records every change its hook hears, then checks what the engine made of them.
 * One parameterised test runs each ActionCase as arrange, act, check, then requires that nothing
 * became undoable and that all jobs finish. ActionRig replaces the file choosers with scripted
 * ones that answer from its ChooserScript on a later message, and ticks the view by calling its
 * timer callback directly. A second test types tempos and crossfades and follows the exact values
 * through the processor's state and a rescaling of the bar counts.
 */
#include "FakeOpener.h"

#include <editor/MainComponent.h>
#include <editor/ProductWebPage.h>

#include <LoopFixtures.h>
#include <TestSupport.h>
#include <UserInput.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

// What each widget of the main view does to the engine when the user works it: the clicks,
// typing and choices go through the window's peer where a test can aim at them.

namespace tessaroon
{
namespace
{

using P = MyPluginProcessor;
using PluginParameters::ChangeSource::program;
using PluginParameters::ChangeSource::userInterface;

/** The processor, recording every change its change hook hears with its source. The hook runs
    on jobs' threads as well, hence the lock. */
class RecordingProcessor : public MyPluginProcessor
{
public:
    RecordingProcessor() : MyPluginProcessor (true) {}

    // The change is recorded before the base class reacts, so the stored value is the one the hook
    // was called with. The lock covers only the push, not the base class's reaction, which may
    // change further parameters.
    void parameterChanged (int paramIndex, int source) override
    {
        {
            const juce::ScopedLock sl (changesLock);
            // The value is read back from the parameter when the hook runs, not passed in.
            changes.push_back ({ paramIndex, source, getParam (paramIndex)->getValueAsVar() });
        }

        MyPluginProcessor::parameterChanged (paramIndex, source);
    }

    /** The sources of the changes heard for paramIndex, in order. */
    std::vector<int> sourcesOf (int paramIndex) const
    {
        // Built from a copy taken under the lock, so no lock is held while the sources are
        // collected.
        std::vector<int> sources;

        for (const auto& change : changesOf (paramIndex))
            sources.push_back (change.source);

        return sources;
    }

    /** The values the hook saw for paramIndex, in order. */
    std::vector<juce::var> valuesOf (int paramIndex) const
    {
        // Same pattern as sourcesOf: the filtered copy is read without the lock.
        std::vector<juce::var> values;

        for (const auto& change : changesOf (paramIndex))
            values.push_back (change.value);

        return values;
    }

    // Cases call this after their setup, so that their checks see only the changes made by the
    // act.
    void forgetChanges()
    {
        const juce::ScopedLock sl (changesLock);
        changes.clear();
    }

private:
    struct Change
    {
        int paramIndex, source;
        juce::var value;
    };

    // Returns a filtered copy made under the lock, because jobs' threads may append to changes
    // while a test reads.
    std::vector<Change> changesOf (int paramIndex) const
    {
        const juce::ScopedLock sl (changesLock);
        std::vector<Change> found;
        std::copy_if (changes.begin(), changes.end(), std::back_inserter (found),
                      [paramIndex] (const Change& c) { return c.paramIndex == paramIndex; });
        return found;
    }

    juce::CriticalSection changesLock;
    std::vector<Change> changes;
};

/** Choosers that answer what the test scripted, a moment later as the desktop's would. */
struct ChooserScript
{
    /** The chosen file or folder; an empty File cancels. */
    juce::File answer;
    // The last request only: title, start path and patterns for a file, title and start path for a
    // folder.
    juce::StringArray asked;
    // Counts requests, so a test can wait until a chooser was asked for even when its answer
    // changes nothing.
    int opened = 0;
};

class ScriptedDialogs : public FileDialogs
{
public:
    explicit ScriptedDialogs (ChooserScript& s) : script (s) {}

    void chooseFileToOpen (const juce::String& title, const juce::File& start, const juce::String& patterns,
                           Callback callback) override
    {
        answer ({ title, start.getFullPathName(), patterns }, std::move (callback));
    }

    void chooseFolder (const juce::String& title, const juce::File& start, Callback callback) override
    {
        answer ({ title, start.getFullPathName() }, std::move (callback));
    }

private:
    // The answer is copied when the request arrives, so changing script.answer afterwards does not
    // alter a reply already queued. callAsync makes the callback run on a later message, never
    // inside the click that asked; tests must pump messages before they can see its effect.
    void answer (const juce::StringArray& asked, Callback callback)
    {
        script.asked = asked;
        ++script.opened;
        juce::MessageManager::callAsync ([callback, chosen = script.answer] { callback (chosen); });
    }

    ChooserScript& script;
};

/** A main view on the desktop at the skin's size on a recording processor. */
struct ActionRig
{
    // The maker captures this rig, so every chooser the view asks for during the rig's life
    // answers from this rig's chooser script.
    ActionRig()
    {
        FileDialogs::setMaker ([this] { return std::make_unique<ScriptedDialogs> (chooser); });
        // As the editor window starts: every parameter marked, so the first tick shows them all.
        processor.setChangedFlags (true, true);
        // With every flag set, this first tick makes each widget show the processor's current
        // values before any case acts.
        tick();
    }

    // input was built on *view, so it goes first; both go before the maker, which points into this
    // rig, is cleared.
    ~ActionRig()
    {
        input.reset();
        view.reset();
        FileDialogs::setMaker ({});
    }

    const MainWidgets& widgets() const { return view->getWidgets(); }

    // The name must belong to an SVGButton of the view; the jassert only stops a debug build.
    zan::SVGButton& button (const juce::String& name) const
    {
        auto* found = dynamic_cast<zan::SVGButton*> (view->findButton (name));
        jassert (found != nullptr);
        return *found;
    }

    /** A user's click on the middle of a button of the view. */
    void click (const juce::String& name) { clickOn (button (name)); }

    // A hidden or disabled component fails the expectation but is still sent the click. at is in
    // the component's own coordinates and defaults to its centre.
    void clickOn (juce::Component& component, std::optional<juce::Point<float>> at = {})
    {
        EXPECT_TRUE (component.isShowing() && component.isEnabled()) << component.getName();
        input->click (component, at.value_or (component.getLocalBounds().toFloat().getCentre()));
    }

    /** Types text into an editable label (a combo box's folded one too) and presses return. */
    void typeInto (zan::SVGLabel& label, const juce::String& text)
    {
        // Clicking the text area opens the editor. Keys go to the focused component, so typing
        // waits for focus; command-A selects the old text so the typed text replaces it, and
        // return commits the edit.
        clickOn (label, label.getTextArea().toFloat().getCentre());
        auto* editor = label.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr) << label.getName();
        ASSERT_TRUE (test::pumpUntil ([editor] { return editor->hasKeyboardFocus (false); }, 10000));
        input->key (zan::test::UserInput::command ('a'));
        input->type (text);
        input->key (zan::test::UserInput::keyCode (juce::KeyPress::returnKey));
    }

    // The tag combo's text is edited through the label of its folded button.
    void typeIntoTag (const juce::String& text)
    {
        ASSERT_NE (widgets().tag, nullptr);
        auto* label = widgets().tag->getFoldedButton()->getShownLabel();
        ASSERT_NE (label, nullptr);
        typeInto (*label, text);
        // Waits until the committed text has reached the processor's content, so the act is
        // complete before any check.
        ASSERT_TRUE (test::pumpUntil ([this, text] { return processor.content == text; }, 10000));
    }

    // Runs the view's refresh now instead of waiting for its timer, so tests control exactly when
    // marked values are shown.
    void tick() { view->timerCallback(); }

    /** Sets a parameter as the program would, before the user acts. */
    void set (int paramIndex, const juce::var& value)
    {
        // The change is heard with the source program, which expectOneUserChange does not count as
        // the user's; cases call forgetChanges after set when its change must not show.
        processor.getParam (paramIndex)->setValueFromVar (value, nullptr, false, program);
    }

    RecordingProcessor processor;
    ChooserScript chooser;
    /** The undo history's position when the user acted. */
    int undoIndexBefore = -2;
    // Declared before input, whose initializer dereferences view.
    std::unique_ptr<MainComponent> view = std::make_unique<MainComponent> (processor);
    // Input is confined to 840 by 594, the size of the skin the view is shown at.
    std::unique_ptr<zan::test::UserInput> input = std::make_unique<zan::test::UserInput> (*view, juce::Rectangle<int> (0, 0, 840, 594));
};

// How a parameter the user changed is expected to be flagged for the next tick.
enum class ShownBack
{
    notBack,     ///< the widget shows it already: not marked for the tick
    byTheEngine  ///< the engine's reaction changes the value again and marks it
};

/** A change the user made: heard once, from the user interface, and not marked to be shown back
    unless the engine's reaction changes it again. */
void expectOneUserChange (ActionRig& rig, int paramIndex, ShownBack shown = ShownBack::notBack)
{
    // Exactly one change, with the source userInterface: a second change or one heard from the
    // program fails.
    EXPECT_EQ (rig.processor.sourcesOf (paramIndex), std::vector<int> { userInterface }) << "parameter " << paramIndex;

    if (shown == ShownBack::notBack)
    {
        // A change marked changedForUi would be written back into the widget at the next tick
        // although the widget already shows it.
        EXPECT_FALSE (rig.processor.getParam (paramIndex)->changedForUi.load()) << "parameter " << paramIndex;
    }
}

// Nothing heard at all, from any source.
void expectNoChangeOf (const ActionRig& rig, int paramIndex)
{
    EXPECT_TRUE (rig.processor.sourcesOf (paramIndex).empty()) << "parameter " << paramIndex;
}

// Reads each item's text by selecting its id silently, then restores the shown text;
// dontSendNotification keeps these selections away from the parameter and the change hook. Ids are
// taken to run from 1 to getNumItems.
juce::StringArray comboItemsKeepingShown (zan::SVGComboBox& box)
{
    const auto shown = box.getText();
    juce::StringArray texts;

    for (int id = 1; id <= box.getNumItems(); ++id)
    {
        box.setSelectedId (id, juce::dontSendNotification);
        texts.add (box.getText());
    }

    box.setText (shown, juce::dontSendNotification);
    return texts;
}

// All numContentPrefixes entries, empty ones included, so a comparison also checks the padding
// after the last tag.
std::vector<juce::String> tagList (const ActionRig& rig)
{
    return { rig.processor.contentPrefixes.begin(), rig.processor.contentPrefixes.end() };
}

// Pads with empty strings up to numContentPrefixes: seven names leave every later entry empty.
std::vector<juce::String> tagListOf (std::initializer_list<const char*> used)
{
    std::vector<juce::String> list (P::numContentPrefixes);
    std::copy (used.begin(), used.end(), list.begin());
    return list;
}

// Overwrites the entries from the start only; entries past tags.size() keep their values.
// fillTagCombo rebuilds the combo so its items follow the new list.
void useTags (ActionRig& rig, const std::vector<juce::String>& tags)
{
    std::copy (tags.begin(), tags.end(), rig.processor.contentPrefixes.begin());
    rig.view->fillTagCombo();
}

// Seven tags with the rest of the list empty, as compared against after tag edits that must change
// nothing.
const std::vector<juce::String> defaultTagList = tagListOf ({ "beats", "bass", "keys", "guitar", "brass", "instru", "fx" });

juce::File tempFile (const juce::String& path)
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (path);
}

/** Makes the processor able to load: prepared, with a one-bar loop at 120 in the player. */
void prepareWithLoop (ActionRig& rig)
{
    // 96000 samples at 48 kHz last 2 s, which is one bar of four beats at 120 (0.5 s a beat).
    // Draining makes the load finish before the case acts.
    rig.processor.prepareToPlay (48000.0, 512);
    // Outside the temporary folder, whose audio the player keeps without a name.
    const auto loop = test::writeAudio (test::documents ("loops/first.wav"), test::makeAudio (2, 96000, test::ramp), 48000.0);
    test::loadInto (rig.processor, loop, 1, 120.0);
    ASSERT_TRUE (test::drainJobs (rig.processor));
}

/** The user lets the tempo not follow the host, which enables the tempo widgets. */
void ownTempo (ActionRig& rig, double bpm)
{
    // The click is the user's, so its change is forgotten with the rest; bpm is then written
    // straight to the processor, not through the parameter's setter.
    rig.click ("bpmSync");
    ASSERT_FALSE (rig.processor.bpmSync);
    rig.processor.bpm = bpm;
    rig.processor.forgetChanges();
}

//==============================================================================
struct ActionCase
{
    // Also the test's name, so it holds only letters and digits.
    std::string name;
    // May be empty; the test skips it then. An act or check must always be set.
    std::function<void (ActionRig&)> arrange;
    std::function<void (ActionRig&)> act;
    std::function<void (ActionRig&)> check;
};

// Lets the test framework print a case by its name instead of its bytes.
void PrintTo (const ActionCase& c, std::ostream* os)
{
    *os << c.name;
}

struct NamedParam
{
    const char* name;
    int paramIndex;
};

// The view's toggles and switches and the registry parameters they work on.
constexpr NamedParam toggles[] = {
    { "play", P::startButtonIndex },         { "bpmSync", P::bpmSyncIndex },
    { "playMute", P::playMuteIndex },        { "sendToRec", P::sendToRecIndex },
    { "recMute", P::recMuteIndex },          { "saveBuffer1", P::rec1SaveIndex },
    { "saveBuffer2", P::rec2SaveIndex },     { "loadBuffer1", P::rec1LoadToPlayIndex },
    { "loadBuffer2", P::rec2LoadToPlayIndex }, { "ignoreFirstAutoSave", P::ignore1AutoSaveIndex },
    { "autoSaveOnStop", P::autoSaveOnStopIndex }, { "autoLoad", P::autoLoadIndex },
    { "autoSaveOnEnd", P::autoSaveOnEndIndex }, { "overwrite", P::overwriteIndex },
    { "bpmFolder", P::bpmFolderOnIndex },    { "tagFolder", P::contentFolderOnIndex },
    { "bpmSuffix", P::bpmSuffixOnIndex },    { "tagPrefix", P::contentPrefixOnIndex },
    { "addBars", P::addBarsIndex },          { "output34", P::playTo34Index },
    { "sendInput34", P::inputTo34Index },    { "recReset", P::recResetIndex },
};

// Buttons that set their parameter to true for one action; the engine sets it back to false.
constexpr NamedParam switches[] = {
    { "playSave", P::playSaveIndex },   { "playUndo", P::playUndoIndex },   { "playRedo", P::playRedoIndex },
    { "playClear", P::clearPlayerIndex }, { "playPrev", P::playPrevIndex }, { "playNext", P::playNextIndex },
    { "recBars1", P::recBars1Index },   { "recBars2", P::recBars2Index },   { "recBars3", P::recBars3Index },
    { "recBars4", P::recBars4Index },   { "recBars6", P::recBars6Index },   { "recBars8", P::recBars8Index },
    { "recBars12", P::recBars12Index }, { "recBars16", P::recBars16Index },
    { "playShiftMinus4Bars", P::playMinus4BarsIndex }, { "playShiftMinus3Bars", P::playMinus3BarsIndex },
    { "playShiftMinus2Bars", P::playMinus2BarsIndex }, { "playShiftMinus1Bars", P::playMinus1BarsIndex },
    { "playShiftPlus1Bars", P::playPlus1BarsIndex },   { "playShiftPlus2Bars", P::playPlus2BarsIndex },
    { "playShiftPlus3Bars", P::playPlus3BarsIndex },   { "playShiftPlus4Bars", P::playPlus4BarsIndex },
    { "playShiftMinus3Beats", P::playMinus3BeatsIndex }, { "playShiftMinus2Beats", P::playMinus2BeatsIndex },
    { "playShiftMinus1Beats", P::playMinus1BeatsIndex }, { "playShiftPlus1Beats", P::playPlus1BeatsIndex },
    { "playShiftPlus2Beats", P::playPlus2BeatsIndex },   { "playShiftPlus3Beats", P::playPlus3BeatsIndex },
};

// The parameter's value read through a var, as the widgets and the hook see it.
bool boolValue (ActionRig& rig, int paramIndex)
{
    return static_cast<bool> (rig.processor.getParam (paramIndex)->getValueAsVar());
}

/** Toggles whose parameter the engine sets back once it has acted on it. */
bool engineResets (int paramIndex)
{
    // After these four the engine's reset marks the parameter again, so their check does not look
    // at changedForUi.
    return paramIndex == P::rec1SaveIndex || paramIndex == P::rec2SaveIndex || paramIndex == P::rec1LoadToPlayIndex
           || paramIndex == P::rec2LoadToPlayIndex;
}

/** A toggle, clicked twice with the view's ticks between: each click gives its parameter the
    toggle's new state. */
ActionCase toggleCase (const NamedParam& toggle)
{
    // arrange shows the button, since some toggles start hidden (the save toggles follow
    // autoSaveOnEnd); act is empty because the clicks happen inside check, one per round.
    return { toggle.name,
             [toggle] (ActionRig& rig) { rig.button (toggle.name).setVisible (true); },
             [] (ActionRig&) {},
             [toggle] (ActionRig& rig)
             {
                 auto& button = rig.button (toggle.name);

                 // Two rounds turn the toggle one way and back, so both directions are covered
                 // from whatever state it starts in.
                 for (int round = 0; round < 2; ++round)
                 {
                     // Jobs drain and the view ticks first, so the engine's reaction to the
                     // previous round is shown before the next click.
                     ASSERT_TRUE (test::drainJobs (rig.processor));
                     rig.tick();
                     // The tick may hide the button again (autoSaveOnEnd hides the save toggles),
                     // so it is shown before it is clicked.
                     button.setVisible (true);
                     const bool before = boolValue (rig, toggle.paramIndex);
                     ASSERT_EQ (button.getToggleState(), before);

                     rig.processor.forgetChanges();
                     rig.clickOn (button);
                     EXPECT_EQ (button.getToggleState(), ! before);
                     // One value, the new state: a double report or the old state fails.
                     EXPECT_EQ (rig.processor.valuesOf (toggle.paramIndex), std::vector<juce::var> { ! before })
                         << "the engine heard the new state";

                     // autoSaveOnEnd is marked by the engine because the save toggles follow it.
                     // With before false the click turns it on, and after the tick both save
                     // toggles are hidden.
                     if (toggle.paramIndex == P::autoSaveOnEndIndex)
                     {
                         EXPECT_TRUE (rig.processor.getParam (toggle.paramIndex)->changedForUi.load())
                             << "marked: the save toggles follow it";
                         rig.tick();
                         EXPECT_EQ (rig.button ("saveBuffer1").isVisible(), before);
                         EXPECT_EQ (rig.button ("saveBuffer2").isVisible(), before);
                     }
                     else
                     {
                         expectOneUserChange (rig, toggle.paramIndex,
                                              engineResets (toggle.paramIndex) ? ShownBack::byTheEngine : ShownBack::notBack);
                     }

                     // With before true the click stops following the host, so the tempo widgets
                     // become enabled.
                     if (toggle.paramIndex == P::bpmSyncIndex)
                     {
                         EXPECT_EQ (rig.widgets().bpm->isEnabled(), before) << "the tempo widgets follow";
                     }
                 }
             } };
}

/** A switch: fires once and falls back by itself; then what the engine made of it. */
ActionCase switchCase (const NamedParam& trigger, std::function<void (ActionRig&)> arrange = {},
                       std::function<void (ActionRig&)> effect = {})
{
    // The arrange given by the case runs after the transport is started, so it can rely on the
    // running state.
    return { trigger.name,
             [trigger, arrange] (ActionRig& rig)
             {
                 // The shift buttons work while the transport runs.
                 if (juce::String (trigger.name).startsWith ("playShift"))
                 {
                     // playingChanged makes the next tick take the new state, which enables the
                     // shift buttons.
                     rig.processor.playing = true;
                     rig.processor.playingChanged = true;
                     rig.tick();
                 }

                 if (arrange)
                     arrange (rig);
             },
             [trigger] (ActionRig& rig)
             {
                 rig.processor.forgetChanges();
                 rig.click (trigger.name);
             },
             [trigger, effect] (ActionRig& rig)
             {
                 // Exactly one report, with the value true, from the user interface.
                 EXPECT_EQ (rig.processor.sourcesOf (trigger.paramIndex), std::vector<int> { userInterface }) << "fired once";
                 EXPECT_EQ (rig.processor.valuesOf (trigger.paramIndex), std::vector<juce::var> { true });
                 // Waits up to 20000 for the engine to put the switch back to false.
                 ASSERT_TRUE (test::pumpUntil ([&] { return ! boolValue (rig, trigger.paramIndex); }, 20000)) << "fell back";
                 // Still one report: setting it back does not go through the change hook.
                 EXPECT_EQ (rig.processor.sourcesOf (trigger.paramIndex).size(), 1u) << "the fall back calls no reaction";

                 if (effect)
                     effect (rig);
             } };
}

/** A slider set as its own drag or typed value would set it. */
ActionCase sliderCase (const char* name, zan::SVGSlider* MainWidgets::*slider, double value, int paramIndex,
                       std::function<void (ActionRig&)> check)
{
    // ownTempo releases the tempo from the host so the tempo widgets are enabled; the other
    // sliders are unaffected by it. sendNotificationSync makes the change reach the engine before
    // setValue returns, as a drag would.
    return { std::string (name) + "Slider",
             [] (ActionRig& rig) { ownTempo (rig, 120.0); },
             [slider, value] (ActionRig& rig) { (rig.widgets().*slider)->setValue (value, juce::sendNotificationSync); },
             [paramIndex, check] (ActionRig& rig)
             {
                 expectOneUserChange (rig, paramIndex);
                 check (rig);
             } };
}

/** "bpmMult2" or "bpmDiv2" at a tempo. */
ActionCase tempoCase (const char* button, double before, std::optional<double> after)
{
    // "bpmMult2" at 120 becomes "bpmMult2From120"; at -1 "bpmMult2FromMinus1", since a test name
    // may not hold "-".
    return { (button + juce::String ("From") + juce::String (juce::roundToInt (before)).replace ("-", "Minus")).toStdString(),
             [before] (ActionRig& rig) { ownTempo (rig, before); },
             [button] (ActionRig& rig) { rig.click (button); },
             [before, after] (ActionRig& rig)
             {
                 // No expected tempo: the button must leave the tempo as it was and report
                 // nothing.
                 if (! after)
                 {
                     EXPECT_EQ (rig.processor.bpm, before);
                     expectNoChangeOf (rig, P::bpmIndex);
                     return;
                 }

                 EXPECT_EQ (rig.processor.bpm, *after);
                 const auto sources = rig.processor.sourcesOf (P::bpmIndex);
                 ASSERT_FALSE (sources.empty());
                 // The engine sets the new tempo itself, so the first change heard comes from the
                 // program, not the user.
                 EXPECT_EQ (sources.front(), program) << "the program's change";
                 EXPECT_TRUE (rig.processor.getParam (P::bpmIndex)->changedForUi.load()) << "to be shown";
                 // After the tick the slider holds the new tempo clamped to its own range, so at
                 // 1000 it shows maxBpm.
                 rig.tick();
                 // The slider shows what its range can hold.
                 EXPECT_EQ (rig.widgets().bpm->getValue(), juce::jlimit (MainComponent::minBpm, MainComponent::maxBpm, *after))
                     << "shown";
             } };
}

std::vector<ActionCase> actionCases()
{
    std::vector<ActionCase> cases;

    for (const auto& toggle : toggles)
        cases.push_back (toggleCase (toggle));

    cases.push_back ({ "click",
                       {},
                       [] (ActionRig&) {},
                       [] (ActionRig& rig)
                       {
                           // The click's mute is flipped by each press; the button is on when the
                           // click sounds, that is when mute is false. Two presses leave mute as
                           // it was, and each is checked not to be marked for the tick.
                           auto& mute = rig.processor.click->mute;
                           const bool mutedBefore = mute;

                           for (const bool muted : { ! mutedBefore, mutedBefore })
                           {
                               rig.click ("click");
                               EXPECT_EQ (rig.button ("click").getToggleState(), ! muted) << "on: the click sounds";
                               EXPECT_EQ (mute, muted);
                               EXPECT_FALSE (rig.processor.click->getParam (Click::muteIndex)->changedForUi.load());
                           }
                       } });

    // A std::function can be handed to switchCase as an arrange step.
    const std::function<void (ActionRig&)> withLoop = prepareWithLoop;

    for (const auto& trigger : switches)
    {
        const juce::String name (trigger.name);

        // recBars4 sets four bars; playShiftPlus3Beats asks for a shift of 3. With a time
        // signature of 3, playShiftMinus4Bars asks for -4 bars × 3 = -12, so the shift is counted
        // in beats.
        if (name == "recBars4")
            cases.push_back (switchCase (trigger, {}, [] (ActionRig& rig) { EXPECT_EQ (rig.processor.recBars, 4); }));
        else if (name == "playShiftPlus3Beats")
            cases.push_back (switchCase (trigger, {}, [] (ActionRig& rig) { EXPECT_EQ (rig.processor.requestedShift.load(), 3); }));
        else if (name == "playShiftMinus4Bars")
            cases.push_back (switchCase (
                trigger, [] (ActionRig& rig) { rig.set (P::timeSigNumIndex, 3); },
                [] (ActionRig& rig) { EXPECT_EQ (rig.processor.requestedShift.load(), -4 * 3); }));
        else if (name == "playSave")
            cases.push_back (switchCase (trigger, withLoop,
                                         [] (ActionRig& rig)
                                         {
                                             // The save runs as a job: after draining, one wav
                                             // file is found anywhere under the output folder.
                                             ASSERT_TRUE (test::drainJobs (rig.processor));
                                             const auto saved = rig.processor.getOutputFolder().findChildFiles (
                                                 juce::File::findFiles, true, "*.wav");
                                             EXPECT_EQ (saved.size(), 1);
                                         }));
        else
            cases.push_back (switchCase (trigger));
    }

    cases.push_back (sliderCase ("bpm", &MainWidgets::bpm, 130.0, P::bpmIndex,
                                 [] (ActionRig& rig) { EXPECT_NEAR (rig.processor.bpm, 130.0, 1.0e-3); }));
    // -20 dB is 10^(-20/20) = 0.1 as a linear gain.
    cases.push_back (sliderCase ("playGain", &MainWidgets::playGain, -20.0, P::playGainIndex,
                                 [] (ActionRig& rig) { EXPECT_NEAR (rig.processor.playGain, 0.1f, 1.0e-6f); }));
    // 6 dB is 10^(6/20) ≈ 1.9952623.
    cases.push_back (sliderCase ("recGain", &MainWidgets::recGain, 6.0, P::recGainIndex,
                                 [] (ActionRig& rig) { EXPECT_NEAR (rig.processor.recGain, 1.9952623f, 1.0e-5f); }));
    cases.push_back (sliderCase ("playBars", &MainWidgets::playBars, 8.0, P::playBarsIndex,
                                 [] (ActionRig& rig) { EXPECT_EQ (rig.processor.playBars, 8); }));
    cases.push_back (sliderCase ("recBars", &MainWidgets::recBars, 3.0, P::recBarsIndex,
                                 [] (ActionRig& rig) { EXPECT_EQ (rig.processor.recBars, 3); }));

    // Item id 3 gives startMode 2: the ids run one above the values.
    cases.push_back ({ "startModeManual",
                       {},
                       [] (ActionRig& rig) { rig.widgets().startMode->setSelectedId (3, juce::sendNotificationSync); },
                       [] (ActionRig& rig)
                       {
                           EXPECT_EQ (rig.processor.startMode, 2);
                           expectOneUserChange (rig, P::startModeIndex);
                       } });
    // Id 0 clears the selection; the parameter keeps 1 and nothing is heard.
    cases.push_back ({ "startModeNothingSelected",
                       [] (ActionRig& rig) { rig.set (P::startModeIndex, 1); rig.processor.forgetChanges(); },
                       [] (ActionRig& rig) { rig.widgets().startMode->setSelectedId (0, juce::sendNotificationSync); },
                       [] (ActionRig& rig)
                       {
                           EXPECT_EQ (rig.widgets().startMode->getSelectedId(), 0);
                           EXPECT_EQ (rig.processor.startMode, 1);
                           expectNoChangeOf (rig, P::startModeIndex);
                       } });

    cases.push_back ({ "fileNameTyped",
                       [] (ActionRig& rig) { rig.tick(); },
                       [] (ActionRig& rig) { rig.typeInto (*rig.widgets().fileName, "groove"); },
                       [] (ActionRig& rig)
                       {
                           // The name reaches the engine once the edit commits, but the output
                           // file's text changes only at the tick after the jobs have drained.
                           ASSERT_TRUE (test::pumpUntil ([&] { return rig.processor.fileName == "groove"; }, 10000));
                           expectOneUserChange (rig, P::fileNameIndex);
                           EXPECT_FALSE (rig.widgets().outputFile->getText().contains ("groove"));
                           ASSERT_TRUE (test::drainJobs (rig.processor));
                           rig.tick();
                           EXPECT_TRUE (rig.widgets().outputFile->getText().contains ("groove"))
                               << rig.widgets().outputFile->getText();
                       } });
    cases.push_back ({ "tagTyped",
                       [] (ActionRig& rig) { rig.tick(); },
                       [] (ActionRig& rig) { rig.typeIntoTag ("drums"); },
                       [] (ActionRig& rig)
                       {
                           // typeIntoTag already waited for the content, so this checks its exact
                           // value.
                           EXPECT_EQ (rig.processor.content, "drums");
                           expectOneUserChange (rig, P::contentIndex);
                           ASSERT_TRUE (test::drainJobs (rig.processor));
                           rig.tick();
                           EXPECT_TRUE (rig.widgets().outputFile->getText().contains ("drums"))
                               << rig.widgets().outputFile->getText();
                       } });

    cases.push_back (tempoCase ("bpmMult2", 120.0, 240.0));
    cases.push_back (tempoCase ("bpmDiv2", 120.0, 60.0));
    // Beyond the slider's range: as far as the bpm parameter's (at most 1000), never backwards.
    cases.push_back (tempoCase ("bpmMult2", 300.0, 600.0));
    cases.push_back (tempoCase ("bpmMult2", 600.0, 1000.0));
    cases.push_back (tempoCase ("bpmDiv2", 30.0, 15.0));
    // A negative tempo is neither doubled nor halved, and nothing is heard.
    cases.push_back (tempoCase ("bpmMult2", -1.0, std::nullopt));
    cases.push_back (tempoCase ("bpmDiv2", -1.0, std::nullopt));

    // "drums" is not listed yet: it goes into the first empty entry, the eighth, the combo gains
    // it and its list pops up. A second press finds it listed and changes nothing.
    cases.push_back ({ "addTagNew",
                       {},
                       [] (ActionRig& rig)
                       {
                           rig.typeIntoTag ("drums");
                           rig.click ("addTag");
                       },
                       [] (ActionRig& rig)
                       {
                           test::pumpMessages (50);
                           auto& box = *rig.widgets().tag;
                           EXPECT_EQ (tagList (rig), tagListOf ({ "beats", "bass", "keys", "guitar", "brass", "instru", "fx", "drums" }));
                           EXPECT_EQ (comboItemsKeepingShown (box),
                                      juce::StringArray ("beats", "bass", "keys", "guitar", "brass", "instru", "fx", "drums"));
                           EXPECT_EQ (rig.processor.content, "drums");
                           EXPECT_TRUE (box.isPopupOpen()) << "the list shows the new tag in its place";

                           box.hidePopup();
                           rig.processor.forgetChanges();
                           rig.click ("addTag");
                           EXPECT_EQ (tagList (rig)[8], juce::String()) << "a second press adds nothing";
                           EXPECT_EQ (box.getNumItems(), 8);
                           EXPECT_FALSE (box.isPopupOpen());
                           expectNoChangeOf (rig, P::contentIndex);
                       } });
    // A tag already in the list adds nothing, keeps the list closed and reports no content change.
    cases.push_back ({ "addTagListed",
                       {},
                       [] (ActionRig& rig)
                       {
                           rig.typeIntoTag ("bass");
                           rig.processor.forgetChanges();
                           rig.click ("addTag");
                       },
                       [] (ActionRig& rig)
                       {
                           EXPECT_EQ (tagList (rig), defaultTagList);
                           EXPECT_EQ (rig.widgets().tag->getNumItems(), 7);
                           EXPECT_FALSE (rig.widgets().tag->isPopupOpen());
                           expectNoChangeOf (rig, P::contentIndex);
                       } });
    // Every entry holds t0 … t999, so there is no room: "drums" is not added and the last entry
    // keeps its value.
    cases.push_back ({ "addTagFullList",
                       [] (ActionRig& rig)
                       {
                           std::vector<juce::String> full;
                           for (int i = 0; i < P::numContentPrefixes; ++i)
                               full.push_back ("t" + juce::String (i));
                           useTags (rig, full);
                       },
                       [] (ActionRig& rig)
                       {
                           rig.typeIntoTag ("drums");
                           rig.processor.forgetChanges();
                           rig.click ("addTag");
                       },
                       [] (ActionRig& rig)
                       {
                           EXPECT_EQ (tagList (rig).back(), "t999");
                           EXPECT_EQ (std::count (rig.processor.contentPrefixes.begin(), rig.processor.contentPrefixes.end(), "drums"), 0);
                           EXPECT_EQ (rig.widgets().tag->getNumItems(), P::numContentPrefixes);
                           EXPECT_FALSE (rig.widgets().tag->isPopupOpen());
                           expectNoChangeOf (rig, P::contentIndex);
                       } });

    // "bass" is listed twice; deleting it removes both and moves the remaining tags up in order,
    // with the rest empty. The shown text and the content become empty and the list pops up.
    cases.push_back ({ "deleteTag",
                       [] (ActionRig& rig) { useTags (rig, tagListOf ({ "beats", "bass", "keys", "bass", "fx" })); },
                       [] (ActionRig& rig)
                       {
                           rig.typeIntoTag ("bass");
                           rig.click ("deleteTag");
                       },
                       [] (ActionRig& rig)
                       {
                           test::pumpMessages (50);
                           auto& box = *rig.widgets().tag;
                           EXPECT_EQ (tagList (rig), tagListOf ({ "beats", "keys", "fx" })) << "1000 entries, the others in order";
                           EXPECT_EQ (comboItemsKeepingShown (box), juce::StringArray ("beats", "keys", "fx"));
                           EXPECT_EQ (box.getText(), juce::String());
                           EXPECT_EQ (rig.processor.content, juce::String());
                           EXPECT_TRUE (box.isPopupOpen());
                       } });
    // With no tag text, deleting removes nothing and leaves the list closed.
    cases.push_back ({ "deleteTagEmptyText",
                       [] (ActionRig& rig) { rig.processor.forgetChanges(); },
                       [] (ActionRig& rig) { rig.click ("deleteTag"); },
                       [] (ActionRig& rig)
                       {
                           EXPECT_EQ (tagList (rig), defaultTagList);
                           EXPECT_EQ (rig.widgets().tag->getNumItems(), 7);
                           EXPECT_FALSE (rig.widgets().tag->isPopupOpen());
                           expectNoChangeOf (rig, P::contentIndex);
                       } });

    // A file named for its tempo, one bar long at 90 in 4/4.
    const auto grooveAt90 = [] { return test::documents ("loops/groove 90.wav"); };

    // 128000 samples at 48 kHz last about 2.667 s, four beats at 90 (0.667 s a beat), matching the
    // tempo in the file's name. The chooser starts in addFileDefaultFolder and then remembers the
    // chosen file's folder.
    cases.push_back ({ "playLoadConfirmed",
                       [grooveAt90] (ActionRig& rig)
                       {
                           // The tempo comes from the file when it does not follow the host's.
                           ownTempo (rig, 120.0);
                           prepareWithLoop (rig);
                           test::writeAudio (grooveAt90(), test::makeAudio (2, 128000, test::ramp), 48000.0);
                           rig.processor.addFileDefaultFolder = tempFile ("start").getFullPathName();
                           rig.chooser.answer = grooveAt90();
                       },
                       [] (ActionRig& rig)
                       {
                           // The history's position before the click, so exactly one undoable load
                           // can be checked.
                           rig.undoIndexBefore = rig.processor.undoHistory.undoIndex;
                           rig.click ("playLoad");
                       },
                       [grooveAt90] (ActionRig& rig)
                       {
                           ASSERT_TRUE (test::pumpUntil ([&] { return rig.processor.getPlayerFileName().contains ("groove"); }, 20000));
                           ASSERT_TRUE (test::drainJobs (rig.processor));

                           EXPECT_EQ (rig.chooser.asked, juce::StringArray ("Please select an audio file...",
                                                                             tempFile ("start").getFullPathName(),
                                                                             "*.wav;*.mp3;*.flac;*.aiff;*.ogg"));
                           EXPECT_TRUE (rig.processor.getPlayerFileName().endsWith ("groove 90.wav"));
                           EXPECT_EQ (rig.processor.undoHistory.undoIndex.load(), rig.undoIndexBefore + 1) << "one undoable load";
                           EXPECT_EQ (rig.processor.bpm, 90.0) << "the tempo detected";
                           EXPECT_EQ (rig.processor.addFileDefaultFolder, grooveAt90().getParentDirectory().getFullPathName());
                       } });
    // The chooser script keeps an empty answer, which cancels: no load, no new undo step, the
    // start folder unchanged.
    cases.push_back ({ "playLoadCancelled",
                       [] (ActionRig& rig)
                       {
                           prepareWithLoop (rig);
                           rig.processor.addFileDefaultFolder = tempFile ("start").getFullPathName();
                       },
                       [] (ActionRig& rig)
                       {
                           rig.undoIndexBefore = rig.processor.undoHistory.undoIndex;
                           rig.click ("playLoad");
                       },
                       [] (ActionRig& rig)
                       {
                           // The reply comes on a later message, so the test waits for the request
                           // and then pumps for the callback.
                           ASSERT_TRUE (test::pumpUntil ([&] { return rig.chooser.opened == 1; }, 10000));
                           test::pumpMessages (50);
                           ASSERT_TRUE (test::drainJobs (rig.processor));

                           EXPECT_TRUE (rig.processor.getPlayerFileName().endsWith ("first.wav"));
                           EXPECT_EQ (rig.processor.undoHistory.undoIndex.load(), rig.undoIndexBefore);
                           EXPECT_EQ (rig.processor.addFileDefaultFolder, tempFile ("start").getFullPathName());
                       } });

    // The chooser starts in the output folder in effect; the chosen one is stored, and the engine
    // marks it again to be shown.
    cases.push_back ({ "selectOutputFolderConfirmed",
                       [] (ActionRig& rig)
                       {
                           tempFile ("takes").createDirectory();
                           rig.chooser.answer = tempFile ("takes");
                           rig.processor.forgetChanges();
                       },
                       [] (ActionRig& rig) { rig.click ("selectOutputFolder"); },
                       [] (ActionRig& rig)
                       {
                           ASSERT_TRUE (test::pumpUntil ([&] { return rig.chooser.opened == 1; }, 10000));
                           test::pumpMessages (50);
                           EXPECT_EQ (rig.chooser.asked, juce::StringArray ("Please enter a root folder...",
                                                                             P::defaultOutputFolder().getFullPathName()))
                               << "starts in the folder in effect";
                           EXPECT_EQ (rig.processor.outputFolder, tempFile ("takes").getFullPathName());
                           expectOneUserChange (rig, P::outputFolderIndex, ShownBack::byTheEngine);
                       } });
    // An empty answer cancels: the folder stays the default and nothing is heard.
    cases.push_back ({ "selectOutputFolderCancelled",
                       [] (ActionRig& rig) { rig.processor.forgetChanges(); },
                       [] (ActionRig& rig) { rig.click ("selectOutputFolder"); },
                       [] (ActionRig& rig)
                       {
                           ASSERT_TRUE (test::pumpUntil ([&] { return rig.chooser.opened == 1; }, 10000));
                           test::pumpMessages (50);
                           EXPECT_EQ (rig.processor.outputFolder, P::defaultOutputFolder().getFullPathName());
                           expectNoChangeOf (rig, P::outputFolderIndex);
                       } });

    // With the tempo folder on, the output folder is a subfolder of "takes" that does not exist
    // yet; the opener is given "takes", the folder that does.
    cases.push_back ({ "openOutputFolderBeforeItsTempoFolderIsMade",
                       [] (ActionRig& rig)
                       {
                           tempFile ("takes").createDirectory();
                           rig.set (P::outputFolderIndex, tempFile ("takes").getFullPathName());
                           rig.set (P::bpmFolderOnIndex, true);
                           rig.processor.latchNamingSettings();
                           ASSERT_FALSE (rig.processor.getOutputFolder().isDirectory());
                           ASSERT_TRUE (rig.processor.getOutputFolder().isAChildOf (tempFile ("takes")));
                       },
                       [] (ActionRig& rig)
                       {
                           // Scoped to the act, so PATH is back to normal before check runs.
                           test::FakeOpener opener;
                           rig.click ("openOutputFolder");
                           const auto run = opener.waitForRun();
                           ASSERT_TRUE (run.has_value());
                           ASSERT_EQ (run->arguments.size(), 1);
                           EXPECT_EQ (run->arguments[0], tempFile ("takes").getFullPathName());
                       },
                       [] (ActionRig&) {} });

    const auto defaultSettings = [] { return test::documents ("Tessaroon/Plugin/DefaultSettings.xml"); };

    // Default settings take the file name but not the player's file or its content, while a saved
    // state keeps the player. A successful save opens no dialog.
    cases.push_back ({ "saveAsDefault",
                       [] (ActionRig& rig)
                       {
                           rig.set (P::fileNameIndex, "groove");
                           rig.set (P::playerFileNameIndex, tempFile ("loop.wav").getFullPathName());
                       },
                       [] (ActionRig& rig) { rig.click ("saveAsDefault"); },
                       [defaultSettings] (ActionRig& rig)
                       {
                           const auto saved = defaultSettings().loadFileAsString();
                           EXPECT_TRUE (saved.contains ("\"groove\"")) << saved;
                           EXPECT_FALSE (saved.contains ("playerFileName"));
                           EXPECT_FALSE (saved.contains ("playerFileContent"));

                           juce::XmlElement state ("state");
                           rig.processor.saveToXml (&state, true, true, PluginParameters::XmlMode::state);
                           EXPECT_TRUE (state.toString().contains ("playerFileName")) << "the state keeps the player";
                           EXPECT_NE (rig.processor.dialog.state, PluginParameters::DialogComponent::stateOpen);
                       } });
    // The save fails: a message is logged and a notice opens with the settings file's path and
    // only its OK button.
    cases.push_back ({ "saveAsDefaultFailing",
                       [defaultSettings] (ActionRig&)
                       {
                           // A file where the settings folder belongs: nothing can be written there.
                           defaultSettings().getParentDirectory().deleteRecursively();
                           // File::create makes an empty file at the folder's path.
                           defaultSettings().getParentDirectory().create();
                       },
                       [] (ActionRig& rig)
                       {
                           test::CapturingLogger log;
                           rig.click ("saveAsDefault");
                           EXPECT_TRUE (log.messages.joinIntoString ("\n").contains ("could not be saved"))
                               << log.messages.joinIntoString ("\n");
                       },
                       [defaultSettings] (ActionRig& rig)
                       {
                           auto& dialog = rig.processor.dialog;
                           EXPECT_EQ (dialog.state, PluginParameters::DialogComponent::stateOpen);
                           EXPECT_EQ (dialog.getContent(), &rig.processor.noticeText);
                           EXPECT_TRUE (rig.processor.noticeText.label->getText().contains (defaultSettings().getFullPathName()));
                           EXPECT_TRUE (dialog.okButton->isVisible());
                           EXPECT_FALSE (dialog.cancelButton->isVisible());
                       } });

    // The flag is set directly, without the hook; opening the settings page must refresh the view
    // before the click returns.
    cases.push_back ({ "settings",
                       [] (ActionRig& rig)
                       {
                           // Marked as the engine marks a change: the page opens with it shown.
                           rig.processor.recMute = true;
                           rig.processor.getParam (P::recMuteIndex)->changedForUi = true;
                       },
                       [] (ActionRig& rig) { rig.click ("settings"); },
                       [] (ActionRig& rig)
                       {
                           auto& dialog = rig.processor.dialog;
                           EXPECT_EQ (dialog.state, PluginParameters::DialogComponent::stateOpen);
                           EXPECT_EQ (dialog.getContent(), &rig.processor.settingsComponent);
                           EXPECT_EQ (dialog.contentWidth, 500);
                           EXPECT_EQ (dialog.contentHeight, 520);
                           EXPECT_TRUE (dialog.okButton->isVisible());
                           EXPECT_FALSE (dialog.cancelButton->isVisible());
                           EXPECT_FALSE (dialog.dontShowAgainButton->isVisible());
                           EXPECT_TRUE (rig.button ("recMute").getToggleState()) << "refreshed before the click returned";
                       } });

    // The about screen is raised over every other child and hidden by a click anywhere on it.
    cases.push_back ({ "about",
                       {},
                       [] (ActionRig& rig) { rig.click ("about"); },
                       [] (ActionRig& rig)
                       {
                           auto* about = rig.widgets().aboutScreen;
                           ASSERT_NE (about, nullptr);
                           EXPECT_TRUE (about->isVisible());
                           EXPECT_EQ (rig.view->getIndexOfChildComponent (about), rig.view->getNumChildComponents() - 1)
                               << "above the views";

                           rig.clickOn (*about, juce::Point<float> (4.0f, 4.0f));
                           EXPECT_FALSE (about->isVisible()) << "a click on the screen hides it";
                       } });

    // The website link is on the about screen, hence the click in arrange.
    cases.push_back ({ "website",
                       [] (ActionRig& rig) { rig.click ("about"); },
                       [] (ActionRig& rig)
                       {
                           test::FakeOpener opener;
                           ASSERT_NE (rig.widgets().website, nullptr);
                           rig.clickOn (*rig.widgets().website);
                           const auto run = opener.waitForRun();
                           ASSERT_TRUE (run.has_value());
                           ASSERT_EQ (run->arguments.size(), 1);
                           EXPECT_EQ (run->arguments[0], getProductWebPageUrl());
                           EXPECT_TRUE (run->arguments[0].endsWith ("/tessaroon/"));
                       },
                       [] (ActionRig&) {} });

    return cases;
}

class Actions : public ::testing::TestWithParam<ActionCase>
{
};

// Every case then also has to leave nothing undoable and its jobs finished before the rig goes.
TEST_P (Actions, reachTheEngineAsTheUsersOwnChangesWithoutUndo)
{
    const auto& c = GetParam();
    ActionRig rig;

    if (c.arrange)
        c.arrange (rig);

    // A fatal failure in arrange (an ASSERT) would leave act and check working on a rig not set
    // up.
    if (HasFatalFailure())
        return;

    c.act (rig);
    c.check (rig);

    auto* undo = rig.processor.undoManager;
    EXPECT_TRUE (undo == nullptr || ! undo->canUndo()) << "the view's changes are not undoable";
    ASSERT_TRUE (test::drainJobs (rig.processor));
}

// Each instance is named after its case, so a failing widget is named in the output.
INSTANTIATE_TEST_SUITE_P (MainView, Actions, ::testing::ValuesIn (actionCases()),
                          [] (const ::testing::TestParamInfo<ActionCase>& row) { return row.param.name; });

/** The settings page's crossfade slider, found by its range as the user sees it (in ms). */
juce::Slider& crossFadeSlider (MyPluginProcessor& processor)
{
    // Returns the first child slider whose maximum is 500, and throws when the page has none.
    for (auto* child : processor.settingsComponent.getChildren())
        if (auto* slider = dynamic_cast<juce::Slider*> (child); slider != nullptr && slider->getMaximum() == 500.0)
            return *slider;

    throw std::runtime_error ("no crossfade slider");
}

TEST (MainViewTypedValues, aTypedTempoOrCrossfadeIsKeptExactlyThroughAStateAndABarRescaling)
{
    struct Case
    {
        const char* what;
        std::function<void (ActionRig&)> type;
        int paramIndex;
        double kept;
        int barsAfter; ///< 5 bars at 120 rescaled to the typed tempo, halves to even
    };

    const auto tempo = [] (const char* text)
    {
        return [text] (ActionRig& rig)
        {
            rig.typeInto (*rig.widgets().bpm->getValueLabel(), text);
            // 120 is the starting tempo; a change means the typed value has reached the engine.
            ASSERT_TRUE (test::pumpUntil ([&] { return rig.processor.bpm != 120.0; }, 10000));
        };
    };

    const auto crossFade = [] (double milliseconds)
    {
        return [milliseconds] (ActionRig& rig)
        {
            rig.click ("settings");
            // The slider is in milliseconds while the parameter holds seconds: 50 ms is kept as
            // 0.05.
            crossFadeSlider (rig.processor).setValue (milliseconds, juce::sendNotificationSync);
        };
    };

    // The bar counts are 5 × new tempo / 120: 60 gives 2.5 → 2, 97 gives 4.04 → 4, 133 gives 5.54
    // → 6, 174 gives 7.25 → 7. A crossfade leaves them at 5.
    const Case cases[] {
        { "tempo 60", tempo ("60"), P::bpmIndex, 60.0, 2 },
        { "tempo 97", tempo ("97"), P::bpmIndex, 97.0, 4 },
        { "tempo 133", tempo ("133"), P::bpmIndex, 133.0, 6 },
        { "tempo 174", tempo ("174"), P::bpmIndex, 174.0, 7 },
        { "crossfade 50 ms", crossFade (50.0), P::crossFadeLengthInSecIndex, 0.05, 5 },
        { "crossfade 33 ms", crossFade (33.0), P::crossFadeLengthInSecIndex, 0.033, 5 },
        { "crossfade 7 ms", crossFade (7.0), P::crossFadeLengthInSecIndex, 0.007, 5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ActionRig rig;
        // Set as the program would, so the bars and crossfade start from known values at 120.
        rig.set (P::bpmSyncIndex, false); // the tempo is the user's own
        rig.set (P::crossFadeLengthInSecIndex, 0.1);
        rig.set (P::playBarsIndex, 5);
        rig.set (P::recBarsIndex, 5);
        // Shown as the user then sees them.
        rig.processor.setChangedFlags (true, true);
        rig.tick();
        c.type (rig);

        if (HasFatalFailure())
            return;

        const auto valueOf = [&c] (MyPluginProcessor& p) { return static_cast<double> (p.getParam (c.paramIndex)->getValueAsVar()); };
        // Exact equality; the failure message prints 17 digits to show any rounding.
        EXPECT_EQ (valueOf (rig.processor), c.kept) << juce::String (valueOf (rig.processor), 17);
        EXPECT_EQ (rig.processor.playBars, c.barsAfter);
        EXPECT_EQ (rig.processor.recBars, c.barsAfter);

        juce::MemoryBlock state;
        rig.processor.getStateInformation (state);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
        ASSERT_NE (xml, nullptr);
        // A crossfade of 0.05 is expected to be missing from the state and read back the fallback,
        // while every other kept value is written with XmlNumbers' formatting.
        EXPECT_EQ (xml->getStringAttribute (rig.processor.getParam (c.paramIndex)->id, "as its default"),
                   c.kept == 0.05 ? juce::String ("as its default") : PluginParameters::XmlNumbers::fromDouble (c.kept));

        // A fresh processor restored from the state must get the same exact value and the rescaled
        // bar count.
        MyPluginProcessor restored (true);
        restored.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        EXPECT_EQ (valueOf (restored), c.kept);
        EXPECT_EQ (restored.playBars, c.barsAfter);
        ASSERT_TRUE (test::drainJobs (rig.processor));
        ASSERT_TRUE (test::drainJobs (restored));
    }
}

} // namespace
} // namespace tessaroon
