// Where the main window goes at start-up: kept where the user left it while its title bar can
// be grabbed, centred otherwise, never larger than the screen's free area.

#include <standalone/app/WindowPlacement.h>

#include <gtest/gtest.h>

using tessaroon::standalone::WindowPlacement;

namespace
{
    /** A 1600 x 1200 primary display with a 32 px panel at the top, and a second display of
        1280 x 1024 to its right. */
    WindowPlacement twoDisplays()
    {
        WindowPlacement placement;
        placement.minimumWidth = 300;
        placement.minimumHeight = 240;
        placement.primaryArea = { 0, 32, 1600, 1168 };
        placement.userAreas = { placement.primaryArea, { 1600, 0, 1280, 1024 } };
        return placement;
    }
}

TEST (WindowPlacement, keepsAGrabbableWindowAndCentresTheRest)
{
    struct Case
    {
        const char* description;
        int x, y, width, height;
        juce::Rectangle<int> expected;
    };

    // Centred on the primary display: its user area's centre is (800, 616).
    const Case cases[] {
        { "never placed", 16383, 16383, 840, 634, { 380, 299, 840, 634 } },
        { "placed on the primary display", 100, 120, 900, 700, { 100, 120, 900, 700 } },
        { "placed on the second display", 1700, 10, 900, 700, { 1700, 10, 900, 700 } },
        { "only x never placed", 16383, 0, 840, 634, { 380, 299, 840, 634 } },
        { "far off every display", 5000, 5000, 840, 634, { 380, 299, 840, 634 } },
        { "at the far left", -16383, 0, 840, 634, { 380, 299, 840, 634 } },
        { "title bar under the panel", 100, 0, 900, 700, { 350, 266, 900, 700 } },
        { "64 px of the title bar on screen", -836, 40, 900, 700, { -836, 40, 900, 700 } },
        { "63 px of the title bar on screen", -837, 40, 900, 700, { 350, 266, 900, 700 } },
        { "the bottom 31 px of the screen", 100, 1169, 900, 700, { 350, 266, 900, 700 } },
        { "too wide, placed", 0, 100, 32767, 700, { 0, 100, 1600, 700 } },
        { "too wide and high, centred", 16383, 16383, 32767, 32767, { 0, 32, 1600, 1168 } },
        { "too wide on the second display", 1700, 0, 32767, 700, { 1700, 0, 1280, 700 } },
        { "too small", 100, 120, 0, 0, { 100, 120, 300, 240 } },
    };

    const auto placement = twoDisplays();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        EXPECT_EQ (placement.place (c.x, c.y, c.width, c.height), c.expected);
    }
}
