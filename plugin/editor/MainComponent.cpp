/*
 * Builds the plug-in's main skinned view. The constructor loads the SVG skin, looks up its named
 * widgets into MainWidgets, sets ranges and items, places the processor's waveform views over skin
 * containers and binds MIDI learn. The buttonBindings table ties skin names to processor parameter
 * indices; both the widget lookup and the MIDI-learn binding are driven from it. Widgets that the
 * skin lacks stay null, and the steps check for that. Helpers convert between the processor's
 * log10 gain and the sliders' decibels, and statusArea finds room for status text between widgets.
 */
#include "editor/MainComponent.h"

#include <SkinData.h>

#include <cmath>

namespace tessaroon
{

using P = MyPluginProcessor;

zan::SVGButton* MainWidgets::buttonFor (int paramIndex) const noexcept
{
    // Out-of-range indices give null, so callers need only one null check.
    return juce::isPositiveAndBelow (paramIndex, (int) paramButtons.size()) ? paramButtons[(size_t) paramIndex] : nullptr;
}

const std::vector<ButtonBinding>& MainComponent::buttonBindings()
{
    using K = ButtonKind;
    // Each row holds the skin widget name, the processor parameter index, whether the button
    // toggles or triggers, and whether it gets MIDI learn. Only bpmSync gets none. The table is
    // built on the first call and shared afterwards.
    static const std::vector<ButtonBinding> bindings {
        { "playMute", P::playMuteIndex, K::toggle, true },
        { "sendToRec", P::sendToRecIndex, K::toggle, true },
        { "playSave", P::playSaveIndex, K::trigger, true },
        { "playUndo", P::playUndoIndex, K::trigger, true },
        { "playRedo", P::playRedoIndex, K::trigger, true },
        { "recMute", P::recMuteIndex, K::toggle, true },
        { "saveBuffer1", P::rec1SaveIndex, K::toggle, true },
        { "saveBuffer2", P::rec2SaveIndex, K::toggle, true },
        { "loadBuffer1", P::rec1LoadToPlayIndex, K::toggle, true },
        { "loadBuffer2", P::rec2LoadToPlayIndex, K::toggle, true },
        { "playClear", P::clearPlayerIndex, K::trigger, true },
        { "autoSaveOnStop", P::autoSaveOnStopIndex, K::toggle, true },
        { "autoLoad", P::autoLoadIndex, K::toggle, true },
        { "autoSaveOnEnd", P::autoSaveOnEndIndex, K::toggle, true },
        { "overwrite", P::overwriteIndex, K::toggle, true },
        { "bpmFolder", P::bpmFolderOnIndex, K::toggle, true },
        { "tagFolder", P::contentFolderOnIndex, K::toggle, true },
        { "bpmSuffix", P::bpmSuffixOnIndex, K::toggle, true },
        { "tagPrefix", P::contentPrefixOnIndex, K::toggle, true },
        { "addBars", P::addBarsIndex, K::toggle, true },
        { "output34", P::playTo34Index, K::toggle, true },
        { "sendInput34", P::inputTo34Index, K::toggle, true },
        { "recBars1", P::recBars1Index, K::trigger, true },
        { "recBars2", P::recBars2Index, K::trigger, true },
        { "recBars3", P::recBars3Index, K::trigger, true },
        { "recBars4", P::recBars4Index, K::trigger, true },
        { "recBars6", P::recBars6Index, K::trigger, true },
        { "recBars8", P::recBars8Index, K::trigger, true },
        { "recBars12", P::recBars12Index, K::trigger, true },
        { "recBars16", P::recBars16Index, K::trigger, true },
        { "playShiftMinus4Bars", P::playMinus4BarsIndex, K::trigger, true },
        { "playShiftMinus3Bars", P::playMinus3BarsIndex, K::trigger, true },
        { "playShiftMinus2Bars", P::playMinus2BarsIndex, K::trigger, true },
        { "playShiftMinus1Bars", P::playMinus1BarsIndex, K::trigger, true },
        { "playShiftPlus1Bars", P::playPlus1BarsIndex, K::trigger, true },
        { "playShiftPlus2Bars", P::playPlus2BarsIndex, K::trigger, true },
        { "playShiftPlus3Bars", P::playPlus3BarsIndex, K::trigger, true },
        { "playShiftPlus4Bars", P::playPlus4BarsIndex, K::trigger, true },
        { "playShiftMinus3Beats", P::playMinus3BeatsIndex, K::trigger, true },
        { "playShiftMinus2Beats", P::playMinus2BeatsIndex, K::trigger, true },
        { "playShiftMinus1Beats", P::playMinus1BeatsIndex, K::trigger, true },
        { "playShiftPlus1Beats", P::playPlus1BeatsIndex, K::trigger, true },
        { "playShiftPlus2Beats", P::playPlus2BeatsIndex, K::trigger, true },
        { "playShiftPlus3Beats", P::playPlus3BeatsIndex, K::trigger, true },
        { "ignoreFirstAutoSave", P::ignore1AutoSaveIndex, K::toggle, true },
        { "play", P::startButtonIndex, K::toggle, true },
        { "recReset", P::recResetIndex, K::toggle, true },
        { "playNext", P::playNextIndex, K::trigger, true },
        { "playPrev", P::playPrevIndex, K::trigger, true },
        { "bpmSync", P::bpmSyncIndex, K::toggle, false },
    };
    return bindings;
}

juce::String MainComponent::compiledSkin()
{
    // Decodes the skin compiled into the binary as SVG data into a string.
    return juce::String::createStringFromData (SkinData::MainSkin_svg, SkinData::MainSkin_svgSize);
}

MainComponent::MainComponent (MyPluginProcessor& p, const juce::String& skinText)
    : zan::SVGEditor (p),
      processor (p)
{
    // The order matters. Widgets can be found only after the skin is loaded, the About screen and
    // the controls use the found widgets, placeViews raises the About layer above the views it
    // adds, and MIDI learn binds to buttons found earlier.
    loadSVG (skinText);
    findWidgets();
    setUpAboutScreen();
    setUpControls();
    placeViews();
    attachAllMidiLearn();

    // The first tick then shows everything these flags stand for; the editor window marks every
    // parameter for the rest.
    for (auto* flag : { &processor.playingChanged, &processor.playerFileChanged, &processor.outputFileChanged,
                        &processor.autoLoadChanged })
        flag->store (true);
}

// The views are held by the processor, so here they are only detached: removed as children and
// dropped from the containers' attached lists.
MainComponent::~MainComponent()
{
    // The views outlive this view: they leave it here rather than dangle in the containers.
    for (auto* view : shownViews)
        removeChildComponent (view);

    for (auto* container : { widgets.playBuffer, widgets.recBuffer1, widgets.recBuffer2 })
        if (container != nullptr)
            container->attachedComponents.clear();
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0a0a0a));
}

juce::Button* MainComponent::findButton (const juce::String& name) const
{
    return findWidget<juce::Button> (name);
}

//==============================================================================
void MainComponent::findWidgets()
{
    // Each button is stored at its parameter index, not its row, which is what buttonFor relies
    // on.
    for (const auto& binding : buttonBindings())
        widgets.paramButtons[(size_t) binding.paramIndex] = findWidget<zan::SVGButton> (binding.name);

    widgets.click = findWidget<zan::SVGButton> ("click");
    widgets.bpmMult2 = findWidget<zan::SVGButton> ("bpmMult2");
    widgets.bpmDiv2 = findWidget<zan::SVGButton> ("bpmDiv2");
    widgets.addTag = findWidget<zan::SVGButton> ("addTag");
    widgets.deleteTag = findWidget<zan::SVGButton> ("deleteTag");
    widgets.playLoad = findWidget<zan::SVGButton> ("playLoad");
    widgets.selectOutputFolder = findWidget<zan::SVGButton> ("selectOutputFolder");
    widgets.openOutputFolder = findWidget<zan::SVGButton> ("openOutputFolder");
    widgets.saveAsDefault = findWidget<zan::SVGButton> ("saveAsDefault");
    widgets.settings = findWidget<zan::SVGButton> ("settings");
    widgets.about = findWidget<zan::SVGButton> ("about");

    widgets.bpm = findWidget<zan::SVGSlider> ("bpm");
    widgets.playGain = findWidget<zan::SVGSlider> ("playGain");
    widgets.recGain = findWidget<zan::SVGSlider> ("recGain");
    widgets.playBars = findWidget<zan::SVGSlider> ("playBars");
    widgets.recBars = findWidget<zan::SVGSlider> ("recBars");
    widgets.startMode = findWidget<zan::SVGComboBox> ("startMode");
    widgets.tag = findWidget<zan::SVGComboBox> ("tag");
    widgets.fileName = findWidget<zan::SVGLabel> ("fileName");
    widgets.playerFileName = findWidget<zan::SVGLabel> ("playerFileName");
    widgets.outputFile = findWidget<zan::SVGLabel> ("outputFile");
    widgets.playBuffer = findWidget<zan::SVGContainer> ("playBuffer");
    widgets.recBuffer1 = findWidget<zan::SVGContainer> ("recBuffer1");
    widgets.recBuffer2 = findWidget<zan::SVGContainer> ("recBuffer2");

    widgets.aboutScreen = findWidget<zan::SVGComponent> ("AboutScreen");

    // The version label and website button live inside the About screen, so they are looked up
    // only when that screen exists.
    if (widgets.aboutScreen != nullptr)
    {
        widgets.version = widgets.aboutScreen->findWidget<zan::SVGLabel> ("version");
        widgets.website = widgets.aboutScreen->findWidget<zan::SVGButton> ("website");
    }
}

void MainComponent::setUpAboutScreen()
{
    if (widgets.version != nullptr)
        widgets.version->setText ("Version: " + processor.versionText, juce::dontSendNotification);
}

void MainComponent::setUpControls()
{
    // Only these two buttons flip their own state when clicked.
    for (auto* toggle : { widgets.click, widgets.buttonFor (P::startButtonIndex) })
        if (toggle != nullptr)
            toggle->setClickingTogglesState (true);

    // The tempo moves in whole BPM between minBpm and maxBpm.
    if (widgets.bpm != nullptr)
        widgets.bpm->setRange (minBpm, maxBpm, 1.0);

    setUpBarDial (widgets.playBars, P::playBarsIndex);
    setUpBarDial (widgets.recBars, P::recBarsIndex);
    setUpGainSlider (widgets.playGain);
    setUpGainSlider (widgets.recGain);

    if (auto* startMode = widgets.startMode)
    {
        // Item IDs start at 1 and follow the order of startModeTexts, as a JUCE ComboBox reserves
        // ID 0 for no selection.
        for (const auto& text : processor.startModeTexts)
            startMode->addItem (text, startMode->getNumItems() + 1);

        // The program chooses its own start; its window offers neither choice.
        if (processor.runsInProgram())
            startMode->setVisible (false);
    }

    // The bpmSync button is also hidden when running in the program.
    if (auto* bpmSync = widgets.buttonFor (P::bpmSyncIndex); bpmSync != nullptr && processor.runsInProgram())
        bpmSync->setVisible (false);

    if (widgets.tag != nullptr)
        widgets.tag->setTextWhenNothingSelected ("(none)");

    fillTagCombo();
}

void MainComponent::setUpGainSlider (zan::SVGSlider* slider)
{
    if (slider == nullptr)
        return;

    // Gain sliders show decibels in gainStepDb steps.
    slider->setRange (minGainDb, maxGainDb, gainStepDb);
    slider->setTextValueSuffix (" dB");
}

void MainComponent::setUpBarDial (zan::SVGSlider* dial, int paramIndex)
{
    // Bar dials run in whole bars, from 1 to the parameter's own maximum.
    if (dial != nullptr)
        dial->setRange (1.0, processor.getParam (paramIndex)->getMax(), 1.0);
}

void MainComponent::placeViews()
{
    if (auto* container = widgets.playBuffer)
    {
        // Every playing view is attached to the same container, so they overlap. All of them start
        // hidden, and the first tick shows only the playing slot's view.
        for (auto& view : processor.playingThumbnails)
            placeView (container, *view);

        for (auto& view : processor.playingThumbnails)
            view->setVisible (false); // the first tick shows the playing slot's
    }

    // Each of the two recording views gets its own container.
    placeView (widgets.recBuffer1, processor.recordingThumbnails[0]);
    placeView (widgets.recBuffer2, processor.recordingThumbnails[1]);

    // The views lie above the widgets, below the About layer that covers the whole view.
    if (widgets.aboutScreen != nullptr)
        widgets.aboutScreen->toFront (false);
}

void MainComponent::placeView (zan::SVGContainer* container, juce::Component& view)
{
    if (container == nullptr)
        return;

    // The container itself stays hidden; it only gives the view its place and its colour.
    container->setVisible (false);
    container->attachedComponents.add (&view);
    // resized runs after the view is attached, so the container's layout covers it from now on.
    container->resized();
    // A z-order of -1 adds the view in front of the skin widgets; placeViews then raises the About
    // screen above it.
    addAndMakeVisible (view, -1);
    // Recorded so that the destructor can detach the view.
    shownViews.push_back (&view);

    // Only the two thumbnail types take the container's skin colour for their waveform.
    if (auto* playing = dynamic_cast<PlayingThumbnail*> (&view))
        playing->setWaveformColour (container->colour);
    else if (auto* recording = dynamic_cast<RecordingThumbnail*> (&view))
        recording->setWaveformColour (container->colour);
}

//==============================================================================
std::shared_ptr<PluginParameters::Param> MainComponent::clickMuteParam() const
{
    // Without a click group there is no parameter, and attachAllMidiLearn then skips the click
    // button.
    if (processor.childGroups.size() <= P::clickIndex)
        return {};

    // The click group's first parameter is taken as its mute.
    return processor.childGroups[P::clickIndex]->getParam (0);
}

void MainComponent::attachMidiLearn (zan::SVGButton& button, PluginParameters::MidiControlComponent& midiControlComponent,
                                     PluginParameters::DialogComponent& dialog, PluginParameters::ParamGroup& group,
                                     const std::shared_ptr<PluginParameters::Param>& param)
{
    // The button keeps everything its MIDI-learn handling uses, with false and true as its minimum
    // and maximum values.
    button.param = param;
    button.group = &group;
    button.dialog = &dialog;
    button.midiControlComponent = &midiControlComponent;
    button.minValue = false;
    button.maxValue = true;
}

void MainComponent::attachAllMidiLearn()
{
    // Bindings always go to the root group, which finds the parameter's own group below it.
    if (auto mute = clickMuteParam(); mute != nullptr && widgets.click != nullptr)
        attachMidiLearn (*widgets.click, processor.midiControlComponent, processor.dialog, processor, mute);

    for (const auto& binding : buttonBindings())
        if (auto* button = widgets.buttonFor (binding.paramIndex); button != nullptr && binding.midiLearn)
            attachMidiLearn (*button, processor.midiControlComponent, processor.dialog, processor,
                             processor.getParam (binding.paramIndex));
}

void MainComponent::fillTagCombo()
{
    auto* tag = widgets.tag;

    if (tag == nullptr)
        return;

    // The change message from clearing arrives on a later turn of the message loop, after the
    // refill below.
    tag->clear (juce::sendNotificationAsync);

    // Empty prefixes get no item, and IDs count only the kept entries. For prefixes {"a", "",
    // "b"}, "b" gets ID 2, not 3.
    for (const auto& text : processor.contentPrefixes)
        if (text.isNotEmpty())
            tag->addItem (text, tag->getNumItems() + 1);
}

void MainComponent::setTempoWidgetsEnabled (bool enabled)
{
    auto& settings = processor.settingsComponent;

    // The settings' time-signature boxes are taken from references and are never null; only the
    // main view's widgets may be missing.
    for (auto* widget : std::initializer_list<juce::Component*> { widgets.bpm, widgets.bpmMult2, widgets.bpmDiv2,
                                                                  &settings.getTimeSigNumComboBox(),
                                                                  &settings.getTimeSigDenComboBox() })
        if (widget != nullptr)
            widget->setEnabled (enabled);
}

//==============================================================================
double MainComponent::sliderFromGainUiValue (double log10Gain) noexcept
{
    // A log10Gain of 0 gives 0 dB, and -1 gives -20 dB. A non-finite result, such as from a
    // log10Gain of minus infinity, falls to minGainDb, and the rest are limited to the slider's
    // range.
    const auto decibels = 20.0 * log10Gain;
    return std::isfinite (decibels) ? juce::jlimit (minGainDb, maxGainDb, decibels) : minGainDb;
}

double MainComponent::gainUiValueFromSlider (double decibels) noexcept
{
    // The inverse, without limiting: -20 dB gives -1.
    return decibels / 20.0;
}

juce::Rectangle<int> MainComponent::statusArea() const
{
    // Gives a widget's bounds in this component's coordinates, or an empty rectangle when the
    // widget is missing.
    const auto areaOf = [this] (const juce::Component* widget)
    { return widget != nullptr ? getLocalArea (widget, widget->getLocalBounds()) : juce::Rectangle<int>(); };

    const auto files = areaOf (widgets.buttonFor (P::overwriteIndex));
    const auto nextFile = areaOf (widgets.outputFile);
    const auto saving = areaOf (widgets.buttonFor (P::autoSaveOnEndIndex));
    const auto rightEdge = areaOf (widgets.saveAsDefault);
    // The gap scales with the height: 4 at 600 pixels, and 1 below 300.
    const int gap = juce::jmax (1, getHeight() / 150);

    // The space lies right of the overwrite button by 4 gaps, below the output-file label and
    // above the auto-save-on-end button by one gap each, and reaches the right edge of the
    // save-as-default button.
    const juce::Rectangle<int> free { files.getRight() + 4 * gap, nextFile.getBottom() + gap,
                                      rightEdge.getRight() - files.getRight() - 4 * gap,
                                      saving.getY() - nextFile.getBottom() - 2 * gap };

    // It is used only when all four widgets exist and the space is wider than a quarter of the
    // view and has a positive height.
    if (! files.isEmpty() && ! nextFile.isEmpty() && ! saving.isEmpty() && ! rightEdge.isEmpty()
        && free.getWidth() > getWidth() / 4 && free.getHeight() > 0)
        return free;

    // Otherwise a bottom strip is used. At a height of 600 it removes 33 + 4 pixels, trims the
    // 4-pixel gap off the bottom and insets it by 4 on each side.
    const int height = juce::jmax (1, getHeight() / 18);
    return getLocalBounds().removeFromBottom (height + gap).withTrimmedBottom (gap).reduced (gap, 0);
}

} // namespace tessaroon
