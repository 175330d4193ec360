#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tessaroon::test
{

/**
    Drives components through their window's peer, the way the operating system's events arrive:
    a press and a release at a point of the component, with the given mouse button and keys. The
    component must be showing on the desktop. Sets juce::ModifierKeys::currentModifiers for each
    event, as the platform layer does.
*/
class PeerEvents
{
public:
    enum class Button
    {
        left,
        right
    };

    /** Presses and releases at a local point of target (its centre when none is given). */
    static void click (juce::Component& target, Button button = Button::left,
                       juce::ModifierKeys keys = {}, std::optional<juce::Point<int>> localPoint = {});

    /** Presses the left button at a local point of target, moves to another with the button
        held, in equal steps (a slow hand sends many small moves, a fast one a few long ones),
        and releases it there. */
    static void drag (juce::Component& target, juce::Point<int> from, juce::Point<int> to, int moves = 1);

    /** Sends one key press to target after giving it the keyboard focus. */
    static void pressKey (juce::Component& target, const juce::KeyPress& key);

private:
    static void send (juce::ComponentPeer& peer, juce::Point<float> position, juce::ModifierKeys mods,
                      int gapMilliseconds = 400);
};

} // namespace tessaroon::test
