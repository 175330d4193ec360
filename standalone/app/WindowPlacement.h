#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tessaroon::standalone
{

/**
    Where the main window goes at start-up, from its saved position and size and the displays'
    user areas (the desktop without panels). [any]

    A window never placed (x and y both at `unplaced`) is centred on the primary display. A saved
    position is kept when a strip of at least 64 x 32 px along the window's top edge, where the
    title bar is, lies in one display's user area; otherwise the window could not be grabbed,
    and it is centred on the primary display too. A size larger than the user area it ends up in
    is reduced to that area; a size below the minimum is raised to it.
*/
struct WindowPlacement
{
    static constexpr int unplaced = 16383;
    static constexpr int grabWidth = 64;
    static constexpr int grabHeight = 32;

    int minimumWidth = 0;
    int minimumHeight = 0;
    juce::Array<juce::Rectangle<int>> userAreas;
    juce::Rectangle<int> primaryArea;

    /** The window's bounds for the saved x, y, width and height. */
    juce::Rectangle<int> place (int x, int y, int width, int height) const;
};

} // namespace tessaroon::standalone
