/*
 * Drives a component through its real desktop peer: the constructor puts it on the desktop and
 * keeps its peer, and each helper passes events to the peer's handlers. Event times come from a
 * clock of its own that starts at the current time and advances 1000 ms before moves, presses and
 * wheel events and 10 ms for button steps. press stores the modifiers that drag and release reuse,
 * and the global modifier state is set for each event and cleared after a release, a wheel event
 * or a key.
 */
#include "DesktopEvents.h"

namespace zan::test
{

DesktopEvents::DesktopEvents (juce::Component& c)
    : component (c),
      time (juce::Time::currentTimeMillis())
{
    component.addToDesktop (0);
    component.setVisible (true);
    peer = component.getPeer();
    // Every event goes through peer, so the component must have one once it is on the desktop.
    jassert (peer != nullptr);
}

DesktopEvents::~DesktopEvents()
{
    // Clears modifiers left set by a test's last event before the component leaves the desktop.
    juce::ModifierKeys::currentModifiers = {};
    component.removeFromDesktop();
}

void DesktopEvents::send (juce::Point<float> position, juce::ModifierKeys mods, juce::int64 step)
{
    time += step;
    juce::ModifierKeys::currentModifiers = mods;
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
}

void DesktopEvents::move (juce::Point<float> position, juce::ModifierKeys keys)
{
    send (position, keys.withoutMouseButtons(), 1000);
}

// A button-less event at the same point comes first, so the pointer arrives there before the
// buttons go down.
void DesktopEvents::press (juce::Point<float> position, juce::ModifierKeys mods)
{
    held = mods;
    send (position, mods.withoutMouseButtons(), 1000);
    send (position, mods, 10);
}

void DesktopEvents::drag (juce::Point<float> position)
{
    send (position, held, 10);
}

void DesktopEvents::release (juce::Point<float> position)
{
    // The release keeps the keys but drops the buttons that press stored.
    const auto keys = held.withoutMouseButtons();
    held = {};
    send (position, keys, 10);
    // Cleared so the next event starts with no keys or buttons held.
    juce::ModifierKeys::currentModifiers = {};
}

void DesktopEvents::click (juce::Point<float> position, juce::ModifierKeys mods)
{
    press (position, mods);
    release (position);
}

void DesktopEvents::wheel (juce::Point<float> position, float deltaX, float deltaY)
{
    juce::MouseWheelDetails details;
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    time += 1000;
    juce::ModifierKeys::currentModifiers = {};
    // Wheel events carry no modifiers, and their delta is not reversed, smooth or inertial.
    peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, position, time, details);
}

bool DesktopEvents::key (juce::Component& target, const juce::KeyPress& keyPress)
{
    target.grabKeyboardFocus();
    juce::ModifierKeys::currentModifiers = keyPress.getModifiers();
    // Returns whether the peer's key handling used the key; the modifiers are cleared either way.
    const auto used = peer->handleKeyPress (keyPress);
    juce::ModifierKeys::currentModifiers = {};
    return used;
}

} // namespace zan::test
