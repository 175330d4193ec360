// The one change path: who is told what, for sets from the editor, the owner, undo and redo.

#include "FixtureProcessor.h"
#include "TestSupport.h"

using namespace PluginParameters;
using namespace tessaroon::test;

namespace
{
    // Fixture: one automatable int parameter at index 0, ranging from 0 to 100 and bound to value,
    // with a recorder of what the host is told.
    struct Percent : ::testing::Test
    {
        int value = 0;
        std::unique_ptr<LambdaProcessor> processor = std::make_unique<LambdaProcessor> ([this] (LambdaProcessor& g)
        {
            g.addIntParam (0, "percent", true, SaveType::all, &value, 0, 100);
        });
        HostRecorder host { *processor };
        // Taken after host is built, because members are initialised in declaration order.
        Param& param = *processor->getParam (0);
    };
}

TEST_F (Percent, editorSetTellsTheHostTheRequestedValueAndCallsTheGroup)
{
    param.setNormalisedValueFromUi (0.505f, nullptr, false, ChangeSource::userInterface);

    ASSERT_EQ (host.values().size(), 1u);
    // 0.505 maps to 50.5 in the 0 to 100 range. The int ends at 50, but the host is told the raw
    // 0.505.
    EXPECT_EQ (host.values()[0].newValue, 0.505f) << "the requested value, before rounding";
    EXPECT_EQ (value, 50);
    EXPECT_EQ (processor->calls, (std::vector<HookCall> { { 0, ChangeSource::userInterface } }));
    EXPECT_FALSE (param.changedForUi);

    // A second identical set still reaches the host, but the group hook is not called again
    // because the value did not change.
    param.setNormalisedValueFromUi (0.505f, nullptr, false, ChangeSource::userInterface);
    EXPECT_EQ (host.values().size(), 2u) << "the host is told even when nothing changes";
    EXPECT_EQ (processor->calls.size(), 1u);
    EXPECT_FALSE (param.changedForUi);
}

TEST_F (Percent, ownerNotificationsReportTheCurrentValueAndMarkTheUi)
{
    value = 30;
    // The owner changed value directly, so the host is told 30 / 100 = 0.3. The true first
    // argument marks the parameter for the UI.
    param.notifyValueChanged (true, ChangeSource::program);

    EXPECT_FLOAT_EQ (host.values().at (0).newValue, 0.3f);
    EXPECT_EQ (processor->calls, (std::vector<HookCall> { { 0, ChangeSource::program } }));
    EXPECT_TRUE (param.changedForUi);

    param.changedForUi = false;
    // The silent variant still tells the host, but calls no group hook and leaves the UI mark
    // alone.
    param.notifyValueChangedSilently (false, ChangeSource::program);
    EXPECT_EQ (host.values().size(), 2u);
    EXPECT_EQ (processor->calls.size(), 1u);
    EXPECT_FALSE (param.changedForUi);
}

TEST_F (Percent, hostGestureWrapsTheNotification)
{
    // With hostGesture set, the single value notification comes between a gesture begin and a
    // gesture end.
    param.hostGesture = true;
    param.setValueFromVar (40, nullptr, false, ChangeSource::userInterface);

    ASSERT_EQ (host.events.size(), 3u);
    EXPECT_EQ (host.events[0].kind, HostRecorder::Event::gestureBegin);
    EXPECT_EQ (host.events[1].kind, HostRecorder::Event::value);
    EXPECT_EQ (host.events[2].kind, HostRecorder::Event::gestureEnd);
    EXPECT_EQ (value, 40);
}

// bpm and the click's file are not automatable, so setting them sends nothing to the host.
TEST (ChangeDispatch, nonAutomatableParametersNeverReachTheHost)
{
    FixtureProcessor p;
    HostRecorder host (p);

    p.getParam (FixtureProcessor::bpmIndex)->setValueFromVar (90.0, nullptr, false, ChangeSource::userInterface);
    p.click.getParam (ClickGroup::fileIndex)->setValueFromVar ("click.wav", nullptr, false, ChangeSource::userInterface);

    // The value passes through a float normalised value, so 90 is only matched to within 1e-4.
    EXPECT_NEAR (p.bpm, 90.0, 1e-4) << "set through a single-precision normalised value";
    EXPECT_EQ (p.click.file, "click.wav");
    EXPECT_TRUE (host.events.empty());
}

TEST (ChangeDispatch, unsavedMarksFollowOnlyPresetSavedParameters)
{
    FixtureProcessor p;
    p.setNonSavedChanges (false);

    // -1 on the log scale is the decade 10^-1 = 0.1. playGain is not saved in presets, so the
    // processor stays unmarked.
    p.getParam (FixtureProcessor::playGainIndex)->setValueFromVar (-1.0, nullptr, false, ChangeSource::userInterface);
    EXPECT_NEAR (p.playGain, 0.1f, 1e-6f);
    EXPECT_FALSE (p.nonSavedChanges);

    // The click's mute is preset-saved: it marks the child group, and the mark reaches the parent.
    p.click.getParam (ClickGroup::muteIndex)->setValueFromVar (true, nullptr, false, ChangeSource::userInterface);
    EXPECT_TRUE (p.click.nonSavedChanges);
    EXPECT_TRUE (p.nonSavedChanges);
}

TEST (ChangeDispatch, childChangesCallTheChildThenTheParent)
{
    FixtureProcessor p;
    p.click.getParam (ClickGroup::muteIndex)->setValueFromVar (true, nullptr, false, ChangeSource::userInterface);

    // The child's own hook runs first, then the parent's childChanged with the child's number.
    EXPECT_EQ (p.log, (std::vector<std::string> { "Click.changed", "Tessaroon.childChanged:0" }));
    EXPECT_EQ (p.childCalls, (std::vector<HookCall> { { ClickGroup::muteIndex, ChangeSource::userInterface } }));
}

TEST (ChangeDispatch, logarithmicUiValuesAreDecades)
{
    FixtureProcessor p;
    auto& gain = *p.getParam (FixtureProcessor::playGainIndex);

    // UI values are base-10 exponents: -2.99 gives 10^-2.99. The bottom value -3 gives exactly 0
    // instead of 10^-3.
    gain.setValueFromVar (-2.99, nullptr, false, ChangeSource::userInterface);
    EXPECT_NEAR (p.playGain, std::pow (10.0f, -2.99f), 1e-7f);

    gain.setValueFromVar (-3.0, nullptr, false, ChangeSource::userInterface);
    EXPECT_EQ (p.playGain, 0.0f);
}

TEST (ChangeDispatch, undoableSetsMakeNamedTransactionsAndUndoMarksTheUi)
{
    FixtureProcessor p;
    auto* undo = p.undoManager;
    auto& bars = *p.getParam (FixtureProcessor::recBarsIndex);

    // Each set without joining opens its own transaction, named after the parameter.
    bars.setValueFromVar (8, undo, false, ChangeSource::userInterface);
    bars.setValueFromVar (12, undo, false, ChangeSource::userInterface);
    EXPECT_EQ (p.recBars, 12);
    EXPECT_EQ (undo->getUndoDescriptions(), juce::StringArray ("Param: 'recBars' changed.", "Param: 'recBars' changed."));
    EXPECT_FALSE (bars.changedForUi);

    // Undo restores 8, reports the change as coming from the program and marks the UI. Redo does
    // the same for 12.
    ASSERT_TRUE (undo->undo());
    EXPECT_EQ (p.recBars, 8);
    EXPECT_TRUE (bars.changedForUi);
    EXPECT_EQ (p.calls.back(), (HookCall { FixtureProcessor::recBarsIndex, ChangeSource::program }));

    bars.changedForUi = false;
    ASSERT_TRUE (undo->redo());
    EXPECT_EQ (p.recBars, 12);
    EXPECT_TRUE (bars.changedForUi);
}

TEST (ChangeDispatch, textEditsJoinAndUnchangedTextMakesNoTransaction)
{
    FixtureProcessor p;
    auto* undo = p.undoManager;
    auto& file = *p.click.getParam (ClickGroup::fileIndex);

    // The first edit opens a transaction and the second joins it. The third changes nothing, so it
    // adds no action: one transaction holding two actions.
    file.setValueFromVar ("a", undo, false, ChangeSource::userInterface);
    file.setValueFromVar ("ab", undo, true, ChangeSource::userInterface);
    file.setValueFromVar ("ab", undo, true, ChangeSource::userInterface);
    EXPECT_EQ (p.click.file, "ab");
    EXPECT_EQ (undo->getUndoDescriptions().size(), 1);
    EXPECT_EQ (undo->getNumActionsInCurrentTransaction(), 2);

    // Undoing the joined transaction goes back past both edits to the empty text it started from.
    ASSERT_TRUE (undo->undo());
    EXPECT_EQ (p.click.file, "");
    EXPECT_TRUE (file.changedForUi);
}

TEST (ChangeDispatch, aJoinedTextEditAfterAnotherParameterStartsItsOwnTransaction)
{
    FixtureProcessor p;
    auto* undo = p.undoManager;

    // Three sets with two joined ones still give two transactions, because the second text edit
    // follows a change to another parameter.
    p.click.getParam (ClickGroup::fileIndex)->setValueFromVar ("a", undo, false, ChangeSource::userInterface);
    p.getParam (FixtureProcessor::recBarsIndex)->setValueFromVar (2, undo, true, ChangeSource::userInterface);
    p.click.getParam (ClickGroup::fileIndex)->setValueFromVar ("ab", undo, true, ChangeSource::userInterface);

    EXPECT_EQ (undo->getUndoDescriptions().size(), 2);
}

TEST (ChangeDispatch, parametersThatChangeInAThreadReactOnThePool)
{
    // The hook runs off the message thread here, so calls is guarded by lock and every read in the
    // test takes the same lock.
    struct Recorder : LambdaProcessor
    {
        using LambdaProcessor::LambdaProcessor;

        void parameterChanged (int paramIndex, int source) override
        {
            const juce::ScopedLock sl (lock);
            calls.push_back ({ paramIndex, source });
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        }

        juce::CriticalSection lock;
        bool onMessageThread = true;
    };

    int value = 0;
    Recorder p ([&] (LambdaProcessor& g) { g.addIntParam (0, "percent", true, SaveType::all, &value, 0, 100); });
    auto& param = *p.getParam (0);
    param.runAfterChangeInThread = true;

    // The host path reports ChangeSource::host, and the UI set after it reports userInterface.
    // Both are expected in that order.
    p.setParameter (param.index, 0.25f);
    param.setValueFromVar (75, nullptr, false, ChangeSource::userInterface);

    // The hooks run on the pool, so the test pumps until both have arrived or 5000 has passed.
    ASSERT_TRUE (pumpUntil ([&] { const juce::ScopedLock sl (p.lock); return p.calls.size() == 2; }, 5000));
    EXPECT_EQ (p.calls, (std::vector<HookCall> { { 0, ChangeSource::host }, { 0, ChangeSource::userInterface } }));
    EXPECT_FALSE (p.onMessageThread);
    EXPECT_EQ (value, 75);
    // The host's 0.25 changed the value from 0 to 25, which is why the UI is marked.
    EXPECT_TRUE (param.changedForUi) << "the host set marks the UI when it changed the value";
}
