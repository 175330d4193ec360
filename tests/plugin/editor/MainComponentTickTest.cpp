/*
 * Tests that the main view's tick copies into its widgets only those processor values whose change
 * marks are set, and takes each mark it shows. TickedRig builds a view, marks everything and ticks
 * once, so each test starts from a view that matches the processor and then sees only what it
 * marks itself. Helpers fire a switch from a learned MIDI control and fill a player slot with a
 * silent WAV as a load would. A parameterised suite pairs each change with a check of the next
 * tick's result; other tests cover transport-bound enabling, loop display ranges, loaded state and
 * ticks that never wait on the processor's locks.
 */
#include "MainViewRig.h"

#include <TestSupport.h>
#include <UserInput.h>

#include <gtest/gtest.h>

#include <thread>

namespace tessaroon
{
namespace
{

using P = MyPluginProcessor;

/** A rig whose view has had its first tick: from here on only marked changes show. */
struct TickedRig : test::MainViewRig
{
    explicit TickedRig (const juce::String& skin = MainComponent::compiledSkin())
    {
        // The view is built before the marks are set, so the tick below is the first one it sees,
        // and with every flag set it shows every processor value once.
        makeView (skin);
        processor.setChangedFlags (true, true);
        ticks (1);
    }

    const MainWidgets& w() const { return view->getWidgets(); }
    // EXPECT is used because ASSERT can only return from a void function; a missing button is
    // reported with its index and the lookup goes on.
    zan::SVGButton& button (int index) const
    {
        auto* found = w().buttonFor (index);
        EXPECT_NE (found, nullptr) << index;
        return *found;
    }
};

/** A learned MIDI control triggers a switch with a note-on: it becomes true and is marked. */
void triggerFromMidi (test::MainViewRig& rig, int index)
{
    PluginParameters::MidiControl control (rig.processor.getParam (index), false, true, true, false, 60, 1);
    // In JUCE's note-on the arguments are channel 1, note 60 and full velocity; the control was
    // given the same 60 and 1, so this message is the one it answers.
    control.apply (juce::MidiMessage::noteOn (1, 60, 1.0f));
}

juce::File writeWav (const juce::File& file, double seconds)
{
    file.getParentDirectory().createDirectory();
    // FileOutputStream writes at the end of an existing file, so the old file is deleted first to
    // make the new one exactly `seconds` long; the directory is created because the stream cannot
    // open a file in a missing folder.
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 16, {}, 0));
    // For 3.0 seconds this is 144000 samples of silence; the writer owns the stream and closes it
    // when it is destroyed at return, so the file is complete before anyone opens it.
    juce::AudioBuffer<float> silence (1, (int) (seconds * 48000.0));
    silence.clear();
    writer->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples());
    return file;
}

/** Puts `seconds` of audio into a player slot as a load does: its file, then its player. */
juce::File fillSlot (MyPluginProcessor& processor, int slot, double seconds)
{
    // The file is written before the player opens it, so the player reads the new audio.
    const auto file = writeWav (processor.playerFile (slot), seconds);
    processor.loopPlayback.setPlayer (slot, AudioPlayer::open (file, processor.formatManager, 512, 48000.0, 0.05).player);
    return file;
}

// hostSets changes the value without notification and only the tick shows it; the click-counting
// view proves that no handler ran, and the cleared flag proves the tick took the mark.
TEST (MainViewTick, aHostChangeShowsOnTheNextTickWithoutReachingTheViewsHandlers)
{
    test::MainViewRig rig;
    auto& view = rig.makeClickCountingView();
    rig.processor.setChangedFlags (true, true);
    rig.ticks (1);
    auto* recMute = view.getWidgets().buttonFor (P::recMuteIndex);
    ASSERT_NE (recMute, nullptr);
    ASSERT_FALSE (recMute->getToggleState());

    rig.hostSets ("recMute", 1.0f);
    rig.ticks (1);

    EXPECT_TRUE (recMute->getToggleState());
    EXPECT_TRUE (view.clicked.isEmpty()) << "set without notification: the engine is not told again";
    EXPECT_FALSE (rig.processor.getParam (P::recMuteIndex)->changedForUi.load()) << "the mark is taken";
}

TEST (MainViewTick, unmarkedChangesAreNotShown)
{
    TickedRig rig;
    // Plain assignment sets no mark, so two ticks still leave the widgets at what the
    // constructor's tick showed.
    rig.processor.recMute = true;
    rig.processor.bpm = 90.0;
    rig.ticks (2);

    EXPECT_FALSE (rig.button (P::recMuteIndex).getToggleState());
    EXPECT_EQ (rig.w().bpm->getValue(), 120.0);
}

TEST (MainViewTick, theShiftButtonsFollowTheTransport)
{
    TickedRig rig;

    // The true, false, true order checks that the buttons turn off and also turn back on.
    for (const bool running : { true, false, true })
    {
        rig.processor.playing = running;
        rig.processor.playingChanged = true;
        rig.ticks (1);

        for (int index = P::playMinus4BarsIndex; index <= P::playPlus3BeatsIndex; ++index)
            EXPECT_EQ (rig.button (index).isEnabled(), running) << index;
    }

    EXPECT_FALSE (rig.processor.playingChanged.load());
}

TEST (MainViewTick, aSwitchTriggeredFromOutsideFlipsItsButtonsAlphaAndTheUsersOwnClickLeavesIt)
{
    test::MainViewRig rig;
    rig.makeView();
    zan::test::UserInput input (*rig.view, { 0, 0, 840, 594 });
    auto& param = *rig.processor.getParam (P::recBars4Index);
    auto* recBars4 = rig.view->getWidgets().buttonFor (P::recBars4Index);
    ASSERT_NE (recBars4, nullptr);
    // The alpha is set by hand, so the first tick's 1.0 can only come from the view.
    recBars4->setAlpha (0.6f);
    rig.processor.setChangedFlags (true, true);
    rig.ticks (1);
    EXPECT_EQ (recBars4->getAlpha(), 1.0f) << "the first tick shows every switch that is off";

    // Polls until the switch falls back to false by itself; ticks in between would show nothing,
    // because the fall back sets no mark.
    const auto fallsBack = [&] { return test::pumpUntil ([&] { return ! (bool) param.getValueAsVar(); }, 10000); };

    triggerFromMidi (rig, P::recBars4Index);
    rig.ticks (1);
    // The marked trigger flips the alpha from the 1.0 of the first tick to 0.6.
    EXPECT_FLOAT_EQ (recBars4->getAlpha(), 0.6f);

    ASSERT_TRUE (fallsBack());
    rig.ticks (3);
    EXPECT_FLOAT_EQ (recBars4->getAlpha(), 0.6f) << "unmarked, also by the fall back to false: no change";

    // The user's own click shows in the button's pressed look, not in its alpha.
    input.click (*recBars4, recBars4->getLocalBounds().toFloat().getCentre());
    EXPECT_TRUE ((bool) param.getValueAsVar()) << "the click fired the switch";
    rig.ticks (1);
    ASSERT_TRUE (fallsBack());
    rig.ticks (1);
    EXPECT_FLOAT_EQ (recBars4->getAlpha(), 0.6f) << "a click leaves the alpha";

    triggerFromMidi (rig, P::recBars4Index);
    rig.ticks (1);
    // A second marked trigger flips it back from 0.6 to 1.0, so each outside trigger toggles the
    // alpha instead of setting one value.
    EXPECT_EQ (recBars4->getAlpha(), 1.0f) << "a second trigger shows as well";
}

TEST (MainViewTick, aReplacedLoopShowsOverTheLoopsLengthAtTheWorkingTempo)
{
    struct Case
    {
        const char* what;
        double bpm;
        int num, den, bars;
        double shownSeconds;
    };

    // At 120 bpm a quarter lasts 0.5 s: in 4/4 a bar is 2 s and 2 bars show 4 s; in 3/8 an eighth
    // is 0.25 s, a bar 0.75 s, 2 bars 1.5 s. A negative tempo or numerator falls back to the 3 s
    // file.
    for (const auto& c : { Case { "4/4 at 120, 2 bars", 120.0, 4, 4, 2, 4.0 }, Case { "3/8 at 120, 2 bars", 120.0, 3, 8, 2, 1.5 },
                           Case { "no tempo: the whole file", -1.0, 4, 4, 2, 3.0 },
                           Case { "no time signature: the whole file", 120.0, -1, 4, 2, 3.0 } })
    {
        SCOPED_TRACE (c.what);
        TickedRig rig;
        rig.processor.currentBpm = c.bpm;
        rig.processor.currentTimeSigNum = c.num;
        rig.processor.currentTimeSigDen = c.den;
        rig.processor.playBars = c.bars;
        const auto file = fillSlot (rig.processor, 1, 3.0);
        rig.ticks (1);

        auto& shown = *rig.processor.playingThumbnails[1];
        EXPECT_EQ (shown.getShownFile(), file);
        EXPECT_EQ (shown.getDisplayStart(), 0.0);
        EXPECT_NEAR (shown.getDisplayEnd(), c.shownSeconds, 1.0e-9);
        // A second take returns none, so the tick consumed the change mark of slot 1.
        EXPECT_EQ (rig.processor.loopPlayback.takeSlotChange (1), LoopPlayback::SlotChange::none) << "the tick took the mark";
        // Slot 0 was never filled, so its view still shows no file.
        EXPECT_EQ (rig.processor.playingThumbnails[0]->getShownFile(), juce::File());
    }
}

TEST (MainViewTick, thePlayingViewShowsAndItsCursorFollowsThePosition)
{
    TickedRig rig;
    auto& slot0 = *rig.processor.playingThumbnails[0];
    auto& slot1 = *rig.processor.playingThumbnails[1];

    rig.processor.currentPlayer = 1;
    rig.processor.playerFileChanged = true;
    // The player-file mark makes the tick show only the current player's view; the second switch
    // checks the other direction.
    rig.ticks (1);
    EXPECT_TRUE (slot1.isVisible());
    EXPECT_FALSE (slot0.isVisible());

    rig.processor.currentPlayer = 0;
    rig.processor.playerFileChanged = true;
    rig.ticks (1);
    ASSERT_TRUE (slot0.isVisible());
    EXPECT_FALSE (slot1.isVisible());

    slot0.setSize (200, 60);
    slot0.setDisplayRange (0.0, 4.0);
    slot0.setPlayPosition (2.0);
    rig.ticks (1);
    // Position 2.0 in the range 0 to 4 lies halfway across 200 px, at x 100, and the 1.5 px cursor
    // centred there starts at 99.25.
    EXPECT_EQ (slot0.getCursorBounds(), juce::Rectangle<float> (99.25f, 9.0f, 1.5f, 50.0f));
}

/** A marked parameter and what its widget shows after the next tick. */
struct Shown
{
    const char* what;
    std::function<void (TickedRig&)> change;
    std::function<void (TickedRig&)> check;
};

void mark (TickedRig& rig, int index)
{
    // Marks the parameter without changing its value, for cases that set the processor's value
    // directly.
    rig.processor.getParam (index)->changedForUi = true;
}

bool clickMuted (TickedRig& rig)
{
    return rig.processor.childGroups[P::clickIndex]->getParam (0)->getValueAsVar();
}

void setClickMute (TickedRig& rig, bool mute)
{
    auto& param = *rig.processor.childGroups[P::clickIndex]->getParam (0);
    // The set alone is not shown; the view picks the value up only once changedForUi is set below.
    param.setValueFromVar (mute, nullptr, false, PluginParameters::ChangeSource::program);
    param.changedForUi = true;
}

// Examples the checks rely on: gain 1.0 is 0 dB and 0.1 is 20·log10 0.1 = -20 dB; start mode 2
// shows as item id 3, one above its index, since a JUCE combo box uses id 0 for no selection; the
// click toggle shows the inverse of the mute.
const Shown shownChanges[] {
    { "unity gain at 0 dB", [] (auto& r) { r.processor.playGain = 1.0f; mark (r, P::playGainIndex); },
      [] (auto& r) { EXPECT_EQ (r.w().playGain->getValue(), 0.0); } },
    { "a tenth at -20 dB", [] (auto& r) { r.processor.recGain = 0.1f; mark (r, P::recGainIndex); },
      [] (auto& r) { EXPECT_NEAR (r.w().recGain->getValue(), -20.0, 1.0e-9); } },
    { "start mode 2 as Manual", [] (auto& r) { r.processor.startMode = 2; mark (r, P::startModeIndex); },
      [] (auto& r) { EXPECT_EQ (r.w().startMode->getSelectedId(), 3); EXPECT_EQ (r.w().startMode->getText(), "Manual"); } },
    { "tempo", [] (auto& r) { r.processor.bpm = 133.0; mark (r, P::bpmIndex); },
      [] (auto& r) { EXPECT_EQ (r.w().bpm->getValue(), 133.0); } },
    { "bars", [] (auto& r) { r.processor.recBars = 12; r.processor.playBars = 7; mark (r, P::recBarsIndex); mark (r, P::playBarsIndex); },
      [] (auto& r) { EXPECT_EQ (r.w().recBars->getValue(), 12.0); EXPECT_EQ (r.w().playBars->getValue(), 7.0); } },
    { "click sounds while not muted", [] (auto& r) { setClickMute (r, ! clickMuted (r)); },
      [] (auto& r) { EXPECT_EQ (r.w().click->getToggleState(), ! clickMuted (r)); } },
    { "tag text", [] (auto& r) { r.processor.content = "keys"; mark (r, P::contentIndex); },
      [] (auto& r) { EXPECT_EQ (r.w().tag->getText(), "keys"); EXPECT_EQ (r.w().tag->getSelectedId(), 3); } },
    { "file name", [] (auto& r) { r.processor.fileName = "take"; mark (r, P::fileNameIndex); },
      [] (auto& r) { EXPECT_EQ (r.w().fileName->getText(), "take"); } },
    { "output name", [] (auto& r) { r.processor.setPendingOutputFile (juce::File ("/x/y/loop_120bpm.wav")); r.processor.outputFileChanged = true; },
      [] (auto& r) { EXPECT_EQ (r.w().outputFile->getText(), "loop_120bpm.wav"); } },
    { "save toggles hidden while every take is saved", [] (auto& r) { r.processor.autoSaveOnEnd = true; mark (r, P::autoSaveOnEndIndex); },
      [] (auto& r) {
          EXPECT_TRUE (r.button (P::autoSaveOnEndIndex).getToggleState());
          EXPECT_FALSE (r.button (P::rec1SaveIndex).isVisible());
          EXPECT_FALSE (r.button (P::rec2SaveIndex).isVisible());
      } },
    { "load toggles hidden while every take is loaded", [] (auto& r) { r.processor.autoLoad = true; r.processor.autoLoadChanged = true; },
      [] (auto& r) {
          EXPECT_FALSE (r.button (P::rec1LoadToPlayIndex).isVisible());
          EXPECT_FALSE (r.button (P::rec2LoadToPlayIndex).isVisible());
      } },
    { "outputs 3 and 4 toggles hidden every tick without them", [] (auto& r) {
          // Nothing is marked here: the tick itself must hide the toggles again while the outputs
          // are missing.
          r.button (P::playTo34Index).setVisible (true);
          r.button (P::inputTo34Index).setVisible (true);
      },
      [] (auto& r) {
          EXPECT_FALSE (r.button (P::playTo34Index).isVisible());
          EXPECT_FALSE (r.button (P::inputTo34Index).isVisible());
      } },
    { "outputs 3 and 4 toggles shown with them", [] (auto& r) { r.processor.outputs34Available = true; },
      [] (auto& r) {
          EXPECT_TRUE (r.button (P::playTo34Index).isVisible());
          EXPECT_TRUE (r.button (P::inputTo34Index).isVisible());
      } },
};

class ShownChanges : public ::testing::TestWithParam<Shown>
{
};

// gtest uses this overload to name each case by its text in test output.
void PrintTo (const Shown& shown, std::ostream* os)
{
    *os << shown.what;
}

TEST_P (ShownChanges, theNextTickShowsThem)
{
    // A fresh rig for each case keeps the cases' marks and values apart.
    TickedRig rig;
    GetParam().change (rig);
    rig.ticks (1);
    GetParam().check (rig);
}

INSTANTIATE_TEST_SUITE_P (MainViewTick, ShownChanges, ::testing::ValuesIn (shownChanges));

TEST (MainViewTick, everyPlainToggleShowsItsMarkedParameter)
{
    TickedRig rig;

    // Only toggle bindings are covered; other button kinds are skipped.
    for (const auto& binding : MainComponent::buttonBindings())
    {
        if (binding.kind != ButtonKind::toggle)
            continue;

        SCOPED_TRACE (binding.name);
        auto& param = *rig.processor.getParam (binding.paramIndex);

        // Both values are set, so a toggle that already showed true still has to change once.
        for (const bool value : { true, false })
        {
            param.setValueFromVar (value, nullptr, false, PluginParameters::ChangeSource::program);
            param.changedForUi = true;
            rig.ticks (1);
            EXPECT_EQ (rig.button (binding.paramIndex).getToggleState(), value);
        }
    }
}

TEST (MainViewTick, tempoSyncLoadedWithAStateDisablesTheTempoWidgets)
{
    TickedRig rig;
    const auto& w = rig.w();
    rig.processor.bpmSync = true;
    juce::MemoryBlock synced;
    // The saved state holds bpmSync on, but the widgets are then shown with it off, so only the
    // load can disable them.
    rig.processor.getStateInformation (synced);

    rig.processor.getParam (P::bpmSyncIndex)->setValueFromVar (false, nullptr, false, PluginParameters::ChangeSource::program);
    rig.processor.getParam (P::bpmSyncIndex)->changedForUi = true;
    rig.ticks (1);
    ASSERT_TRUE (w.bpm->isEnabled());

    rig.processor.setStateInformation (synced.getData(), (int) synced.getSize());
    // No mark is set by hand here: loading the state must mark what it changes.
    rig.ticks (1);

    EXPECT_TRUE (rig.button (P::bpmSyncIndex).getToggleState());

    for (auto* widget : std::initializer_list<juce::Component*> { w.bpm, w.bpmMult2, w.bpmDiv2,
                                                                  &rig.processor.settingsComponent.getTimeSigNumComboBox(),
                                                                  &rig.processor.settingsComponent.getTimeSigDenComboBox() })
        EXPECT_FALSE (widget->isEnabled()) << widget->getName();
}

TEST (MainViewTick, neverWaitsForTheProcessorsLocks)
{
    TickedRig rig;
    fillSlot (rig.processor, 0, 1.0);
    juce::WaitableEvent holding;
    std::atomic<bool> released { false };

    // The holder takes both locks the tick could wait on and keeps them for a second.
    std::thread holder ([&]
    {
        const juce::ScopedLock slotLock (rig.processor.lock);
        const juce::ScopedLock callbackLock (rig.processor.getCallbackLock());
        holding.signal();
        juce::Thread::sleep (1000); // the time the locks are held, not a synchronisation
        released = true;
    });

    ASSERT_TRUE (holding.wait (10000));
    rig.processor.setChangedFlags (true, true);

    // Every mark is set, so the 20 ticks run each update path while the locks are held.
    for (auto* flag : { &rig.processor.playingChanged, &rig.processor.playerFileChanged,
                        &rig.processor.outputFileChanged, &rig.processor.autoLoadChanged })
        flag->store (true);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    rig.ticks (20);
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    // Read before join: if the ticks finished before release, none of them waited for the locks.
    const bool stillHeld = ! released.load();
    holder.join();

    EXPECT_TRUE (stillHeld) << "the ticks finished while the locks were held";
    // 20 ticks under 100 ms is far below the second the locks are held.
    EXPECT_LT (elapsed, 100.0);
}

} // namespace
} // namespace tessaroon
