/*
 * Holds the integer layout arithmetic of a skinned combo box. boxBounds sizes the folded box from
 * its drawings. measure turns the absolute rectangles of the open drawing into the offsets that
 * layOutPopup later reads from PopupInput::offsets. layOutPopup stacks the items, fits the visible
 * part into the area, tiles the centre piece and places the end pieces and the scroll position.
 */
#include "Velmora/widgets/ComboLayout.h"

namespace zan::ComboLayout
{

namespace
{
    bool hasArea (const std::optional<juce::Rectangle<int>>& r)
    {
        // A rectangle with zero or negative width or height counts as missing.
        return r.has_value() && r->getWidth() > 0 && r->getHeight() > 0;
    }
} // namespace

juce::Rectangle<int> boxBounds (const std::optional<juce::Rectangle<int>>& background,
                                const std::optional<juce::Rectangle<int>>& foldedImage)
{
    juce::Rectangle<int> r;

    if (hasArea (background))
        r = *background;

    if (hasArea (foldedImage))
        r = r.isEmpty() ? *foldedImage : r.getUnion (*foldedImage);

    // Example: a background of (10, 20, 100, 30) gives (8, 18, 104, 34). With neither drawing
    // present the result is (-2, -2, 4, 4). The max keeps the size from going negative.
    return { r.getX() - 2, r.getY() - 2, std::max (r.getWidth(), -4) + 4, std::max (r.getHeight(), -4) + 4 };
}

Offsets measure (juce::Point<int> foldedOrigin,
                 const std::optional<juce::Rectangle<int>>& top,
                 const std::optional<juce::Rectangle<int>>& center,
                 const std::optional<juce::Rectangle<int>>& itemImage,
                 const std::optional<juce::Rectangle<int>>& bottom)
{
    Offsets o;

    if (top.has_value())
    {
        // Only top is measured purely from the folded origin. The y offsets of centre and item run
        // from top's bottom edge, and bottom's y runs from the item image's bottom edge, so the
        // pieces chain downwards.
        o.top = top->getPosition() - foldedOrigin;

        if (center.has_value())
            o.center = { center->getX() - foldedOrigin.x, center->getY() - top->getBottom() };

        if (itemImage.has_value())
            o.item = { itemImage->getX() - foldedOrigin.x, itemImage->getY() - top->getBottom() };
    }

    if (itemImage.has_value() && bottom.has_value())
        o.bottom = { bottom->getX() - foldedOrigin.x, bottom->getY() - itemImage->getBottom() };

    return o;
}

Popup layOutPopup (const PopupInput& in)
{
    Popup p;
    const auto& o = in.offsets;
    int y = 0;

    for (int k = 0; k < in.numItems; ++k)
    {
        // Example: with item.y 3, itemHeight 20 and bottom.y 2, the items sit at 3, 25 and 47, y
        // ends at 66 and listHeight is 69.
        p.items.push_back ({ o.item.x, o.item.y + y });
        y += in.itemHeight + o.bottom.y;
    }

    const auto listHeight = y + o.item.y;
    // An out-of-range selectedIndex, -1 included, scrolls as if the first row were selected.
    const auto selectedY = juce::isPositiveAndBelow (in.selectedIndex, in.numItems) ? p.items[(size_t) in.selectedIndex].y : 0;
    p.list = { 0, 0, in.itemRight + o.item.x, listHeight };

    const auto areaHeight = in.area.getHeight();
    // The visible height is the whole list when it fits between the top and bottom pieces, minus
    // one more unit. It can go negative in a tiny area.
    const auto visibleHeight = std::min (listHeight, areaHeight - in.topHeight - in.bottomHeight - 1);
    const auto centre = in.folded.getY() - visibleHeight / 2 + in.folded.getHeight() / 2;
    // Example: with area height 400, both pieces 10 high, listHeight 69 and folded at y 100 with
    // height 20, centre is 76 and listTop is min(85, 321) = 85. A negative centre pins the list
    // just under the top piece, and the min keeps the bottom piece inside the area.
    const auto listTop = centre < 0 ? in.topHeight - 1
                                    : std::min (centre + in.topHeight - 1, areaHeight - in.bottomHeight - visibleHeight);

    // The top piece ends one unit below listTop, overlapping the list's first row.
    p.top = { in.folded.getX() + o.top.x, listTop - in.topHeight + 1 + o.top.y };

    const auto start = listTop + o.top.y;
    const auto end = start + visibleHeight;

    // Each tile overlaps the next by one unit so no seam shows between them; a centre piece
    // lower than 2 units would never advance, so it is not tiled.
    if (in.centerSize.has_value() && visibleHeight > 0 && in.centerSize->y > 1)
        for (auto tileY = start; tileY < end; tileY += in.centerSize->y - 1)
            p.tiles.push_back ({ in.folded.getX() + o.center.x, o.center.y + tileY, in.centerSize->x + 2,
                                 std::min (in.centerSize->y + 1, end - (o.center.y + tileY)) });

    p.viewport = { in.folded.getX(), listTop, in.topWidth, visibleHeight };
    // The scroll puts the selected item level with the folded button and never goes below 0.
    p.scrollY = std::max (0, listTop + selectedY - in.folded.getY());
    // The bottom piece starts two units above the visible part's end, overlapping it.
    p.bottom = { in.folded.getX() + o.bottom.x, start + visibleHeight - 2 };
    return p;
}

} // namespace zan::ComboLayout
