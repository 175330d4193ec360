#include "editor/MainComponent.h"

#include "editor/DesktopOpener.h"
#include "editor/ProductWebPage.h"
#include "editor/TagList.h"
#include "editor/TempoStep.h"
#include "engine/processor/PlayerJobs.h"

namespace tessaroon
{

namespace
{
    using P = MyPluginProcessor;
    using PluginParameters::ChangeSource::userInterface;
    using PluginParameters::ChangeSource::program;

    /** A slider of the view and the parameter it sets. */
    struct SliderBinding
    {
        zan::SVGSlider* MainWidgets::*slider;
        int paramIndex;
        /** The parameter's UI value from the slider's value. */
        double (*toParam) (double);
    };

    double same (double value) { return value; }

    const SliderBinding sliderBindings[] = {
        { &MainWidgets::bpm, P::bpmIndex, same },
        { &MainWidgets::playBars, P::playBarsIndex, same },
        { &MainWidgets::recBars, P::recBarsIndex, same },
        { &MainWidgets::playGain, P::playGainIndex, MainComponent::gainUiValueFromSlider },
        { &MainWidgets::recGain, P::recGainIndex, MainComponent::gainUiValueFromSlider },
    };

    /** The texts of the view's choosers. */
    constexpr const char* outputFolderTitle = "Please enter a root folder...";
    constexpr const char* audioFileTitle = "Please select an audio file...";
    constexpr const char* audioFilePatterns = "*.wav;*.mp3;*.flac;*.aiff;*.ogg";
}

//==============================================================================
void MainComponent::buttonClicked (zan::SVGButton* button)
{
    if (button == nullptr)
        return;

    if (button == widgets.website)
    {
        if (const auto address = getProductWebPageUrl(); address.isNotEmpty())
            DesktopOpener::open (address);

        return;
    }

    if (button == widgets.click)
    {
        // On means the click sounds.
        if (auto mute = clickMuteParam())
            setFromUser (*mute, ! button->getToggleState());

        return;
    }

    for (const auto& binding : buttonBindings())
    {
        if (widgets.buttonFor (binding.paramIndex) == button)
        {
            paramButtonClicked (binding, *button);
            return;
        }
    }

    runAction (button);
}

void MainComponent::sliderValueChanged (zan::SVGSlider* slider)
{
    for (const auto& binding : sliderBindings)
        if (slider != nullptr && widgets.*binding.slider == slider)
            setFromUser (binding.paramIndex, binding.toParam (slider->getValue()));
}

void MainComponent::comboBoxChanged (zan::SVGComboBox* comboBox)
{
    if (comboBox == nullptr)
        return;

    if (comboBox == widgets.startMode)
    {
        if (const int id = comboBox->getSelectedId(); id >= 1)
            setFromUser (P::startModeIndex, id - 1);
    }
    else if (comboBox == widgets.tag)
    {
        // Both a chosen item and a typed text arrive here.
        setFromUser (P::contentIndex, comboBox->getText());
    }
}

void MainComponent::labelTextChanged (zan::SVGLabel* label)
{
    // The label's text, not an editor still open on it.
    if (label != nullptr && label == widgets.fileName)
        setFromUser (P::fileNameIndex, label->getText());
}

void MainComponent::mouseDown (const juce::MouseEvent&)
{
    // A click on the About screen anywhere but on its button closes it.
    if (auto* about = widgets.aboutScreen; about != nullptr && about->isVisible())
        about->setVisible (false);
}

//==============================================================================
void MainComponent::setFromUser (PluginParameters::Param& param, const juce::var& value)
{
    param.setValueFromVar (value, nullptr, false, userInterface);
}

void MainComponent::setFromUser (int paramIndex, const juce::var& value)
{
    setFromUser (*processor.getParam (paramIndex), value);
}

void MainComponent::paramButtonClicked (const ButtonBinding& binding, const zan::SVGButton& button)
{
    auto& param = *processor.getParam (binding.paramIndex);

    if (binding.kind == ButtonKind::trigger)
    {
        // A switch ignores the value: it becomes true and falls back by itself.
        setFromUser (param, juce::String());
        return;
    }

    setFromUser (param, button.getToggleState());

    if (binding.paramIndex == P::bpmSyncIndex)
        setTempoWidgetsEnabled (! static_cast<bool> (param.getValueAsVar()));

    // The save toggles' visibility follows this one, and the view's own changes are not shown
    // back by the tick unless marked.
    if (binding.paramIndex == P::autoSaveOnEndIndex)
        param.changedForUi = true;
}

bool MainComponent::runAction (const zan::SVGButton* button)
{
    using Action = void (MainComponent::*)();
    const std::pair<zan::SVGButton*, Action> actions[] = {
        { widgets.bpmMult2, &MainComponent::doubleTempo },
        { widgets.bpmDiv2, &MainComponent::halveTempo },
        { widgets.selectOutputFolder, &MainComponent::chooseOutputFolder },
        { widgets.openOutputFolder, &MainComponent::openOutputFolder },
        { widgets.addTag, &MainComponent::addTag },
        { widgets.deleteTag, &MainComponent::deleteTag },
        { widgets.saveAsDefault, &MainComponent::saveAsDefault },
        { widgets.playLoad, &MainComponent::chooseFileToLoad },
        { widgets.settings, &MainComponent::showSettings },
        { widgets.about, &MainComponent::showAbout },
    };

    for (const auto& [widget, action] : actions)
    {
        if (widget != nullptr && widget == button)
        {
            (this->*action)();
            return true;
        }
    }

    return false;
}

void MainComponent::stepTempo (double factor)
{
    // The slider's range is only what it can show: the step goes as far as the parameter's.
    auto& bpm = *processor.getParam (P::bpmIndex);
    const auto stepped = steppedTempo (processor.bpm, factor, bpm.getMin(), bpm.getMax());

    if (! stepped)
        return;

    // Written directly and announced as the program's change: the host hears of it, the engine
    // reacts as to any tempo change and the tick shows it.
    processor.bpm = *stepped;
    processor.getParam (P::bpmIndex)->notifyValueChanged (true, program);
}

void MainComponent::chooseOutputFolder()
{
    fileDialogs = FileDialogs::create();
    fileDialogs->chooseFolder (outputFolderTitle, processor.latchedOutputFolder(),
                               [safeThis = SafePointer<MainComponent> (this)] (const juce::File& chosen)
                               {
                                   if (safeThis != nullptr && chosen != juce::File())
                                       safeThis->setFromUser (P::outputFolderIndex, chosen.getFullPathName());
                               });
}

void MainComponent::chooseFileToLoad()
{
    const auto& folder = processor.addFileDefaultFolder;
    const juce::File start (juce::File::isAbsolutePath (folder) ? folder : juce::String());

    fileDialogs = FileDialogs::create();
    fileDialogs->chooseFileToOpen (audioFileTitle, start, audioFilePatterns,
                                   [safeThis = SafePointer<MainComponent> (this)] (const juce::File& chosen)
                                   {
                                       if (safeThis == nullptr || chosen == juce::File())
                                           return;

                                       auto& engine = safeThis->processor;
                                       // Remembered for the next chooser and kept with the settings;
                                       // nothing reacts to it.
                                       engine.addFileDefaultFolder = chosen.getParentDirectory().getFullPathName();
                                       // On the engine's pool, as a dropped file: the view has no
                                       // thread that closing it would have to wait for.
                                       engine.queueJob (new LoadFile (engine.playerJobHost(), chosen, 1, -2.0));
                                   });
}

void MainComponent::openOutputFolder()
{
    // The opener has logged why; the status line tells the user.
    if (const auto opened = DesktopOpener::openFolder (processor.getOutputFolder()); opened.failed())
        processor.setStatusText (opened.getErrorMessage());
}

void MainComponent::addTag()
{
    TagList tags (processor.contentPrefixes);
    auto* tagBox = widgets.tag;

    if (tagBox == nullptr || tags.isFull())
        return;

    const auto tag = tagBox->getText();

    if (! tags.add (tag))
        return;

    fillTagCombo();
    setFromUser (P::contentIndex, tag);
    tagBox->showPopup();
}

void MainComponent::deleteTag()
{
    auto* tagBox = widgets.tag;

    if (tagBox == nullptr || tagBox->getText().isEmpty())
        return;

    TagList (processor.contentPrefixes).removeAll (tagBox->getText());
    fillTagCombo();
    tagBox->setText ({}, juce::sendNotificationAsync);
    setFromUser (P::contentIndex, tagBox->getText());
    tagBox->showPopup();
}

void MainComponent::saveAsDefault()
{
    // The engine has logged the failure and put it on the status line.
    if (const auto saved = processor.saveDefaultSettings(); saved.failed())
        showNotice (saved.getErrorMessage());
}

void MainComponent::showSettings()
{
    processor.settingsComponent.setProcessor (&processor);
    processor.dialog.setContent (&processor.settingsComponent, "Ok", "Cancel");
    processor.dialog.showDialog (500, 520, true, false, false, false);
    // The page is filled before the user sees it.
    timerCallback();
}

void MainComponent::showAbout()
{
    if (auto* about = widgets.aboutScreen)
    {
        about->setVisible (true);
        about->toFront (true);
    }
}

void MainComponent::showNotice (const juce::String& text)
{
    auto& dialog = processor.dialog;

    // Never in place of another content: that one's owner still waits for it.
    if (dialog.state == PluginParameters::DialogComponent::stateOpen)
        return;

    processor.noticeText.getLabel().setText (text, juce::dontSendNotification);
    dialog.setContent (&processor.noticeText, "Ok", "Cancel");
    dialog.showDialog (400, 80, true, false, false, false);
}

} // namespace tessaroon
