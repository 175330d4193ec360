#pragma once

#include "engine/settings/TypedValueSlider.h"
#include "engine/ui/FileDialogs.h"

#include <DialogComponentContent.h>
#include <ParamButtons.h>

#include <memory>

namespace PluginParameters
{
class Param;
}

namespace tessaroon
{

class MyPluginProcessor;

/**
    The settings page: a dialog content with the engine settings the skinned view does not show
    (bit depth, silence threshold, crossfade, time signature, the click's gain and sound, input
    mode, how much player audio the state carries, the drag-and-drop folder).

    The processor owns one page for its whole life; the view gives it the processor before it
    shows it. Every widget writes its parameter at once (source user interface, no undo), and
    the editor's tick calls refresh, so the page follows changes from any source. Gains and the
    silence threshold are shown in dB (20 log10 of the linear value).

    Message thread only. It never takes the processor's lock or its callback lock and never
    waits for a job; it takes the click's content lock only for the click sound's two texts.
*/
class SettingsComponent : public PluginParameters::DialogComponentContent,
                          public juce::ComboBox::Listener,
                          public juce::Slider::Listener,
                          public juce::Button::Listener
{
public:
    /** With Widgets::buildAtFirstUse the widgets are built when the page gets a parent, is
        refreshed or its time-signature lists are asked for. */
    explicit SettingsComponent (PluginParameters::Widgets widgets = PluginParameters::Widgets::buildNow);
    ~SettingsComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox* comboBox) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;

    /** Stores the processor (not owned) and fills the input list with its input modes, the
        current one selected (once the list is built); nothing is written back. [message] */
    void setProcessor (MyPluginProcessor* newProcessor);
    /** Shows every parameter of the page that is marked for the user interface, clearing its
        mark; sets widgets without notification. Does nothing until a processor is set; builds
        the widgets first. [message] */
    void refresh();

    /** The time-signature lists, which the view disables while it follows the host's tempo. */
    juce::ComboBox& getTimeSigNumComboBox();
    juce::ComboBox& getTimeSigDenComboBox();

    /** Builds the widgets if they are not built yet. [message] */
    void buildWidgets();

private:
    void parentHierarchyChanged() override;
    /** Fills the input list with the processor's input modes, the current one selected. */
    void fillInputModes();
    PluginParameters::Param& param (int index) const;
    PluginParameters::Param& clickParam (int index) const;
    void write (PluginParameters::Param& target, const juce::var& value) const;
    /** Sets the click's file name and the sound the state carries together, under the click's
        content lock, so its load job never reads one new and one old. */
    void setClickSound (const juce::String& fileName, bool clearCarriedSound) const;
    void setDragAndDropFolder (const juce::String& path) const;
    void chooseClickSound();
    void chooseDragAndDropFolder();
    /** Whether the parameter was marked for the user interface; clears the mark first. */
    static bool takeMark (PluginParameters::Param& target);

    MyPluginProcessor* processor = nullptr;

    std::unique_ptr<juce::ComboBox> bitDepthComboBox;
    std::unique_ptr<juce::Label> bitDepthLabel;
    std::unique_ptr<juce::Label> silenceThresholdLabel;
    std::unique_ptr<TypedValueSlider> silenceThresholdSlider;
    std::unique_ptr<juce::Label> crossFadeLengthLabel;
    std::unique_ptr<juce::Label> crossFadeUnitLabel;
    std::unique_ptr<TypedValueSlider> crossFadeLengthSlider;
    std::unique_ptr<juce::Label> silenceThresholdUnitLabel;
    std::unique_ptr<PluginParameters::ParamToggleButton> crossFadeToggle;
    std::unique_ptr<juce::ComboBox> timeSigNumComboBox;
    std::unique_ptr<juce::Label> timeSignatureLabel;
    std::unique_ptr<juce::Label> clickGainLabel;
    std::unique_ptr<TypedValueSlider> clickGainSlider;
    std::unique_ptr<juce::Label> clickGainUnitLabel;
    std::unique_ptr<juce::ComboBox> timeSigDenComboBox;
    std::unique_ptr<juce::ComboBox> inputComboBox;
    std::unique_ptr<juce::Label> inputLabel;
    std::unique_ptr<juce::Label> inputNoteLabel;
    std::unique_ptr<PluginParameters::ParamTextButton> loadClickButton;
    std::unique_ptr<PluginParameters::ParamTextButton> defaultClickButton;
    std::unique_ptr<juce::Label> clickSoundLabel;
    std::unique_ptr<juce::Label> clickFileLabel;
    std::unique_ptr<juce::Label> savePlayerLabel;
    std::unique_ptr<TypedValueSlider> savePlayerThresholdSlider;
    std::unique_ptr<juce::Label> savePlayerUnitLabel;
    std::unique_ptr<PluginParameters::ParamTextButton> setDragAndDropFolderButton;
    std::unique_ptr<juce::Label> dragAndDropFolderTitleLabel;
    std::unique_ptr<juce::Label> dragAndDropNoteLabel;
    std::unique_ptr<PluginParameters::ParamTextButton> defaultDragAndDropFolderButton;
    std::unique_ptr<juce::Label> dragAndDropFolderLabel;

    /** The open chooser, if any; destroyed before the widgets, which closes it unanswered. */
    std::unique_ptr<FileDialogs> fileDialogs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsComponent)
};

} // namespace tessaroon
