/*
 * A settings panel whose sliders, combo boxes and buttons edit parameters of the processor given
 * to setProcessor and of its click object. Widgets are built lazily by buildWidgets: at
 * construction when asked, on gaining a parent, or on first use of a time-signature getter. User
 * edits reach write through the listener callbacks, tagged as coming from the user interface. On
 * each tick, refresh pulls back only the parameters whose changedForUi mark is set, and it sets
 * widgets without notification so nothing is echoed back. Decibel widgets map to parameters
 * holding dB divided by 20.
 */
#include "engine/settings/SettingsComponent.h"

#include "engine/processor/MyPluginProcessor.h"

#include <LayoutRounding.h>

using PluginParameters::Param;

namespace tessaroon
{

namespace
{
    /** dB = 20 log10 (linear); the gain and threshold parameters take log10 (linear). */
    constexpr double decibelsPerDecade = 20.0;

    // Builds a read-only label whose text is right-aligned by default, matching the captions that
    // the layout anchors by their right edge next to their controls.
    std::unique_ptr<juce::Label> makeLabel (const juce::String& text,
                                            juce::Justification justification = juce::Justification::centredRight,
                                            juce::uint32 colour = 0xffebebeb, float fontHeight = 15.0f)
    {
        auto label = std::make_unique<juce::Label> ("new label", text);
        label->setFont (juce::Font (fontHeight, juce::Font::plain));
        label->setJustificationType (justification);
        label->setEditable (false, false, false);
        label->setColour (juce::Label::textColourId, juce::Colour (colour));
        label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
        label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
        return label;
    }

    // Item IDs start at 1, so an ID minus 1 is the item's zero-based position, which
    // comboBoxChanged and fillInputModes rely on; ID 0 means nothing is selected.
    std::unique_ptr<juce::ComboBox> makeComboBox (juce::ComboBox::Listener& listener, const juce::StringArray& items)
    {
        auto comboBox = std::make_unique<juce::ComboBox> ("new combo box");
        comboBox->setEditableText (false);
        comboBox->setJustificationType (juce::Justification::centredLeft);
        comboBox->setTextWhenNothingSelected ({});
        comboBox->setTextWhenNoChoicesAvailable (TRANS ("(no choices)"));
        comboBox->addItemList (items, 1);
        comboBox->addListener (&listener);
        return comboBox;
    }

    // Each slider is a linear bar with its text box on the left; step snaps the values a user
    // enters, for example 0.1 dB for gain and threshold and 1 ms for the crossfade.
    std::unique_ptr<TypedValueSlider> makeSlider (juce::Slider::Listener& listener, double minimum, double maximum,
                                                  double step, const juce::String& name = "new slider")
    {
        auto slider = std::make_unique<TypedValueSlider> (name);
        slider->setRange (minimum, maximum, step);
        slider->setSliderStyle (juce::Slider::LinearBar);
        slider->setTextBoxStyle (juce::Slider::TextBoxLeft, false, 80, 20);
        slider->setColour (juce::Slider::backgroundColourId, juce::Colour (0x8fb4b4b4));
        slider->setColour (juce::Slider::thumbColourId, juce::Colour (0xff373737));
        slider->setColour (juce::Slider::trackColourId, juce::Colour (0x7fffffff));
        slider->setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0x7f616161));
        slider->setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffededed));
        slider->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x52404040));
        slider->setColour (juce::Slider::textBoxHighlightColourId, juce::Colour (0x59dcdcdc));
        slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xb2464646));
        slider->addListener (&listener);
        return slider;
    }

    // Setting all four connected edges draws the button without rounded corners on any side.
    std::unique_ptr<PluginParameters::ParamTextButton> makeTextButton (juce::Button::Listener& listener,
                                                                       const juce::String& text)
    {
        auto button = std::make_unique<PluginParameters::ParamTextButton> ("new button");
        button->setButtonText (text);
        button->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight
                                   | juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
        button->addListener (&listener);
        return button;
    }

    // comboBoxChanged parses this text back with getIntValue, which reads only the leading number,
    // so "24 bits" gives 24.
    juce::String bitDepthText (int bits)
    {
        return juce::String (bits) + TRANS (" bits");
    }

    juce::StringArray bitDepthItems()
    {
        juce::StringArray items;

        // The list order gives IDs 1 to 4 to 8, 16, 24 and 32 bits.
        for (int bits : { 8, 16, 24, 32 })
            items.add (bitDepthText (bits));

        return items;
    }

    juce::StringArray numberItems (std::initializer_list<int> numbers)
    {
        juce::StringArray items;

        for (int n : numbers)
            items.add (juce::String (n));

        return items;
    }

    /** The click file's name after its last "/", or "(default)" for the built-in sound. */
    juce::String clickFileText (const juce::String& fileName)
    {
        // For example, "/a/b/click.wav" shows as "click.wav"; a name with no "/" is shown whole.
        return fileName.isEmpty() ? TRANS ("(default)") : fileName.fromLastOccurrenceOf ("/", false, false);
    }

    /** The folder's last path component, or "(default temp folder)" when none is chosen. The text
        comes from the state and need not be a path, so it is not made a juce::File. */
    juce::String dragAndDropFolderText (const juce::String& folder)
    {
        if (folder.isEmpty())
            return TRANS ("(default temp folder)");

        // Trailing slashes are trimmed first, so "/x/loops/" gives "loops"; a text made only of
        // slashes trims to empty, and the whole text is then shown instead.
        const auto last = folder.trimCharactersAtEnd ("/").fromLastOccurrenceOf ("/", false, false);
        return last.isEmpty() ? folder : last;
    }

    // These are semicolon-separated wildcards, the form the file chooser takes for its filter.
    const juce::String audioFilePatterns { "*.wav;*.mp3;*.flac;*.aiff;*.ogg" };
}

//==============================================================================
SettingsComponent::SettingsComponent (PluginParameters::Widgets widgets)
{
    // Otherwise the widgets are made when the component gets a parent, when a time-signature
    // getter is called, or when refresh first runs.
    if (widgets == PluginParameters::Widgets::buildNow)
        buildWidgets();
}

void SettingsComponent::buildWidgets()
{
    // The bit-depth combo box stands for the whole set: every widget is made in this one call, so
    // a second call returns here.
    if (bitDepthComboBox != nullptr)
        return;

    bitDepthComboBox = makeComboBox (*this, bitDepthItems());
    bitDepthLabel = makeLabel (TRANS ("Bit Depth"));
    silenceThresholdLabel = makeLabel (TRANS ("Silence Threshold"));
    // Slider ranges are in the units shown (dB, ms and KB); sliderValueChanged and refresh convert
    // to and from the parameter units.
    silenceThresholdSlider = makeSlider (*this, -120.0, 0.0, 0.1);
    crossFadeLengthLabel = makeLabel (TRANS ("CrossFade Length"));
    crossFadeUnitLabel = makeLabel (TRANS ("ms") + "\n");
    crossFadeLengthSlider = makeSlider (*this, 0.0, 500.0, 1.0);
    silenceThresholdUnitLabel = makeLabel (TRANS ("dB"));
    crossFadeToggle = std::make_unique<PluginParameters::ParamToggleButton> ("new toggle button");
    timeSigNumComboBox = makeComboBox (*this, numberItems ({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }));
    timeSignatureLabel = makeLabel (TRANS ("Time Signature"));
    clickGainLabel = makeLabel (TRANS ("Click Gain"));
    clickGainSlider = makeSlider (*this, -60.0, 6.0, 0.1);
    clickGainUnitLabel = makeLabel (TRANS ("dB"));
    timeSigDenComboBox = makeComboBox (*this, numberItems ({ 1, 2, 4, 8, 16 }));
    // These three items are placeholders that fillInputModes replaces with the processor's own
    // texts once a processor is known.
    inputComboBox = makeComboBox (*this, { TRANS ("Auto"), TRANS ("Left Channel"), TRANS ("Right Channel") });
    inputLabel = makeLabel (TRANS ("Input"));
    inputNoteLabel = makeLabel (TRANS ("(Click Stop and Play again to make it effective)") + "\n",
                                juce::Justification::centredRight, 0xffc0c0c0, 14.0f);
    loadClickButton = makeTextButton (*this, TRANS ("Load Click Sound"));
    defaultClickButton = makeTextButton (*this, TRANS ("Default Click Sound"));
    clickSoundLabel = makeLabel (TRANS ("Click Sound:"));
    clickFileLabel = makeLabel (TRANS ("(default)"), juce::Justification::centredLeft);
    savePlayerLabel = makeLabel (TRANS ("Save Player Audio with the plugin") + "\n"
                                 + TRANS ("data if it takes less than"));
    savePlayerThresholdSlider = makeSlider (*this, 0.0, 512000.0, 1.0, "savePlayerThresholdSlider");
    savePlayerUnitLabel = makeLabel (TRANS ("KB"));
    setDragAndDropFolderButton = makeTextButton (*this, TRANS ("Set DragAndDrop Folder"));
    dragAndDropFolderTitleLabel = makeLabel (TRANS ("Drag&Drop Folder:"));
    dragAndDropNoteLabel = makeLabel (TRANS ("Save to this folder the files that result from dragging and dropping "
                                             "audio loops to a DAW."),
                                      juce::Justification::centredLeft, 0xffc0c0c0);
    defaultDragAndDropFolderButton = makeTextButton (*this, TRANS ("Default DragAndDrop Folder (Temp)"));
    dragAndDropFolderLabel = makeLabel (TRANS ("(default temp folder)"), juce::Justification::centredLeft);

    crossFadeToggle->setButtonText (TRANS ("CrossFade"));
    crossFadeToggle->setColour (juce::ToggleButton::textColourId, juce::Colour (0xffebebeb));
    crossFadeToggle->addListener (this);

    // Each widget becomes a visible child, added in list order.
    for (auto* widget : std::initializer_list<juce::Component*> {
             bitDepthComboBox.get(), bitDepthLabel.get(), silenceThresholdLabel.get(), silenceThresholdSlider.get(),
             crossFadeLengthLabel.get(), crossFadeUnitLabel.get(), crossFadeLengthSlider.get(),
             silenceThresholdUnitLabel.get(), crossFadeToggle.get(), timeSigNumComboBox.get(), timeSignatureLabel.get(),
             clickGainLabel.get(), clickGainSlider.get(), clickGainUnitLabel.get(), timeSigDenComboBox.get(),
             inputComboBox.get(), inputLabel.get(), inputNoteLabel.get(), loadClickButton.get(),
             defaultClickButton.get(), clickSoundLabel.get(), clickFileLabel.get(), savePlayerLabel.get(),
             savePlayerThresholdSlider.get(), savePlayerUnitLabel.get(), setDragAndDropFolderButton.get(),
             dragAndDropFolderTitleLabel.get(), dragAndDropNoteLabel.get(), defaultDragAndDropFolderButton.get(),
             dragAndDropFolderLabel.get() })
        addAndMakeVisible (widget);

    // Without a processor the placeholder input items stay; setProcessor fills them in later.
    if (processor != nullptr)
        fillInputModes();

    // Lays out at once, because the component may already have its size when the widgets are built
    // late, and the earlier resized calls returned early.
    resized();
}

SettingsComponent::~SettingsComponent() = default;

//==============================================================================
void SettingsComponent::paint (juce::Graphics& g)
{
    // An opaque black background sits under every widget.
    g.fillAll (juce::Colour (0xff000000));
}

void SettingsComponent::resized()
{
    using PluginParameters::nearest;
    // These convert fractions of the size into whole pixels; for example, a width of 400 times
    // 0.435 gives 174.
    const auto pw = [this] (double f) { return nearest (getWidth() * f); };
    const auto ph = [this] (double f) { return nearest (getHeight() * f); };

    // Before the widgets exist there is nothing to place; buildWidgets calls resized again once
    // they are made.
    if (bitDepthComboBox == nullptr)
        return;

    // x is the left edge, the right edge, or the centre, as a fraction of the width.
    enum class Anchor { left, right, centre };
    struct Placement
    {
        juce::Component* widget;
        Anchor anchor;
        double x, y, width;
    };

    // In each entry, y is the top edge and width is the width, both as fractions of the component;
    // all rows share one height.
    const Placement placements[] {
        { inputComboBox.get(), Anchor::left, 0.4375, 0.034, 0.435 },
        { inputLabel.get(), Anchor::right, 0.43, 0.036, 0.265 },
        { inputNoteLabel.get(), Anchor::right, 0.8875, 0.082, 0.7775 },
        { timeSigNumComboBox.get(), Anchor::left, 0.4375, 0.152, 0.195 },
        { timeSigDenComboBox.get(), Anchor::left, 0.6625, 0.152, 0.2 },
        { timeSignatureLabel.get(), Anchor::right, 0.43, 0.152, 0.265 },
        { clickGainSlider.get(), Anchor::left, 0.4375, 0.224, 0.425 },
        { clickGainLabel.get(), Anchor::right, 0.43, 0.224, 0.185 },
        { clickGainUnitLabel.get(), Anchor::right, 0.935, 0.224, 0.065 },
        { clickSoundLabel.get(), Anchor::right, 0.2825, 0.29, 0.23 },
        { clickFileLabel.get(), Anchor::right, 0.925, 0.29, 0.64 },
        { loadClickButton.get(), Anchor::left, 0.19, 0.358, 0.29 },
        { defaultClickButton.get(), Anchor::left, 0.495, 0.358, 0.305 },
        { savePlayerLabel.get(), Anchor::right, 0.61, 0.416, 0.5925 },
        { savePlayerThresholdSlider.get(), Anchor::left, 0.625, 0.43, 0.2525 },
        { savePlayerUnitLabel.get(), Anchor::right, 0.9475, 0.43, 0.0675 },
        { bitDepthComboBox.get(), Anchor::left, 0.425, 0.512, 0.435 },
        { bitDepthLabel.get(), Anchor::right, 0.4175, 0.512, 0.265 },
        { silenceThresholdSlider.get(), Anchor::left, 0.425, 0.582, 0.435 },
        { silenceThresholdLabel.get(), Anchor::right, 0.4175, 0.582, 0.3475 },
        { silenceThresholdUnitLabel.get(), Anchor::right, 0.9275, 0.582, 0.0675 },
        { crossFadeToggle.get(), Anchor::centre, 0.255, 0.648, 0.255 },
        { crossFadeLengthSlider.get(), Anchor::left, 0.425, 0.708, 0.435 },
        { crossFadeLengthLabel.get(), Anchor::right, 0.415, 0.708, 0.3375 },
        { crossFadeUnitLabel.get(), Anchor::right, 0.93, 0.708, 0.0725 },
        { dragAndDropFolderTitleLabel.get(), Anchor::right, 0.3625, 0.79, 0.2975 },
        { dragAndDropFolderLabel.get(), Anchor::right, 0.9325, 0.79, 0.575 },
        { dragAndDropNoteLabel.get(), Anchor::right, 0.94, 0.832, 0.87 },
        { setDragAndDropFolderButton.get(), Anchor::left, 0.075, 0.922, 0.3375 },
        { defaultDragAndDropFolderButton.get(), Anchor::left, 0.4375, 0.922, 0.51 },
    };

    // For example, a height of 500 gives rows of 22 pixels.
    const int height = ph (0.044);
    // The two labels of two lines.
    const int tallHeight = nearest (height * 1.8182);

    for (const auto& p : placements)
    {
        const int width = pw (p.width);
        // For a width of 400, a right anchor at 0.43 with width 0.265 gives 172 - 106 = 66; the
        // crossfade toggle, centred at 0.255 with width 0.255, gives 102 - 51 = 51.
        const int x = p.anchor == Anchor::left ? pw (p.x) : p.anchor == Anchor::right ? pw (p.x) - width
                                                                                       : pw (p.x) - width / 2;
        // The two-line labels are picked out by pointer, so replacing either widget means updating
        // this test.
        const bool tall = p.widget == savePlayerLabel.get() || p.widget == inputNoteLabel.get();
        p.widget->setBounds (x, ph (p.y), width, tall ? tallHeight : height);
    }
}

//==============================================================================
void SettingsComponent::setProcessor (MyPluginProcessor* newProcessor)
{
    // A null processor detaches the panel: refresh and every listener callback then return without
    // doing anything.
    processor = newProcessor;

    // When the widgets are not built yet, buildWidgets fills the input modes itself once it runs.
    if (processor != nullptr && bitDepthComboBox != nullptr)
        fillInputModes();
}

void SettingsComponent::parentHierarchyChanged()
{
    // Only gaining a parent builds the widgets; removal from a parent keeps them.
    if (getParentComponent() != nullptr)
        buildWidgets();
}

juce::ComboBox& SettingsComponent::getTimeSigNumComboBox()
{
    // The build is forced so callers always get a live combo box, even before the panel has a
    // parent.
    buildWidgets();
    return *timeSigNumComboBox;
}

juce::ComboBox& SettingsComponent::getTimeSigDenComboBox()
{
    buildWidgets();
    return *timeSigDenComboBox;
}

void SettingsComponent::fillInputModes()
{
    // Refilled without a message, so a late change message never writes the input mode back.
    inputComboBox->clear (juce::dontSendNotification);

    // Each ID is the position plus 1, matching the parameter's zero-based index; for example,
    // index 0 becomes ID 1.
    for (int i = 0; i < processor->inputModeTexts.size(); ++i)
        inputComboBox->addItem (TRANS (processor->inputModeTexts[i]), i + 1);

    inputComboBox->setSelectedId (static_cast<int> (param (MyPluginProcessor::inputModeIndex).getValueAsVar()) + 1,
                                  juce::dontSendNotification);
}

bool SettingsComponent::takeMark (Param& target)
{
    // Cleared before the value is read: a change made meanwhile marks it again for the next tick.
    return target.changedForUi.exchange (false);
}

void SettingsComponent::refresh()
{
    // Without a processor there is no parameter to read, and the widgets are not built here
    // either.
    if (processor == nullptr)
        return;

    // This may build the widgets even though the panel has no parent yet.
    buildWidgets();

    constexpr auto quiet = juce::dontSendNotification;
    const auto valueOf = [] (Param& p) { return p.getValueAsVar(); };

    // Each block touches its widget only when the parameter is marked, so widgets whose parameters
    // did not change keep what the user typed.
    if (auto& p = clickParam (Click::fileNameIndex); takeMark (p))
        clickFileLabel->setText (clickFileText (valueOf (p).toString()), quiet);

    if (auto& p = param (MyPluginProcessor::dragAndDropFolderIndex); takeMark (p))
        dragAndDropFolderLabel->setText (dragAndDropFolderText (valueOf (p).toString()), quiet);

    if (auto& p = clickParam (Click::gainIndex); takeMark (p))
        clickGainSlider->setValue (decibelsPerDecade * static_cast<double> (valueOf (p)), quiet);

    if (auto& p = param (MyPluginProcessor::inputModeIndex); takeMark (p))
        inputComboBox->setSelectedId (static_cast<int> (valueOf (p)) + 1, quiet);

    if (auto& p = param (MyPluginProcessor::bitDepthIndex); takeMark (p))
        bitDepthComboBox->setText (bitDepthText (valueOf (p)), quiet);

    if (auto& p = param (MyPluginProcessor::silenceThresholdIndex); takeMark (p))
        silenceThresholdSlider->setValue (decibelsPerDecade * static_cast<double> (valueOf (p)), quiet);

    if (auto& p = param (MyPluginProcessor::savePlayerThresholdIndex); takeMark (p))
        savePlayerThresholdSlider->setValue (static_cast<double> (valueOf (p)), quiet);

    if (auto& p = param (MyPluginProcessor::crossFadeOnIndex); takeMark (p))
        crossFadeToggle->setToggleState (valueOf (p), quiet);

    if (auto& p = param (MyPluginProcessor::crossFadeLengthInSecIndex); takeMark (p))
        crossFadeLengthSlider->setValue (PluginParameters::nearest (static_cast<double> (valueOf (p)) * 1000.0), quiet);

    // The lists show the signature the engine works with, which a change made while running
    // reaches only at the next take; set quietly, so that one is never written back.
    if (takeMark (param (MyPluginProcessor::timeSigNumIndex)))
        timeSigNumComboBox->setText (juce::String (static_cast<int> (processor->currentTimeSigNum)), quiet);

    if (takeMark (param (MyPluginProcessor::timeSigDenIndex)))
        timeSigDenComboBox->setText (juce::String (static_cast<int> (processor->currentTimeSigDen)), quiet);
}

//==============================================================================
void SettingsComponent::comboBoxChanged (juce::ComboBox* comboBox)
{
    const int id = comboBox->getSelectedId();

    // An ID of 0 or less means no list item is selected, as after setText with a text not in the
    // list, so nothing is written.
    if (processor == nullptr || id <= 0)
        return;

    if (comboBox == inputComboBox.get())
        write (param (MyPluginProcessor::inputModeIndex), id - 1);
    else if (comboBox == bitDepthComboBox.get())
        write (param (MyPluginProcessor::bitDepthIndex), comboBox->getText().getIntValue());
    else if (comboBox == timeSigNumComboBox.get())
        write (param (MyPluginProcessor::timeSigNumIndex), comboBox->getText().getIntValue());
    else if (comboBox == timeSigDenComboBox.get())
        write (param (MyPluginProcessor::timeSigDenIndex), comboBox->getText().getIntValue());
}

void SettingsComponent::sliderValueChanged (juce::Slider* slider)
{
    if (processor == nullptr)
        return;

    const double v = slider->getValue();

    if (slider == silenceThresholdSlider.get())
        write (param (MyPluginProcessor::silenceThresholdIndex), v / decibelsPerDecade);
    else if (slider == crossFadeLengthSlider.get())
        write (param (MyPluginProcessor::crossFadeLengthInSecIndex), v / 1000.0);
    else if (slider == clickGainSlider.get())
        write (clickParam (Click::gainIndex), v / decibelsPerDecade);
    else if (slider == savePlayerThresholdSlider.get())
        write (param (MyPluginProcessor::savePlayerThresholdIndex), static_cast<juce::int64> (v));
}

void SettingsComponent::buttonClicked (juce::Button* button)
{
    if (processor == nullptr)
        return;

    if (button == crossFadeToggle.get())
        write (param (MyPluginProcessor::crossFadeOnIndex), button->getToggleState());
    else if (button == loadClickButton.get())
        chooseClickSound();
    else if (button == defaultClickButton.get())
        setClickSound ({}, true);
    else if (button == setDragAndDropFolderButton.get())
        chooseDragAndDropFolder();
    else if (button == defaultDragAndDropFolderButton.get())
        setDragAndDropFolder ({});
}

//==============================================================================
Param& SettingsComponent::param (int index) const
{
    // Precondition: processor is set; every caller checks it, or is reached only after such a
    // check.
    return *processor->getParam (index);
}

Param& SettingsComponent::clickParam (int index) const
{
    return *processor->click->getParam (index);
}

void SettingsComponent::write (Param& target, const juce::var& value) const
{
    // Every write from this panel is tagged as a user-interface change.
    target.setValueFromVar (value, nullptr, false, PluginParameters::ChangeSource::userInterface);
}

void SettingsComponent::setClickSound (const juce::String& fileName, bool clearCarriedSound) const
{
    auto& click = *processor->click;
    auto& name = clickParam (Click::fileNameIndex);
    bool nameChanges = false;
    {
        // Both change before the load job can read either: a new name queues the load, which
        // must not find the old sound with it.
        const juce::ScopedLock sl (click.contentLock);
        // The names are compared before the write, to learn whether writing the name will queue a
        // load.
        nameChanges = click.fileName != fileName;

        if (clearCarriedSound)
            write (clickParam (Click::fileContentIndex), juce::String());

        write (name, fileName);
    }

    // The carried sound may have been playing under an empty name, which queues no load.
    if (clearCarriedSound && ! nameChanges)
        click.queueLoad();

    // The mark makes the next refresh redraw the file label from the parameter.
    name.changedForUi = true;
}

void SettingsComponent::setDragAndDropFolder (const juce::String& path) const
{
    auto& folder = param (MyPluginProcessor::dragAndDropFolderIndex);
    write (folder, path);
    // The mark makes the next refresh show the new folder, or the default text for an empty path.
    folder.changedForUi = true;
}

void SettingsComponent::chooseClickSound()
{
    // This replaces any earlier dialogs object; the callback reaches the component through a
    // SafePointer, so it does nothing once the component has been deleted.
    fileDialogs = FileDialogs::create();
    // The chooser starts on the desktop and lists only files matching the audio patterns.
    fileDialogs->chooseFileToOpen (TRANS ("Please select an audio file..."),
                                   juce::File::getSpecialLocation (juce::File::userDesktopDirectory),
                                   audioFilePatterns,
                                   [safe = SafePointer<SettingsComponent> (this)] (const juce::File& chosen)
                                   {
                                       // A cancelled chooser changes nothing.
                                       if (safe != nullptr && safe->processor != nullptr && chosen != juce::File())
                                           safe->setClickSound (chosen.getFullPathName(), false);
                                   });
}

void SettingsComponent::chooseDragAndDropFolder()
{
    // It starts in the folder in effect, if it still exists.
    const auto current = param (MyPluginProcessor::dragAndDropFolderIndex).getValueAsVar().toString();
    // A relative or empty value gives an empty File, which is no directory, so the chooser starts
    // in the home folder.
    const juce::File folder (juce::File::isAbsolutePath (current) ? current : juce::String());
    const auto start = folder.isDirectory() ? folder : juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    fileDialogs = FileDialogs::create();
    fileDialogs->chooseFolder (TRANS ("Please enter a folder..."), start,
                               [safe = SafePointer<SettingsComponent> (this)] (const juce::File& chosen)
                               {
                                   // An empty File means the chooser was cancelled; processor is
                                   // checked again because it may have been cleared while the
                                   // dialog was open.
                                   if (safe != nullptr && safe->processor != nullptr && chosen != juce::File())
                                       safe->setDragAndDropFolder (chosen.getFullPathName());
                               });
}

} // namespace tessaroon
