#pragma once

// Shared pieces of the widget tests: a processor to hang skins on, an editor that records what
// reaches it, the fixture skin.

#include "Velmora/skin/SVGEditor.h"

namespace zan::test
{

/** An audio processor that does nothing, named as given (the fallback skin file is named so). */
class NullProcessor : public juce::AudioProcessor
{
public:
    explicit NullProcessor (juce::String nameIn = "VelmoraTestProcessor") : name (std::move (nameIn)) {}

    const juce::String getName() const override { return name; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    juce::String name;
};

/** A skin root that records every callback as "<callback> <widget name>". */
class RecordingEditor : public SVGEditor
{
public:
    explicit RecordingEditor (juce::AudioProcessor& processor) : SVGEditor (processor) {}

    void mouseDown (const juce::MouseEvent& event) override
    {
        calls.add ("mouseDown " + event.eventComponent->getName());

        if (onCall)
            onCall();
    }

    void buttonClicked (SVGButton* button) override { record ("buttonClicked", *button); }
    void sliderValueChanged (SVGSlider* slider) override { record ("sliderValueChanged", *slider); }
    void comboBoxChanged (SVGComboBox* box) override { record ("comboBoxChanged", *box); }
    void labelTextChanged (SVGLabel* label) override { record ("labelTextChanged", *label); }

    juce::StringArray calls;
    std::function<void()> onCall;

private:
    void record (const juce::String& callback, juce::Component& widget)
    {
        calls.add (callback + " " + widget.getName());

        if (onCall)
            onCall();
    }
};

/** The hand-written fixture skin (tests/Velmora/resources/FixtureSkin.svg). */
juce::String fixtureSkin();

/** A minimal skin: a 100 by 50 document with a dark background and the given body. */
juce::String tinySkin (const juce::String& body);

/** The colour at a point of a component's snapshot, rendered at scale 1. */
juce::Colour colourAt (juce::Component& component, juce::Point<int> position);

} // namespace zan::test
