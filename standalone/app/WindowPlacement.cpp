/*
 * Turns saved window values into start-up bounds: a position is kept when its title strip lies
 * enough in one user area, with the size fitted to that area, and otherwise the fitted size is
 * centred on the primary area.
 */
#include "standalone/app/WindowPlacement.h"

namespace tessaroon::standalone
{

namespace
{
    int fitted (int size, int minimum, int available)
    {
        // The minimum wins over the area: fitted (2000, 300, 1920) is 1920, fitted (200, 300,
        // 1920) is 300, and fitted (500, 300, 250) is 300.
        return juce::jmax (minimum, juce::jmin (size, available));
    }
}

juce::Rectangle<int> WindowPlacement::place (int x, int y, int width, int height) const
{
    if (x != unplaced && y != unplaced)
    {
        // The strip is at least minimumWidth wide, as the window will be: x 1900 and width 800 on
        // a 1920-wide area leave 20 px visible, under 64, so that area does not keep it.
        const juce::Rectangle<int> titleStrip (x, y, juce::jmax (minimumWidth, width), grabHeight);

        for (const auto& area : userAreas)
        {
            const auto visible = titleStrip.getIntersection (area);

            if (visible.getWidth() >= grabWidth && visible.getHeight() >= grabHeight)
                return { x, y, fitted (width, minimumWidth, area.getWidth()),
                         fitted (height, minimumHeight, area.getHeight()) };
        }
    }

    const int w = fitted (width, minimumWidth, primaryArea.getWidth());
    const int h = fitted (height, minimumHeight, primaryArea.getHeight());
    return juce::Rectangle<int> (w, h).withCentre (primaryArea.getCentre());
}

} // namespace tessaroon::standalone
