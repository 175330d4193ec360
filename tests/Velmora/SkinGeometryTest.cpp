/*
 * Checks that dropOutOfReachGeometry removes SVG elements whose drawn extent could go beyond the
 * int range, while ordinary elements are kept. Each case places one element in a probe group of an
 * 840 × 594 document that also defines a reusable rect. The test runs the pass over the whole
 * tree, then asks whether the probe still holds anything that draws.
 */
#include <SkinGeometry.h>

#include <gtest/gtest.h>

namespace
{

// One SVG element and whether it should still draw after the pass.
struct Case
{
    const char* element;
    bool kept;
};

// Any child that is not a group counts as drawing. A group counts only if something inside it
// draws, so groups the pass has emptied count as nothing.
bool drawsSomething (const juce::XmlElement& element)
{
    for (auto* child : element.getChildIterator())
        if (! child->hasTagName ("g") || drawsSomething (*child))
            return true;

    return false;
}

/** Whether the element still draws something inside a plain 840 x 594 skin. */
bool survives (const juce::String& element)
{
    // The rect with id "r" in defs is the target of the <use> cases.
    auto root = juce::parseXML ("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                                "width=\"840\" height=\"594\"><defs><rect id=\"r\" width=\"50\" height=\"20\"/></defs>"
                                "<g id=\"probe\">" + element + "</g></svg>");
    zan::dropOutOfReachGeometry (*root);
    auto* probe = root->getChildByAttribute ("id", "probe");
    // The pass may remove the probe group itself, which counts as not surviving.
    return probe != nullptr && drawsSomething (*probe);
}

TEST (SkinGeometry, elementsThatCouldReachBeyondTheIntRangeAreDropped)
{
    // Factors multiply across nesting: two scale(1e3) groups give 1e6, and the 1e-9 viewBox shown
    // at 100 px enlarges by 1e11. 1e400 does not fit in a double.
    const Case cases[] {
        { "<rect x=\"10\" y=\"10\" width=\"800\" height=\"500\"/>", true },
        { "<path d=\"M 0 0 L 840 594 Z\" stroke=\"#fff\" stroke-width=\"2\"/>", true },
        { "<g transform=\"translate(20 30) rotate(90 420 297) scale(2)\"><rect width=\"100\" height=\"10\"/></g>", true },
        { "<g transform=\"rotate(90)\"><g transform=\"rotate(90)\"><rect width=\"840\" height=\"10\"/></g></g>", true },
        { "<use xlink:href=\"#r\" transform=\"scale(3)\"/>", true },
        { "<rect x=\"200000\" y=\"1\" width=\"5\" height=\"5\"/>", true }, // far, but counted as missing later
        { "<path d=\"M 0 0 L 1e30 1e30\" stroke=\"#fff\"/>", false },
        { "<rect transform=\"translate(-1e20 0)\" width=\"5\" height=\"5\"/>", false },
        { "<g transform=\"scale(1e5)\"><rect width=\"1000\" height=\"5\"/></g>", false },
        { "<g transform=\"scale(1e3)\"><g transform=\"scale(1e3)\"><rect width=\"100\" height=\"5\"/></g></g>", false },
        { "<g transform=\"skewX(90)\"><rect width=\"10\" height=\"10\"/></g>", false },
        { "<use xlink:href=\"#r\" transform=\"scale(1e9)\"/>", false },
        { "<rect width=\"5\" height=\"5\" style=\"stroke:#fff;stroke-width:1e12\"/>", false },
        { "<text font-size=\"1e15\">x</text>", false },
        { "<rect width=\"1e400\" height=\"5\"/>", false },
        { "<svg width=\"100\" height=\"100\" viewBox=\"0 0 1e-9 1e-9\"><rect width=\"1\" height=\"1\"/></svg>", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (survives (c.element), c.kept) << c.element;
}

} // namespace
