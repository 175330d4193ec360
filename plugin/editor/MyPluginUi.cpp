#include "editor/MyPluginUi.h"

namespace tessaroon
{

MyPluginUi::MyPluginUi (MyPluginProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      mainComponent (std::make_unique<MainComponent> (p))
{
    addAndMakeVisible (*mainComponent);
    setSize (840, 594);
}

MyPluginUi::~MyPluginUi() = default;

void MyPluginUi::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff111111));
}

void MyPluginUi::resized()
{
    mainComponent->setBounds (getLocalBounds());
}

} // namespace tessaroon
