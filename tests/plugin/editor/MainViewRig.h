#pragma once

#include <editor/MainComponent.h>

#include <functional>
#include <memory>

namespace tessaroon::test
{

/** A main view that only records which buttons it heard clicked: its actions would start
    choosers, write files or open other programs. */
class ClickCountingView : public MainComponent
{
public:
    using MainComponent::MainComponent;

    void buttonClicked (zan::SVGButton* button) override { clicked.add (button->getName()); }

    juce::StringArray clicked;
};

/** A processor and a main view made on it, torn down view first as the editor window does. */
struct MainViewRig
{
    explicit MainViewRig (MyPluginProcessor::Deployment where = MyPluginProcessor::Deployment::plugin);
    ~MainViewRig();

    /** Builds the view from skin; any earlier view goes first. */
    void makeView (const juce::String& skin = MainComponent::compiledSkin());
    /** Builds a ClickCountingView instead. */
    ClickCountingView& makeClickCountingView();
    /** Runs the view's refresh tick n times. */
    void ticks (int n);
    /** The host sets the parameter named name to a normalised value, as automation does. */
    void hostSets (const juce::String& name, float normalised);
    /** The processor's four waveform views. */
    std::vector<juce::Component*> views();

    MyPluginProcessor processor;
    std::unique_ptr<MainComponent> view;
};

/** Gives a waveform view a full-scale waveform and returns the colour drawn at its centre. */
juce::Colour drawnWaveformColour (juce::Component& view);

/** The skin without the element whose id is id (at any depth). */
juce::String skinWithout (const juce::String& skin, const juce::String& id);

} // namespace tessaroon::test
