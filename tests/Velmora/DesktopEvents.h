#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zan::test
{

/**
    Puts a component on the desktop and drives it through its peer, as the windowing system
    does: JUCE's own dispatch does the hit testing, enter and exit, capture while dragging,
    click counting and modal blocking. Positions are in the component's coordinates.
    Keyboard modifiers of mouse events are taken from ModifierKeys::currentModifiers, which
    every call sets. Events of one gesture are 10 ms apart; gestures are 1 s apart, so two
    clicks never make a double click.
*/
class DesktopEvents
{
public:
    explicit DesktopEvents (juce::Component& component);
    ~DesktopEvents();

    void move (juce::Point<float> position, juce::ModifierKeys keys = {});
    void press (juce::Point<float> position, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);
    void drag (juce::Point<float> position);
    void release (juce::Point<float> position);

    /** Press and release at one place with the given buttons and keys. */
    void click (juce::Point<float> position, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);

    void wheel (juce::Point<float> position, float deltaX, float deltaY);

    /** Gives the component keyboard focus, then presses the key in the peer. */
    bool key (juce::Component& target, const juce::KeyPress& key);

    juce::ComponentPeer& getPeer() const { return *peer; }

private:
    void send (juce::Point<float> position, juce::ModifierKeys mods, juce::int64 step);

    juce::Component& component;
    juce::ComponentPeer* peer = nullptr;
    juce::ModifierKeys held;
    juce::int64 time;
};

} // namespace zan::test
