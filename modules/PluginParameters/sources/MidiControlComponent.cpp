/*
 * Implements the MIDI-learn panel: it builds its widgets at construction or on first use, lays
 * them out as fractions of its size, and mirrors the learning binding into them. startLearning
 * installs the binding in the processor's learning slot, and contentShown sets learning so that
 * each refresh copies fields marked updated into the widgets. Combo and button callbacks write the
 * user's corrections back into the binding under the processor's callback lock. OK removes the
 * edited binding and files a copy in the group; every end of learning goes through endLearning,
 * which marks the binding finished and drops both pointers.
 */
#include "MidiControlComponent.h"

#include "LayoutRounding.h"
#include "MidiControl.h"
#include "PluginProcessor.h"

namespace PluginParameters
{

namespace
{
    /** Note 0 is "C-2", note 60 "C3", note 127 "G8". */
    juce::String noteName (int noteNumber)
    {
        // Callers pass 0..127, so the index is never negative. For example, 61 gives names[1] "C#"
        // and octave 61 / 12 - 2 = 3, so the result is "C#3".
        static const char* const names[] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
        return names[noteNumber % 12] + juce::String (noteNumber / 12 - 2);
    }

    // Light text that stands out on the near-black fill drawn by paint; the label is not editable.
    std::unique_ptr<juce::Label> makeLabel (const juce::String& text)
    {
        auto label = std::make_unique<juce::Label> ("new label", text);
        label->setFont (juce::Font (15.0f, juce::Font::plain));
        label->setJustificationType (juce::Justification::centredLeft);
        label->setEditable (false, false, false);
        label->setColour (juce::Label::textColourId, juce::Colour (0xffebebeb));
        label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
        label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
        return label;
    }

    // Registers the panel as listener; every programmatic change below uses dontSendNotification,
    // so comboBoxChanged sees only the user's choices.
    std::unique_ptr<juce::ComboBox> makeComboBox (juce::ComboBox::Listener& listener)
    {
        auto comboBox = std::make_unique<juce::ComboBox> ("new combo box");
        comboBox->setEditableText (false);
        comboBox->setJustificationType (juce::Justification::centredLeft);
        comboBox->setTextWhenNothingSelected ({});
        comboBox->setTextWhenNoChoicesAvailable (TRANS ("(no choices)"));
        comboBox->addListener (&listener);
        return comboBox;
    }

    /** What the panel shows of a binding. */
    struct Shown
    {
        // A snapshot taken under the callback lock, so the widgets are updated after the lock is
        // released.
        bool isNote, toggle;
        int number, channel;
    };
}

MidiControlComponent::MidiControlComponent (Widgets widgets)
{
    // Otherwise the widgets wait for parentHierarchyChanged or startLearning.
    if (widgets == Widgets::buildNow)
        buildWidgets();
}

void MidiControlComponent::buildWidgets()
{
    // All widgets are built together, so messageLabel serves as the built flag and repeated calls
    // return here.
    if (messageLabel != nullptr)
        return;

    messageLabel = makeLabel (TRANS ("Listening from your MIDI input..."));
    numberComboBox = makeComboBox (*this);
    channelComboBox = makeComboBox (*this);
    channelLabel = makeLabel (TRANS ("Channel"));
    toggleButton = std::make_unique<ParamToggleButton> ("new toggle button");
    noteButton = std::make_unique<ParamTextButton> ("new button");

    toggleButton->setButtonText (TRANS ("Toggle"));
    toggleButton->addListener (this);
    toggleButton->setColour (juce::ToggleButton::textColourId, juce::Colour (0xffebebeb));

    noteButton->setButtonText (TRANS ("Note"));
    noteButton->addListener (this);
    noteButton->setToggleState (true, juce::dontSendNotification);

    for (auto* widget : std::initializer_list<juce::Component*> { messageLabel.get(), numberComboBox.get(), channelComboBox.get(),
                                                                 channelLabel.get(), toggleButton.get(), noteButton.get() })
        addAndMakeVisible (widget);

    // Cleared without a message: a late comboBoxChanged would overwrite what was just learnt.
    channelComboBox->clear (juce::dontSendNotification);
    // Ids are channel + 1, because id 0 means nothing selected: "All" (channel 0) is id 1 and
    // channel 16 is id 17.
    channelComboBox->addItem (TRANS ("All"), 1);

    for (int channel = 1; channel <= 16; ++channel)
        channelComboBox->addItem (juce::String (channel), channel + 1);

    // resized returned early while the widgets did not exist, so they are placed now.
    resized();
}

MidiControlComponent::~MidiControlComponent() = default;

void MidiControlComponent::parentHierarchyChanged()
{
    if (getParentComponent() != nullptr)
        buildWidgets();
}

void MidiControlComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0a0a0a));
}

void MidiControlComponent::resized()
{
    // Each bound is a fraction of the current size; at width 300, pw (0.23) is nearest (69.0), so
    // 69.
    const auto pw = [this] (double f) { return nearest (getWidth() * f); };
    const auto ph = [this] (double f) { return nearest (getHeight() * f); };

    if (messageLabel == nullptr)
        return;

    // Centres the label on 0.4983 of the width: x is that centre minus half of the label's width.
    messageLabel->setBounds (pw (0.4983) - pw (0.7433) / 2, ph (0.0733), pw (0.7433), ph (0.16));
    numberComboBox->setBounds (pw (0.4967), ph (0.5067), pw (0.23), ph (0.16));
    channelComboBox->setBounds (pw (0.4967), ph (0.28), pw (0.23), ph (0.16));
    channelLabel->setBounds (pw (0.2167), ph (0.28), pw (0.2233), ph (0.16));
    toggleButton->setBounds (pw (0.2167), ph (0.74), pw (0.2367), ph (0.16));
    noteButton->setBounds (pw (0.2167), ph (0.5067), pw (0.2267), ph (0.16));
}

void MidiControlComponent::startLearning (PluginProcessor* learningProcessor, MidiControl* learnt, MidiControl* edited,
                                          ParamGroup* targetGroup)
{
    // edited may be null, meaning a new binding is being added.
    jassert (learningProcessor != nullptr && learnt != nullptr && targetGroup != nullptr);
    buildWidgets();
    const juce::ScopedLock sl (lock);

    // Lets the first refresh after contentShown show the binding's fields before any MIDI arrives.
    learnt->updated = true;
    learningProcessor->setLearningMidiControl (learnt);
    processor = learningProcessor;
    learningControl = learnt;
    editedControl = edited;
    group = targetGroup;
    // The toggle option is hidden when the bound parameter is a SwitchParam.
    toggleButton->setVisible (dynamic_cast<SwitchParam*> (learnt->param.get()) == nullptr);
}

void MidiControlComponent::contentShown()
{
    const juce::ScopedLock sl (lock);
    // Until now refresh leaves the widgets alone.
    learning = true;
}

void MidiControlComponent::refresh()
{
    const juce::ScopedLock sl (lock);

    if (! learning || learningControl == nullptr)
        return;

    Shown shown {};
    {
        // The audio thread writes these fields inside the block callback, so the lock is held only
        // for the check and the copy; the panel's own lock is always taken first.
        const juce::ScopedLock audio (processor->getCallbackLock());

        // Nothing new since the last refresh.
        if (! learningControl->updated)
            return;

        learningControl->updated = false;
        shown = { learningControl->isNote, learningControl->toggle, learningControl->number, learningControl->channel };
    }

    // No notifications are sent, so comboBoxChanged and buttonClicked do not write these values
    // back into the binding.
    toggleButton->setToggleState (shown.toggle, juce::dontSendNotification);
    showNoteState (shown.isNote);
    // Must follow showNoteState, because fillNumberCombo reads the note button to choose between
    // note names and numbers.
    fillNumberCombo();
    channelComboBox->setSelectedId (shown.channel + 1, juce::dontSendNotification);
    // Number ids are number + 1: controller 7 is id 8.
    numberComboBox->setSelectedId (shown.number + 1, juce::dontSendNotification);
}

void MidiControlComponent::fillNumberCombo()
{
    buildWidgets();
    // Ids stay 1..128 whichever labels are used, so the same selection survives the refill.
    const int selected = numberComboBox->getSelectedId();
    const bool notes = noteButton->getToggleState();
    numberComboBox->clear (juce::dontSendNotification);

    for (int n = 0; n < 128; ++n)
        numberComboBox->addItem (notes ? noteName (n) : juce::String (n), n + 1);

    numberComboBox->setSelectedId (selected, juce::dontSendNotification);
}

void MidiControlComponent::comboBoxChanged (juce::ComboBox* comboBox)
{
    const int id = comboBox->getSelectedId();

    // Id 0 is "nothing selected", never a number or a channel.
    if (learningControl == nullptr || id == 0)
        return;

    // The audio thread reads and writes these fields inside its callback.
    const juce::ScopedLock audio (processor->getCallbackLock());

    // Turns the id back into a value: id 1 is channel 0 (all channels).
    if (comboBox == numberComboBox.get())
        learningControl->number = static_cast<signed char> (id - 1);
    else if (comboBox == channelComboBox.get())
        learningControl->channel = static_cast<signed char> (id - 1);
}

void MidiControlComponent::buttonClicked (juce::Button* button)
{
    if (button == noteButton.get())
    {
        // The note button is flipped and relabelled by hand, and the number list is relabelled,
        // even when no binding is being learnt.
        showNoteState (! noteButton->getToggleState());
        fillNumberCombo();
    }
    else if (button != toggleButton.get())
    {
        // Buttons other than these two are ignored.
        return;
    }

    if (learningControl == nullptr)
        return;

    const juce::ScopedLock audio (processor->getCallbackLock());

    // The binding copies whatever state the widget now shows.
    if (button == noteButton.get())
        learningControl->isNote = noteButton->getToggleState();
    else
        learningControl->toggle = toggleButton->getToggleState();
}

void MidiControlComponent::okClicked()
{
    const juce::ScopedLock sl (lock);
    // Stops refresh before the binding is filed or dropped.
    learning = false;

    if (learningControl == nullptr)
        return;

    // Removing does nothing when a state load has already taken the edited binding away.
    if (editedControl != nullptr)
        group->removeMidiControl (editedControl);

    std::unique_ptr<MidiControl> copy;
    {
        const juce::ScopedLock audio (processor->getCallbackLock());
        // Copied under the lock because the audio thread may still be writing the learning
        // binding's fields.
        copy = std::make_unique<MidiControl> (*learningControl);
    }

    // Adding takes the callback lock itself, to register the copy.
    group->addMidiControl (copy.release());
    // Only the copy joins the group; the learning binding itself is marked finished here.
    endLearning();
}

void MidiControlComponent::cancelClicked()
{
    const juce::ScopedLock sl (lock);
    learning = false;
    endLearning();
}

void MidiControlComponent::contentClosed()
{
    // Closing the dialog any other way discards the binding, just as Cancel does.
    cancelClicked();
}

void MidiControlComponent::endLearning()
{
    // After this, refresh and the combo and button callbacks find learningControl null and return
    // early.
    if (learningControl != nullptr)
        learningControl->finished = true;

    learningControl = nullptr;
    editedControl = nullptr;
}

void MidiControlComponent::showNoteState (bool isNote)
{
    noteButton->setToggleState (isNote, juce::dontSendNotification);
    noteButton->setButtonText (isNote ? TRANS ("Note") : TRANS ("Control"));
}

} // namespace PluginParameters
