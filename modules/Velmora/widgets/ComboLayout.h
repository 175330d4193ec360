#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace zan
{

/**
    The layout arithmetic of a skinned combo box, in document units: where the folded box
    sits, how the skin's "open" drawing lies around the folded button, and where the pieces
    of an opened list go. Pure functions on rounded rectangles, used on the message thread.
*/
namespace ComboLayout
{
    /** Where the pieces of the open drawing lie relative to the folded button and to each other. */
    struct Offsets
    {
        juce::Point<int> top, center, item, bottom;
    };

    /** The box's bounds: the union of the background's and the folded image's rectangles
        (each only when it has a positive size), grown by 2 on every side. */
    juce::Rectangle<int> boxBounds (const std::optional<juce::Rectangle<int>>& background,
                                    const std::optional<juce::Rectangle<int>>& foldedImage);

    /** Measures the open drawing. foldedOrigin is the folded image's top-left corner ((0, 0)
        without one); a missing piece is nullopt; itemImage is the item toggle's state-0
        image (an empty rectangle when the toggle has none). An offset stays (0, 0) unless
        every piece it names exists: top (top), centre and top (center), item and top (item),
        bottom and item (bottom). */
    Offsets measure (juce::Point<int> foldedOrigin,
                     const std::optional<juce::Rectangle<int>>& top,
                     const std::optional<juce::Rectangle<int>>& center,
                     const std::optional<juce::Rectangle<int>>& itemImage,
                     const std::optional<juce::Rectangle<int>>& bottom);

    /** What an opened list needs to know. */
    struct PopupInput
    {
        juce::Rectangle<int> area;    // A: the root's area
        juce::Rectangle<int> folded;  // B: the folded button in the box's parent
        Offsets offsets;
        int topHeight = 0, bottomHeight = 0, topWidth = 0;
        std::optional<juce::Point<int>> centerSize; // the centre piece's rounded size, when there is one
        int itemHeight = 0;           // rounded height of the item toggle's state-0 image
        int itemRight = 0;            // the item toggle's x plus its width
        int numItems = 0;
        int selectedIndex = -1;       // 0-based, -1 for none
    };

    /** Where everything of an opened list goes, in the pop-up's coordinates. */
    struct Popup
    {
        std::vector<juce::Point<int>> items; // in the list
        juce::Rectangle<int> list;
        juce::Point<int> top, bottom;
        std::vector<juce::Rectangle<int>> tiles;
        juce::Rectangle<int> viewport;
        int scrollY = 0;
    };

    /** Lays an opened list out: the items stacked from the first item's place, the visible
        part limited to the area between the top and bottom pieces and centred on the folded
        button, the centre piece tiled behind it, the selected item scrolled level with the
        folded button. */
    Popup layOutPopup (const PopupInput& input);
} // namespace ComboLayout

} // namespace zan
