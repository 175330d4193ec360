#pragma once

#include "DialogComponentContent.h"
#include "ParamButtons.h"

#include <memory>

namespace PluginParameters
{

class MidiControl;
class ParamGroup;
class PluginProcessor;

/**
    The dialog content that shows a MIDI binding while it is learnt: note or controller, number,
    channel and toggle behaviour, taken from the incoming MIDI and correctable by hand. OK files a
    copy of the binding in the parameter's group (replacing the binding being edited); Cancel, or
    any other end of the dialog, discards it.

    Threads: the panel lives on the message thread. The learning binding sits in the processor's
    learning slot, where the audio thread writes its fields inside the block callback; the panel
    reads and writes those fields only under that processor's callback lock, held briefly. Its
    own lock orders refresh against the end of learning, on the message thread only.
*/
class MidiControlComponent : public DialogComponentContent, public juce::ComboBox::Listener, public juce::Button::Listener
{
public:
    /** With Widgets::buildAtFirstUse the widgets are built when the panel gets a parent or
        starts learning. */
    explicit MidiControlComponent (Widgets widgets = Widgets::buildNow);
    ~MidiControlComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void contentShown() override;
    /** Any end of the dialog other than OK ends learning as Cancel does. */
    void contentClosed() override;
    void okClicked() override;
    void cancelClicked() override;
    void comboBoxChanged (juce::ComboBox* comboBox) override;
    void buttonClicked (juce::Button* button) override;

    /** Installs learnt (owned by the processor from now on) in the processor's learning slot;
        edited is the group's binding that OK replaces, or null when adding. [message] */
    void startLearning (PluginProcessor* processor, MidiControl* learnt, MidiControl* edited, ParamGroup* group);
    /** Shows what the audio thread has learnt since the last call, if anything. Called on every
        editor tick while the panel is shown. [message] */
    void refresh();
    /** Refills the number list with note names or numbers, keeping the selected position. [message] */
    void fillNumberCombo();
    /** Builds the widgets if they are not built yet. [message] */
    void buildWidgets();

    /** The binding being learnt (the processor's learning binding), or null. [message] */
    MidiControl* learningControl = nullptr;
    /** The group's binding being edited, or null when adding. [message] */
    MidiControl* editedControl = nullptr;
    ParamGroup* group = nullptr;
    juce::CriticalSection lock;
    /** From the moment the dialog shows the panel until learning ends. Guarded by lock. */
    bool learning = false;
    /** Null until built (see buildWidgets). */
    std::unique_ptr<juce::Label> messageLabel;
    std::unique_ptr<juce::ComboBox> numberComboBox;
    std::unique_ptr<juce::ComboBox> channelComboBox;
    std::unique_ptr<juce::Label> channelLabel;
    std::unique_ptr<ParamToggleButton> toggleButton;
    std::unique_ptr<ParamTextButton> noteButton;

private:
    void parentHierarchyChanged() override;
    /** Marks the learning binding finished (the audio thread deletes it) and forgets it. */
    void endLearning();
    void showNoteState (bool isNote);

    /** The processor whose learning slot holds learningControl. */
    PluginProcessor* processor = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiControlComponent)
};

} // namespace PluginParameters
