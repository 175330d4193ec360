#include "SkinFixture.h"

#include "TestSupport.h"

namespace zan::test
{

namespace
{

juce::int64 nextEventTime = 1000;

/** Sends one mouse event unless the component was deleted by an earlier one. */
void sendMouse (const juce::Component::SafePointer<juce::Component>& topLevel, juce::Point<float> position, juce::ModifierKeys mods)
{
    if (topLevel == nullptr)
        return;

    auto* peer = topLevel->getPeer();
    ASSERT_NE (peer, nullptr);
    juce::ModifierKeys::currentModifiers = mods;
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            nextEventTime += 500);
}

} // namespace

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

void putOnDesktop (juce::Component& component)
{
    component.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    component.setVisible (true);
    ASSERT_TRUE (tessaroon::test::pumpUntil ([&] { return component.isShowing(); }, 10000));
}

void clickAt (juce::Component& topLevel, juce::Point<float> position, juce::ModifierKeys mods)
{
    const juce::Component::SafePointer<juce::Component> target (&topLevel);
    sendMouse (target, position, mods.withoutMouseButtons());
    sendMouse (target, position, mods);
    sendMouse (target, position, mods.withoutMouseButtons());
    juce::ModifierKeys::currentModifiers = {};
}

void moveTo (juce::Component& topLevel, juce::Point<float> position)
{
    sendMouse (juce::Component::SafePointer<juce::Component> (&topLevel), position, {});
}

juce::Colour colourAt (juce::Component& component, juce::Point<int> position)
{
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    return image.getPixelAt (position.x, position.y);
}

} // namespace zan::test
