/*
 * Helpers for the widget tests: one loads the fixture skin from the path VELMORA_FIXTURE_SKIN, one
 * wraps SVG elements in a small 100 × 50 skin, and one reads a single pixel of a rendered
 * component.
 */
#include "SkinFixture.h"

namespace zan::test
{

juce::String fixtureSkin()
{
    return juce::File (VELMORA_FIXTURE_SKIN).loadFileAsString();
}

juce::String tinySkin (const juce::String& body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\" viewBox=\"0 0 100 50\">"
           "<g id=\"Background\"><rect x=\"0\" y=\"0\" width=\"100\" height=\"50\" fill=\"#101010\"/></g>"
           + body + "</svg>";
}

juce::Colour colourAt (juce::Component& component, juce::Point<int> position)
{
    // A snapshot at scale 1 makes image pixels match component coordinates, so the position
    // indexes the image directly.
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    return image.getPixelAt (position.x, position.y);
}

} // namespace zan::test
