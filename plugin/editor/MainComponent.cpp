#include "editor/MainComponent.h"

#include <SkinData.h>

namespace tessaroon
{

MainComponent::MainComponent (MyPluginProcessor& p)
    : zan::SVGEditor (p),
      processor (p)
{
    loadSVG (juce::String::createStringFromData (SkinData::MainSkin_svg, SkinData::MainSkin_svgSize));
}

MainComponent::~MainComponent() = default;

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0a0a0a));
}

} // namespace tessaroon
