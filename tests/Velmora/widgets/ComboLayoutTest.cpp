/*
 * Tests the geometry that draws a combo box from a skin's pieces: the folded button, and the top,
 * centre, item and bottom pieces of its open drawing. measure turns piece rectangles into offsets,
 * boxBounds grows the area the closed box takes, and layOutPopup uses the offsets, piece sizes,
 * item count and screen area to place items, list, viewport, top and bottom pieces, tile
 * rectangles and scroll position. popupOf builds the layOutPopup input from the fixed skin
 * rectangles, so each test varies only the area, the button position or the item count.
 */
#include "Velmora/widgets/ComboLayout.h"

#include <gtest/gtest.h>

namespace zan
{
namespace
{

using Rect = juce::Rectangle<int>;
using Point = juce::Point<int>;

// A skin whose folded button is (100,50,80,20), with the open drawing drawn over it:
// top (100,50,80,10), centre (100,60,80,4), item (100,62,80,20), bottom (100,84,80,6).
const Rect folded { 100, 50, 80, 20 }, top { 100, 50, 80, 10 }, centre { 100, 60, 80, 4 },
           item { 100, 62, 80, 20 }, bottom { 100, 84, 80, 6 };

// Offsets are always measured from the fixed folded position, so moving shownAt changes only where
// the popup is placed.
ComboLayout::PopupInput popupOf (int numItems, Rect area = { 0, 0, 400, 300 }, Rect shownAt = folded)
{
    ComboLayout::PopupInput in;
    in.area = area;
    in.folded = shownAt;
    in.offsets = ComboLayout::measure (folded.getPosition(), top, centre, item, bottom);
    in.topHeight = top.getHeight();
    in.bottomHeight = bottom.getHeight();
    in.topWidth = top.getWidth();
    in.centerSize = Point { centre.getWidth(), centre.getHeight() };
    in.itemHeight = item.getHeight();
    in.itemRight = item.getRight();
    in.numItems = numItems;
    return in;
}

TEST (ComboLayout, boxBoundsGrowTheUnionOfItsDrawingsByTwo)
{
    // The box is the union of the optional rectangle and the folded one, grown by 2 on every side;
    // an empty rectangle, such as the zero-width one, adds nothing, and with neither given an
    // empty rectangle at the origin grows to (-2,-2,4,4).
    EXPECT_EQ (ComboLayout::boxBounds (std::nullopt, folded), Rect (98, 48, 84, 24));
    EXPECT_EQ (ComboLayout::boxBounds (Rect (90, 45, 20, 10), folded), Rect (88, 43, 94, 29));
    EXPECT_EQ (ComboLayout::boxBounds (Rect (90, 45, 0, 10), folded), Rect (98, 48, 84, 24));
    EXPECT_EQ (ComboLayout::boxBounds (std::nullopt, std::nullopt), Rect (-2, -2, 4, 4));
}

TEST (ComboLayout, offsetsPlaceTheOpenDrawingAroundTheFoldedButton)
{
    const auto o = ComboLayout::measure (folded.getPosition(), top, centre, item, bottom);
    EXPECT_EQ (o.top, Point (0, 0));
    EXPECT_EQ (o.center, Point (0, 0));
    EXPECT_EQ (o.item, Point (0, 2));
    EXPECT_EQ (o.bottom, Point (0, 2));

    // Each offset needs the pieces it is measured between.
    const auto noTop = ComboLayout::measure (folded.getPosition(), std::nullopt, centre, item, bottom);
    EXPECT_EQ (noTop.top, Point());
    EXPECT_EQ (noTop.center, Point());
    EXPECT_EQ (noTop.item, Point());
    EXPECT_EQ (noTop.bottom, Point (0, 2));

    // The top offset is the top corner minus the given position: (100,50) - (90,40) = (10,10).
    const auto noItem = ComboLayout::measure ({ 90, 40 }, top, centre, std::nullopt, bottom);
    EXPECT_EQ (noItem.top, Point (10, 10));
    EXPECT_EQ (noItem.item, Point());
    EXPECT_EQ (noItem.bottom, Point());

    // An empty item at the origin gives item offset (0,0) - (100,60) = (-100,-60), the item corner
    // minus the centre corner.
    const auto itemWithoutImage = ComboLayout::measure (folded.getPosition(), top, centre, Rect(), bottom);
    EXPECT_EQ (itemWithoutImage.item, Point (-100, -60));
    EXPECT_EQ (itemWithoutImage.bottom, Point (0, 84));
}

TEST (ComboLayout, threeItemsOpenCentredOnTheFoldedButton)
{
    const auto p = ComboLayout::layOutPopup (popupOf (3));

    // Items are 22 apart (20-high item, offset 2), so three give y 2, 24, 46 and a 68-high list.
    EXPECT_EQ (p.items, (std::vector<Point> { { 0, 2 }, { 0, 24 }, { 0, 46 } }));
    EXPECT_EQ (p.list, Rect (0, 0, 180, 68));
    EXPECT_EQ (p.top, Point (100, 26));
    EXPECT_EQ (p.viewport, Rect (100, 35, 80, 68));
    EXPECT_EQ (p.bottom, Point (100, 101));
    EXPECT_EQ (p.scrollY, 0);

    // Tiles are 82 wide, start every 3 pixels down the 68-high viewport and are 5 high. The last,
    // at 35 + 66 = 101, is cut to 2 so the tiles end at 103, the viewport bottom.
    ASSERT_EQ (p.tiles.size(), 23u);
    for (size_t i = 0; i < p.tiles.size(); ++i)
    {
        EXPECT_EQ (p.tiles[i].getPosition(), Point (100, 35 + 3 * (int) i)) << i;
        EXPECT_EQ (p.tiles[i].getWidth(), 82) << i;
        EXPECT_EQ (p.tiles[i].getHeight(), i + 1 < p.tiles.size() ? 5 : 2) << i;
    }
}

TEST (ComboLayout, aLongListIsLimitedToTheAreaAndScrollsTheSelectedItemLevelWithTheButton)
{
    auto in = popupOf (40, { 0, 0, 400, 300 }, { 100, 200, 80, 20 });
    in.selectedIndex = 30;
    const auto p = ComboLayout::layOutPopup (in);

    // The viewport is capped at 300 - 10 - 6 - 1 = 283 and ends 6 above the area bottom. It
    // scrolls so that item 30 lines up with the button at y 200.
    const auto visible = 300 - 10 - 6 - 1;
    EXPECT_EQ (p.list.getHeight(), 40 * 22 + 2);
    EXPECT_EQ (p.viewport, Rect (100, 300 - 6 - visible, 80, visible));
    EXPECT_EQ (p.scrollY, p.viewport.getY() + p.items[30].y - 200);
    EXPECT_EQ (p.bottom.y, p.viewport.getBottom() - 2);
    EXPECT_EQ (p.tiles.back().getBottom(), p.viewport.getBottom());
}

TEST (ComboLayout, aListThatWouldStartAboveTheAreaStartsBelowTheTopPiece)
{
    const auto p = ComboLayout::layOutPopup (popupOf (10, { 0, 0, 400, 300 }, { 100, 5, 80, 20 }));
    // A button at y 5 would push the list above the area; instead the top piece sits at 0 and the
    // viewport starts at 9.
    EXPECT_EQ (p.viewport.getY(), 9);
    EXPECT_EQ (p.top, Point (100, 0));
}

TEST (ComboLayout, missingOrDegenerateCentrePiecesGiveNoTiles)
{
    // No tiles are expected with no centre piece, with a centre 1 high or less, or in an area only
    // 10 high.
    auto in = popupOf (3);
    in.centerSize.reset();
    EXPECT_TRUE (ComboLayout::layOutPopup (in).tiles.empty());

    for (const auto height : { 1, 0, -5 })
    {
        in.centerSize = Point { 80, height };
        EXPECT_TRUE (ComboLayout::layOutPopup (in).tiles.empty()) << height;
    }

    in = popupOf (3, { 0, 0, 400, 10 });
    EXPECT_TRUE (ComboLayout::layOutPopup (in).tiles.empty());
}

} // namespace
} // namespace zan
