#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zan::test
{

/**
    Puts a component on the desktop and feeds it mouse and key events through its window's peer,
    JUCE's own dispatch: hit testing, enter and exit, drags, click counting, modal blocking and
    focus. Event times advance on a private clock, so click counting does not depend on how fast
    the test runs. The keyboard modifiers of each event are set as the platform would set them.
*/
class UserInput
{
public:
    /** Shows `window` on the desktop at `bounds`. It stays the caller's. */
    UserInput (juce::Component& window, juce::Rectangle<int> bounds);
    ~UserInput();

    juce::ComponentPeer& getPeer() const { return *peer; }

    /** Mouse events at a point in `target`'s coordinates. */
    void press (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods = {});
    void drag (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods = {});
    void release (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods = {});
    void move (juce::Component& target, juce::Point<float> position);

    /** A press and release at the same place; `mods` may name the right button. */
    void click (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods = {});

    /** A wheel movement over a point in `target`'s coordinates, with no button or key held. */
    void wheel (juce::Component& target, juce::Point<float> position, float deltaX, float deltaY);

    /** `count` clicks in quick succession (2 a double click, 3 a triple click...). */
    void clickRepeatedly (juce::Component& target, juce::Point<float> position, int count);

    /** The keyboard modifiers change to `mods` (a key such as Ctrl pressed or released), with
        the mouse buttons held as they are. */
    void modifiers (juce::ModifierKeys mods);

    /** Lets time pass between clicks, so the next click is not counted with the previous one. */
    void pause() { eventTime += 2000; }

    /** Gives `target` keyboard focus; false when the window never got it. */
    bool focus (juce::Component& target);

    /** One key press sent to the focused component; true when something used it. */
    bool key (const juce::KeyPress& key);

    /** Typing: one key press per character. */
    void type (const juce::String& text);

    /** Common keys with their platform text characters. */
    static juce::KeyPress keyCode (int code, juce::ModifierKeys mods = {});
    static juce::KeyPress command (char letter, juce::ModifierKeys extra = {});

private:
    void send (juce::Component& target, juce::Point<float> position, juce::ModifierKeys keyboard, juce::ModifierKeys buttons);

    juce::Component& window;
    juce::ComponentPeer* peer = nullptr;
    juce::int64 eventTime;
    juce::ModifierKeys buttonsDown;
};

} // namespace zan::test
