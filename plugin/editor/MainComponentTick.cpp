/*
 * The refresh tick, run on the message thread by the editor window's timer and once by
 * showSettings, brings the widgets up to date with the engine without taking its locks. Each part
 * checks a change flag, either an atomic exchanged to false or a parameter's changedForUi mark,
 * and touches its widgets only when the flag was set. The exceptions are the thumbnail repaints,
 * the settings page refresh and the 3/4 output visibility, which run on every tick. Every widget
 * update passes dontSendNotification, so the view's own listeners never fire and write the value
 * back to the engine.
 */
#include "editor/MainComponent.h"

namespace tessaroon
{

namespace
{
using P = MyPluginProcessor;

/** Clears a parameter's mark for the user interface; true when it was set. Clearing before the
    value is read means a change made meanwhile shows now or marks the parameter again. */
bool takeMark (PluginParameters::Param& param)
{
    // The exchange reads and clears the mark in one atomic step, so a mark set by another thread
    // between a separate read and clear cannot be lost.
    return param.changedForUi.exchange (false);
}

/** The loop's length at the working tempo and time signature, or -1 while any is unknown. */
double loopSecondsAtWorkingTempo (int bars, int timeSigNum, int timeSigDen, double bpm)
{
    // Bars of -1 is what refreshViews passes while the loop length is not set.
    if (bars == -1 || timeSigNum == -1 || timeSigDen <= 0 || bpm <= 0.0)
        return -1.0;

    // A bar holds 4 * num / den quarter notes. For example, 4 bars of 3/4 at 120 bpm gives 4 * 3 *
    // 60 / 120 = 6 seconds, and 2 bars of 6/8 at 90 bpm gives 2 * 3 * 60 / 90 = 4 seconds.
    return bars * (static_cast<double> (4 * timeSigNum) / timeSigDen) * 60.0 / bpm;
}

/** Switches whose buttons show a trigger from outside the view by their alpha. */
constexpr int alphaSwitches[] {
    P::playSaveIndex,       P::playUndoIndex,       P::playRedoIndex,       P::clearPlayerIndex,
    P::recBars1Index,       P::recBars2Index,       P::recBars3Index,       P::recBars4Index,
    P::recBars6Index,       P::recBars8Index,       P::recBars12Index,      P::recBars16Index,
    P::playMinus1BarsIndex, P::playMinus2BarsIndex, P::playMinus3BarsIndex, P::playMinus4BarsIndex,
    P::playPlus1BarsIndex,  P::playPlus2BarsIndex,  P::playPlus3BarsIndex,  P::playPlus4BarsIndex,
};

/** The shift switches, which only act while the transport runs. */
constexpr int shiftSwitches[] {
    // refreshTransport enables these buttons only while the transport is playing.
    P::playMinus4BarsIndex,  P::playMinus3BarsIndex,  P::playMinus2BarsIndex,  P::playMinus1BarsIndex,
    P::playPlus1BarsIndex,   P::playPlus2BarsIndex,   P::playPlus3BarsIndex,   P::playPlus4BarsIndex,
    P::playMinus3BeatsIndex, P::playMinus2BeatsIndex, P::playMinus1BeatsIndex, P::playPlus1BeatsIndex,
    P::playPlus2BeatsIndex,  P::playPlus3BeatsIndex,
};

/** Toggles that simply show their parameter's value. */
constexpr int plainToggles[] {
    // Each of these toggles is set from its parameter's bool value whenever that parameter is
    // marked.
    P::rec1LoadToPlayIndex, P::rec2LoadToPlayIndex, P::recResetIndex,    P::rec1SaveIndex,
    P::rec2SaveIndex,       P::overwriteIndex,      P::recMuteIndex,     P::ignore1AutoSaveIndex,
    P::autoLoadIndex,       P::autoSaveOnStopIndex, P::bpmFolderOnIndex, P::contentFolderOnIndex,
    P::addBarsIndex,        P::bpmSuffixOnIndex,    P::contentPrefixOnIndex, P::playMuteIndex,
    P::sendToRecIndex,      P::playTo34Index,       P::inputTo34Index,   P::startButtonIndex,
};

// Null entries are widgets the skin lacks, and they are skipped.
void showAll (std::initializer_list<juce::Component*> components, bool visible)
{
    for (auto* component : components)
        if (component != nullptr)
            component->setVisible (visible);
}
} // namespace

void MainComponent::timerCallback()
{
    refreshViews();
    refreshTransport();
    refreshSwitchAlphas();
    refreshToggles();
    refreshValues();
    refreshTexts();
    refreshVisibility();
}

void MainComponent::refreshViews()
{
    // Only the visible player view moves its cursor, while the recording views repaint on every
    // tick.
    for (auto& view : processor.playingThumbnails)
        if (view->isVisible())
            view->updateCursor();

    for (auto& view : processor.recordingThumbnails)
        view.repaint();

    // The page follows every change even while hidden, so it opens up to date.
    processor.settingsComponent.refresh();

    if (processor.playerFileChanged.exchange (false))
    {
        const int current = processor.currentPlayer.load();

        // Only the current slot's view stays visible, so a current value outside the slots hides
        // them all.
        for (int slot = 0; slot < (int) processor.playingThumbnails.size(); ++slot)
            processor.playingThumbnails[(size_t) slot]->setVisible (slot == current);

        // The index is clamped to 0..1, so a current value outside that range still repaints an
        // existing view.
        processor.playingThumbnails[(size_t) juce::jlimit (0, 1, current)]->repaint();
    }

    // Each slot's view follows its own slot's audio.
    for (int slot = 0; slot < LoopPlayback::numSlots; ++slot)
    {
        auto& view = *processor.playingThumbnails[(size_t) slot];

        // A filled slot gets its file and the loop's expected length at the working tempo, and an
        // emptied slot is cleared.
        switch (processor.loopPlayback.takeSlotChange (slot))
        {
            case LoopPlayback::SlotChange::filled:
            {
                const double bpm = processor.currentBpm;
                const int num = processor.currentTimeSigNum, den = processor.currentTimeSigDen;
                // While the loop length is not set, -1 makes loopSecondsAtWorkingTempo return -1.
                const int bars = processor.loopLengthNotSet.load() ? -1 : processor.playBars;
                view.setFile (processor.playerFile (slot), loopSecondsAtWorkingTempo (bars, num, den, bpm));
                break;
            }

            case LoopPlayback::SlotChange::emptied: view.clear(); break;
            case LoopPlayback::SlotChange::none: break;
        }
    }
}

void MainComponent::refreshTransport()
{
    // Enabling is redone only when playing has flipped, not on every tick.
    if (processor.playingChanged.exchange (false))
    {
        const bool running = processor.playing.load();

        for (const int index : shiftSwitches)
            if (auto* button = widgets.buttonFor (index))
                button->setEnabled (running);
    }
}

void MainComponent::refreshSwitchAlphas()
{
    for (const int index : alphaSwitches)
    {
        auto& param = *processor.getParam (index);

        if (! takeMark (param))
            continue;

        auto* button = widgets.buttonFor (index);

        if (button == nullptr)
            continue;

        // A trigger from outside the view (MIDI, the host) flips the alpha, so two triggers in a
        // row both show; the fall back to false is not marked.
        const bool triggered = param.getValueAsVar();
        // For example, a first trigger sets the alpha from 1.0 to 0.6, and a second trigger sets
        // it back to 1.0. Because the fall back to false is not marked, a trigger never reads as
        // false here and stays visible until the next one.
        button->setAlpha (triggered && button->getAlpha() == 1.0f ? 0.6f : 1.0f);
    }
}

void MainComponent::refreshToggles()
{
    for (const int index : plainToggles)
    {
        auto& param = *processor.getParam (index);

        if (takeMark (param))
            if (auto* toggle = widgets.buttonFor (index))
                toggle->setToggleState (param.getValueAsVar(), juce::dontSendNotification);
    }

    // paramButtonClicked marks this parameter itself, so a click in the view also updates the save
    // toggles' visibility on the next tick.
    if (auto& autoSaveOnEnd = *processor.getParam (P::autoSaveOnEndIndex); takeMark (autoSaveOnEnd))
    {
        if (auto* toggle = widgets.buttonFor (P::autoSaveOnEndIndex))
            toggle->setToggleState (autoSaveOnEnd.getValueAsVar(), juce::dontSendNotification);

        // With every take saved at its end the per-recorder save toggles have nothing to do.
        showAll ({ widgets.buttonFor (P::rec1SaveIndex), widgets.buttonFor (P::rec2SaveIndex) },
                    ! processor.autoSaveOnEnd);
    }

    if (processor.autoLoadChanged.exchange (false))
        showAll ({ widgets.buttonFor (P::rec1LoadToPlayIndex), widgets.buttonFor (P::rec2LoadToPlayIndex) },
                    ! processor.autoLoad);

    // The click button is on when the metronome is not muted, the inverse of the mute value.
    if (auto mute = clickMuteParam(); mute != nullptr && takeMark (*mute) && widgets.click != nullptr)
        widgets.click->setToggleState (! static_cast<bool> (mute->getValueAsVar()), juce::dontSendNotification);

    if (auto& bpmSync = *processor.getParam (P::bpmSyncIndex); takeMark (bpmSync))
    {
        if (auto* toggle = widgets.buttonFor (P::bpmSyncIndex))
        {
            toggle->setToggleState (bpmSync.getValueAsVar(), juce::dontSendNotification);
            // The tempo slider and its doubling and halving buttons are disabled while the tempo
            // follows the host.
            setTempoWidgetsEnabled (! static_cast<bool> (bpmSync.getValueAsVar()));
        }
    }
}

void MainComponent::refreshValues()
{
    struct Shown
    {
        int index;
        zan::SVGSlider* slider;
    };

    for (const auto& [index, slider] : { Shown { P::recBarsIndex, widgets.recBars }, Shown { P::playBarsIndex, widgets.playBars },
                                         Shown { P::bpmIndex, widgets.bpm } })
        if (auto& param = *processor.getParam (index); takeMark (param) && slider != nullptr)
            slider->setValue (param.getValueAsVar(), juce::dontSendNotification);

    // Gain parameters hold log10 of the gain, so they pass through sliderFromGainUiValue to become
    // dB on the slider.
    for (const auto& [index, slider] : { Shown { P::playGainIndex, widgets.playGain }, Shown { P::recGainIndex, widgets.recGain } })
        if (auto& param = *processor.getParam (index); takeMark (param) && slider != nullptr)
            slider->setValue (sliderFromGainUiValue (param.getValueAsVar()), juce::dontSendNotification);

    // The combo's ids are the mode plus one, matching comboBoxChanged, which subtracts one,
    // because id 0 means no selection.
    if (takeMark (*processor.getParam (P::startModeIndex)) && widgets.startMode != nullptr)
        widgets.startMode->setSelectedId (processor.startMode + 1, juce::dontSendNotification);
}

void MainComponent::refreshTexts()
{
    if (processor.outputFileChanged.exchange (false) && widgets.outputFile != nullptr)
        widgets.outputFile->setText (processor.getPendingOutputFile().getFileName(), juce::dontSendNotification);

    if (takeMark (*processor.getParam (P::playerFileNameIndex)) && widgets.playerFileName != nullptr)
        widgets.playerFileName->setText (processor.getPlayerFileName(), juce::dontSendNotification);

    if (auto& content = *processor.getParam (P::contentIndex); takeMark (content) && widgets.tag != nullptr)
        widgets.tag->setText (content.getValueAsVar(), juce::dontSendNotification);

    if (auto& fileName = *processor.getParam (P::fileNameIndex); takeMark (fileName) && widgets.fileName != nullptr)
        widgets.fileName->setText (fileName.getValueAsVar(), juce::dontSendNotification);
}

void MainComponent::refreshVisibility()
{
    // This runs on every tick, because no change flag is checked for the 3/4 outputs.
    showAll ({ widgets.buttonFor (P::playTo34Index), widgets.buttonFor (P::inputTo34Index) },
                processor.outputs34Available.load());
}

} // namespace tessaroon
