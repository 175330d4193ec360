#pragma once

#include "engine/processor/MyPluginProcessor.h"
#include "engine/ui/FileDialogs.h"

#include "Velmora/widgets/SVGContainer.h"
#include "Velmora/skin/SVGEditor.h"

#include <array>
#include <vector>

namespace tessaroon
{

/** How a skin button bound to a registry parameter acts on it. */
enum class ButtonKind
{
    toggle, ///< the toggle state is the parameter's bool value, both ways
    trigger ///< a click fires the switch parameter
};

/** A skin button bound to a registry parameter. */
struct ButtonBinding
{
    const char* name;
    int paramIndex;
    ButtonKind kind;
    /** Its pop-up click opens the parameter's MIDI-learn menu. */
    bool midiLearn;
};

/** The widgets the main view binds, found once when the skin is built; null where the skin lacks
    one (or has it under another type). The skin never changes afterwards, so the pointers stay
    valid for the view's life. */
struct MainWidgets
{
    /** The parameter buttons by registry index (see MainComponent::buttonBindings()). */
    std::array<zan::SVGButton*, MyPluginProcessor::numRegistryParams> paramButtons {};

    zan::SVGButton* click = nullptr;
    zan::SVGButton *bpmMult2 = nullptr, *bpmDiv2 = nullptr;
    zan::SVGButton *addTag = nullptr, *deleteTag = nullptr;
    zan::SVGButton *playLoad = nullptr, *selectOutputFolder = nullptr, *openOutputFolder = nullptr;
    zan::SVGButton *saveAsDefault = nullptr, *settings = nullptr, *about = nullptr;

    zan::SVGSlider *bpm = nullptr, *playGain = nullptr, *recGain = nullptr;
    zan::SVGSlider *playBars = nullptr, *recBars = nullptr;
    zan::SVGComboBox *startMode = nullptr, *tag = nullptr;
    zan::SVGLabel *fileName = nullptr, *playerFileName = nullptr, *outputFile = nullptr;
    zan::SVGContainer *playBuffer = nullptr, *recBuffer1 = nullptr, *recBuffer2 = nullptr;

    /** The About layer and the two widgets inside it. */
    zan::SVGComponent* aboutScreen = nullptr;
    zan::SVGLabel* version = nullptr;
    zan::SVGButton* website = nullptr;

    /** The button bound to a registry parameter, or null. */
    zan::SVGButton* buttonFor (int paramIndex) const noexcept;
};

/** The editor's main view: the compiled-in skin, its widgets bound by name to the engine's
    parameters and to the view's actions, the engine's waveform views shown in the skin's
    placeholders.

    Message thread only. The view never takes the processor's locks and never waits for a job:
    what it shows it reads from atomics, plain parameter variables and the engine's string
    getters on every tick. */
class MainComponent : public zan::SVGEditor,
                      public juce::Timer
{
public:
    /** Builds the view from skinText; by default the skin compiled into the program. A skin that
        lacks widgets, or cannot be used at all, leaves those parts of the view out. [message] */
    explicit MainComponent (MyPluginProcessor& processor, const juce::String& skinText = compiledSkin());
    /** Takes the processor's waveform views back out of the view; they belong to the processor. */
    ~MainComponent() override;

    /** The skin compiled into the program. */
    static juce::String compiledSkin();
    /** Every button bound to a registry parameter, the MIDI-learn ones in the order they get their
        bindings. */
    static const std::vector<ButtonBinding>& buttonBindings();

    void paint (juce::Graphics& g) override;

    // User actions.
    void mouseDown (const juce::MouseEvent& event) override;
    void buttonClicked (zan::SVGButton* button) override;
    void sliderValueChanged (zan::SVGSlider* slider) override;
    void comboBoxChanged (zan::SVGComboBox* comboBox) override;
    void labelTextChanged (zan::SVGLabel* label) override;

    /** The refresh tick, called by the editor window's timer. */
    void timerCallback() override;

    /** The first root widget, in creation order, that is a juce::Button named name; null when
        there is none. [message] */
    juce::Button* findButton (const juce::String& name) const;
    /** Binds button's MIDI-learn menu to param of group, learning in the processor's panel shown
        in dialog; a note-off sends false, a note-on true. The button shares ownership of param. */
    static void attachMidiLearn (zan::SVGButton& button, PluginParameters::MidiControlComponent& midiControlComponent,
                                 PluginParameters::DialogComponent& dialog, PluginParameters::ParamGroup& group,
                                 const std::shared_ptr<PluginParameters::Param>& param);
    /** Offers the non-empty entries of the tag list, in order, with ids 1, 2, 3 ... [message] */
    void fillTagCombo();
    /** Enables or disables the tempo widgets: "bpm", "bpmMult2", "bpmDiv2" and the settings page's
        time-signature boxes. [message] */
    void setTempoWidgetsEnabled (bool enabled);

    /** The widgets found in the skin. */
    const MainWidgets& getWidgets() const noexcept { return widgets; }

    /** A gain slider shows 20 log10 of the gain in dB: its value from a gain parameter's value as
        the user interface sees it (log10 of the gain), and back. A gain of 0 (log10 -inf) shows
        as the slider's floor. */
    static double sliderFromGainUiValue (double log10Gain) noexcept;
    static double gainUiValueFromSlider (double decibels) noexcept;

    /** The gain sliders' range in dB, and their step. */
    static constexpr double minGainDb = -60.0, maxGainDb = 18.0, gainStepDb = 0.1;
    /** The tempo slider's range in beats per minute. */
    static constexpr double minBpm = 20.0, maxBpm = 500.0;

private:
    // Construction steps.
    void findWidgets();
    void setUpAboutScreen();
    void setUpControls();
    void setUpGainSlider (zan::SVGSlider* slider);
    void setUpBarDial (zan::SVGSlider* slider, int paramIndex);
    void placeViews();
    void placeView (zan::SVGContainer* container, juce::Component& view);
    void attachAllMidiLearn();

    // The refresh tick's parts (MainComponentTick.cpp).
    void refreshViews();
    void refreshTransport();
    void refreshSwitchAlphas();
    void refreshToggles();
    void refreshValues();
    void refreshTexts();
    void refreshVisibility();

    /** The metronome's "mute" parameter, or null while the processor has no "Click" group. */
    std::shared_ptr<PluginParameters::Param> clickMuteParam() const;

    // Actions (MainComponentActions.cpp).
    /** Sets a parameter as the user's change: no undo, not shown back by the tick. */
    static void setFromUser (PluginParameters::Param& param, const juce::var& value);
    void setFromUser (int paramIndex, const juce::var& value);
    void paramButtonClicked (const ButtonBinding& binding, const zan::SVGButton& button);
    /** Runs the action of one of the view's own buttons; false when button has none. */
    bool runAction (const zan::SVGButton* button);
    void doubleTempo() { stepTempo (2.0); }
    void halveTempo() { stepTempo (0.5); }
    void stepTempo (double factor);
    void chooseOutputFolder();
    void chooseFileToLoad();
    void openOutputFolder();
    void addTag();
    void deleteTag();
    void saveAsDefault();
    void showSettings();
    void showAbout();
    /** Tells the user in the overlay dialog, unless that shows something else. */
    void showNotice (const juce::String& text);

    MyPluginProcessor& processor;
    MainWidgets widgets;
    /** The processor's views this view shows as children. */
    std::vector<juce::Component*> shownViews;
    /** The open file or folder chooser; a new one replaces it, and the view's end closes it. */
    std::unique_ptr<FileDialogs> fileDialogs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};

} // namespace tessaroon
