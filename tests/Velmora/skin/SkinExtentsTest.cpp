// Numbers that would carry a drawing out of reach are taken out before JUCE builds drawables.

#include "Velmora/skin/SkinExtents.h"

#include <gtest/gtest.h>

using namespace zan;

namespace
{

// Counts the element and all its descendants recursively. A changed total shows that
// dropOutOfReachElements removed something.
int countElements (const juce::XmlElement& element)
{
    auto count = 1;

    for (const auto* child : element.getChildIterator())
        count += countElements (*child);

    return count;
}

} // namespace

TEST (SkinExtents, findsTheLargestNumberButNotColoursOrNames)
{
    struct Case { const char* text; double largest; };
    // Magnitudes are compared, so "-200" counts as 200 and "m.5-7" yields 7. Hex colours, font
    // names and url references give 0. "10-5.5.25" splits into 10, -5.5 and .25, so 10 is the
    // largest.
    const Case cases[] = {
        { "M 0 0 L 10.5 -200", 200.0 },
        { "#325981", 0.0 },
        { "fill:#ff0000;stroke-width:3px", 3.0 },
        { "DSEG14 Classic", 0.0 },
        { "url(#shine2)", 0.0 },
        { "M10,20L300000 5", 300000.0 },
        { "m.5-7", 7.0 },
        { "1e5", 100000.0 },
        { "10-5.5.25", 10.0 },
        { ".5", 0.5 },
        { "matrix(1,0,0,1,250000,0)", 250000.0 },
        { "", 0.0 },
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (largestNumberIn (c.text), c.largest) << c.text;

    // An exponent beyond double range yields a non-finite value rather than a clamped one.
    EXPECT_FALSE (std::isfinite (largestNumberIn ("1e999")));
}

TEST (SkinExtents, dropsElementsWhoseNumbersReachTooFarThroughTheirTransforms)
{
    struct Case { const char* body; bool kept; };
    // Transforms multiply what a number reaches. Two nested scale(1000) take a 5-unit rect to 5e6.
    // skewX(89.9999) has a tangent of roughly 573,000. A 0.0001 viewBox shown at 100 wide scales
    // by 1e6. The rotated 900 by 600 rect stays within reach. Style blocks are judged by their
    // numbers, so a colour-only one stays.
    const Case cases[] = {
        { "<rect x=\"10\" y=\"10\" width=\"50\" height=\"50\"/>", true },
        { "<rect x=\"200000\" width=\"5\" height=\"5\"/>", false },
        { "<rect style=\"stroke-width:1e30\" width=\"5\" height=\"5\"/>", false },
        { "<g transform=\"rotate(270 100 100)\"><rect width=\"900\" height=\"600\"/></g>", true },
        { "<g transform=\"translate(-1e20 0)\"><rect width=\"5\" height=\"5\"/></g>", false },
        { "<g transform=\"scale(1000)\"><g transform=\"scale(1000)\"><rect width=\"5\" height=\"5\"/></g></g>", false },
        { "<g transform=\"skewX(89.9999)\"><rect width=\"5\" height=\"5\"/></g>", false },
        { "<svg width=\"100\" height=\"100\" viewBox=\"0 0 0.0001 0.0001\"><rect width=\"1\" height=\"1\"/></svg>", false },
        { "<style>.a{stroke-width:1e30}</style>", false },
        { "<style>.a{fill:#123456}</style>", true },
    };

    for (const auto& c : cases)
    {
        // Each body is wrapped in the same 100 by 50 svg, so the viewBox scale is 1.
        const auto root = juce::parseXML (juce::String ("<svg width=\"100\" height=\"50\" viewBox=\"0 0 100 50\">") + c.body + "</svg>");
        ASSERT_NE (root, nullptr) << c.body;
        const auto before = countElements (*root);
        dropOutOfReachElements (*root);
        // Only whether the element count changed is checked, not which element was removed.
        EXPECT_EQ (countElements (*root) == before, c.kept) << c.body;
    }
}
