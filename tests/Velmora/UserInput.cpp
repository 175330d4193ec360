/*
 * Drives a window through its peer. Mouse calls combine keyboard modifiers with the held buttons,
 * set ModifierKeys::currentModifiers to match, convert the point from the target's coordinates to
 * the window's, and pass the event to handleMouseEvent with a time from a private clock. press
 * records the buttons, drag and modifiers reuse them, and release clears them. Each event moves
 * the clock on 20 ms and pause moves it on 2 s, which controls how clicks are counted.
 */
#include "UserInput.h"

#include "TestSupport.h"

namespace zan::test
{

namespace
{
    constexpr auto allButtons = juce::ModifierKeys::allMouseButtonModifiers;

    // Strips the mouse buttons and keeps only the keyboard modifiers.
    juce::ModifierKeys keyboardPart (juce::ModifierKeys mods) { return mods.withoutMouseButtons(); }
    juce::ModifierKeys buttonPart (juce::ModifierKeys mods)
    {
        // A press that names no button is a left-button press, e.g. press with only shiftModifier
        // sends shift plus left button.
        return mods.isAnyMouseButtonDown() ? juce::ModifierKeys (mods.getRawFlags() & allButtons)
                                           : juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    }
} // namespace

UserInput::UserInput (juce::Component& windowToUse, juce::Rectangle<int> bounds)
    : window (windowToUse), eventTime (juce::Time::currentTimeMillis())
{
    window.setBounds (bounds);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
    // The peer exists only once the window is on the desktop. Every later call uses it without a
    // check.
    peer = window.getPeer();
    jassert (peer != nullptr);
}

UserInput::~UserInput()
{
    // Clears the global modifiers so a button or key left held here does not reach later tests.
    juce::ModifierKeys::currentModifiers = {};
    window.removeFromDesktop();
}

void UserInput::send (juce::Component& target, juce::Point<float> position, juce::ModifierKeys keyboard,
                      juce::ModifierKeys buttons)
{
    // Each mouse event is 20 ms after the one before. A click's move, press and release therefore
    // take 60 ms, and clicks without a pause between them are counted together.
    eventTime += 20;
    const auto mods = keyboard.withFlags (buttons.getRawFlags());
    juce::ModifierKeys::currentModifiers = mods;
    // The peer takes positions in the window's coordinates, so the target-relative point is
    // converted to those first.
    const auto inPeer = window.getLocalPoint (&target, position);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            eventTime);
}

void UserInput::press (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods)
{
    buttonsDown = buttonPart (mods);
    send (target, position, keyboardPart (mods), buttonsDown);
}

void UserInput::drag (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods)
{
    send (target, position, keyboardPart (mods), buttonsDown);
}

void UserInput::release (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods)
{
    buttonsDown = {};
    // The release carries no buttons, so the peer sees every button go up.
    send (target, position, keyboardPart (mods), {});
}

void UserInput::move (juce::Component& target, juce::Point<float> position)
{
    send (target, position, {}, {});
}

void UserInput::click (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods)
{
    // The move first gives the component its mouse enter at this point before the press.
    move (target, position);
    press (target, position, mods);
    release (target, position, mods);
}

void UserInput::wheel (juce::Component& target, juce::Point<float> position, float deltaX, float deltaY)
{
    juce::MouseWheelDetails details;
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    eventTime += 20;
    // Wheel events carry no buttons or keys, so the global modifiers are cleared first.
    juce::ModifierKeys::currentModifiers = {};
    peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, window.getLocalPoint (&target, position),
                            eventTime, details);
}

void UserInput::modifiers (juce::ModifierKeys mods)
{
    // Only the keyboard part changes. Buttons held since the last press stay set, so a drag in
    // progress continues.
    juce::ModifierKeys::currentModifiers = keyboardPart (mods).withFlags (buttonsDown.getRawFlags());
    peer->handleModifierKeysChange();
}

void UserInput::clickRepeatedly (juce::Component& target, juce::Point<float> position, int count)
{
    for (int i = 0; i < count; ++i)
        click (target, position);
}

bool UserInput::focus (juce::Component& target)
{
    target.grabKeyboardFocus();
    // Focus may not arrive at once, so messages are pumped for up to 5 s until the target reports
    // it has focus.
    return tessaroon::test::pumpUntil ([&] { return target.hasKeyboardFocus (false); }, 5000);
}

bool UserInput::key (const juce::KeyPress& keyPress)
{
    // The key's modifiers hold only for this press and are cleared afterwards.
    juce::ModifierKeys::currentModifiers = keyPress.getModifiers();
    const auto used = peer->handleKeyPress (keyPress);
    juce::ModifierKeys::currentModifiers = {};
    return used;
}

void UserInput::type (const juce::String& text)
{
    // Each character is sent as both key code and text character, with no modifiers.
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        key (juce::KeyPress ((int) *p, {}, *p));
}

juce::KeyPress UserInput::keyCode (int code, juce::ModifierKeys mods)
{
    return juce::KeyPress (code, mods, 0);
}

juce::KeyPress UserInput::command (char letter, juce::ModifierKeys extra)
{
    // As X11 reports it: the letter's key code with the control character as text.
    const auto controlCharacter = (juce::juce_wchar) (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) letter) - 'A' + 1);
    // E.g. 'c': 'C' − 'A' + 1 = 3, so the text character is 3 while the key code stays the
    // lowercase 'c' as given.
    return juce::KeyPress (letter, juce::ModifierKeys::commandModifier | extra.getRawFlags(), controlCharacter);
}

} // namespace zan::test
