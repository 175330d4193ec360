// Broken and hostile skins: one logger line, nothing built, nothing crashed.

#include "Velmora/skin/SkinDocument.h"
#include "SkinFixture.h"
#include "Velmora/widgets/SVGContainer.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace zan;
using namespace zan::test;

namespace
{

// Opens depth groups and then closes them all, for example nested (2) gives "<g><g></g></g>".
juce::String nested (int depth)
{
    juce::String text;

    for (int i = 0; i < depth; ++i)
        text << "<g>";

    for (int i = 0; i < depth; ++i)
        text << "</g>";

    return text;
}

} // namespace

TEST (SkinDocument, theDepthScanCountsOnlyElementsThatStayOpen)
{
    struct Case { const char* text; int maxDepth; bool deeper; };
    // Only elements still open count toward depth. In "<a><b/></a>" the self-closing b never stays
    // open, so the depth is 1. Quoted ">" or "/>" inside attribute values, comments, CDATA, the
    // prolog and the DOCTYPE do not open elements. An unclosed "<a><b><c" reaches 3.
    const Case cases[] = {
        { "<a><b/></a>", 1, false },
        { "<a><b></b></a>", 1, true },
        { "<a><b x=\"/>\"></b></a>", 1, true },
        { "<a><b x='>'/></a>", 1, false },
        { "<a><!-- <b><c><d> --></a>", 1, false },
        { "<a><![CDATA[<b><c>]]></a>", 1, false },
        { "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ELEMENT a ANY>]><a/>", 1, false },
        { "<a></a><a></a><a></a>", 1, false },
        { "<a><b><c", 2, true },
        { "", 0, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isNestedDeeperThan (c.text, c.maxDepth), c.deeper) << c.text;

    // svg plus 255 groups is 256 levels, which passes; one group more fails. This matches the 256
    // in the refusal message below.
    EXPECT_FALSE (isNestedDeeperThan ("<svg>" + nested (255) + "</svg>", maxSkinDepth));
    EXPECT_TRUE (isNestedDeeperThan ("<svg>" + nested (256) + "</svg>", maxSkinDepth));
}

TEST (SkinDocument, refusedSkinsLogOneLineAndBuildNothing)
{
    struct Case { juce::String text; juce::String logLine; };
    // Unclosed tags, plain text, a non-svg root, excess depth and a self-referencing entity must
    // each be refused with exactly one logged line.
    const Case cases[] = {
        { "<svg><g>", "Skin: not well-formed XML: " },
        { "just text", "Skin: not well-formed XML: " },
        { "<html><g id=\"a;container\"><rect width=\"5\" height=\"5\"/></g></html>", "Skin: the root element is not svg" },
        { "<svg>" + nested (300) + "</svg>", "Skin: nested deeper than 256 elements" },
        { "<!DOCTYPE svg [<!ENTITY a \"&a;&a;\">]><svg><text>&a;</text></svg>", "Skin: not well-formed XML: " },
    };

    for (const auto& c : cases)
    {
        // A fresh logger, processor and editor per case keeps messages and children from carrying
        // over between cases.
        tessaroon::test::CapturingLogger log;
        NullProcessor processor;
        RecordingEditor editor (processor);
        editor.loadSVG (c.text);
        // Sizing after a refused load must not build or scale anything either.
        editor.setSize (100, 50);

        // ASSERT stops the case before messages[0] would be read from an empty list.
        ASSERT_EQ (log.messages.size(), 1) << c.logLine;
        EXPECT_TRUE (log.messages[0].startsWith (c.logLine)) << log.messages[0];
        EXPECT_EQ (editor.getBackground(), nullptr);
        EXPECT_TRUE (editor.getWidgets().empty());
        EXPECT_EQ (editor.getNumChildComponents(), 0);
    }
}

TEST (SkinDocument, aSkinNestedExactlyToTheLimitLoads)
{
    NullProcessor processor;
    RecordingEditor editor (processor);
    juce::String body;

    // svg, 253 groups, the container group and its rect: 256 levels.
    for (int i = 0; i < 253; ++i)
        body << "<g id=\"level" << i << "\">";

    // The innermost container is the only widget, so finding it proves the whole depth was parsed.
    body << "<g id=\"deep;container\"><rect x=\"1\" y=\"1\" width=\"5\" height=\"5\"/></g>";

    for (int i = 0; i < 253; ++i)
        body << "</g>";

    editor.loadSVG (tinySkin (body));
    EXPECT_NE (editor.findWidget<SVGContainer> ("deep"), nullptr);
}

TEST (SkinDocument, linkChainsOfUseElementsAreCutBeforeDrawing)
{
    tessaroon::test::CapturingLogger log;
    NullProcessor processor;
    RecordingEditor editor (processor);
    // One use points at itself, two point at each other, and one loop sits inside a widget. The
    // load must still build the background and the widget.
    editor.loadSVG (tinySkin ("<g id=\"loops\"><use id=\"self\" xlink:href=\"#self\"/>"
                              "<use id=\"ping\" xlink:href=\"#pong\"/><use id=\"pong\" xlink:href=\"#ping\"/></g>"
                              "<g id=\"w;container\"><use id=\"again\" xlink:href=\"#again\"/>"
                              "<rect x=\"1\" y=\"1\" width=\"5\" height=\"5\"/></g>"));
    editor.setSize (200, 100);

    EXPECT_NE (editor.getBackground(), nullptr);
    // The widget's bounds come from its rect alone, so the self-linking use adds nothing.
    EXPECT_EQ (editor.findWidget<SVGContainer> ("w")->getBounds(), juce::Rectangle<int> (1, 1, 5, 5));
    // A point away from the widget shows the same colour other tiny-skin checks read where nothing
    // else is drawn.
    EXPECT_EQ (colourAt (editor, { 150, 50 }), juce::Colour (0xff101010));
}

TEST (SkinDocument, useElementsThatPointAtDrawingsStay)
{
    // Parses without an editor so the processed tree can be inspected directly.
    auto root = parseSkinText (tinySkin ("<g id=\"g\"><rect id=\"r\" width=\"5\" height=\"5\"/>"
                                         "<use id=\"u\" xlink:href=\"#r\"/><use id=\"v\" xlink:href=\"#u\"/></g>"));
    ASSERT_NE (root, nullptr);
    auto* group = root->getChildByAttribute ("id", "g");
    ASSERT_NE (group, nullptr);
    // A use that points at a drawing keeps its link. A use that points at another use loses its
    // link, so chains are cut after one step.
    EXPECT_EQ (group->getChildByAttribute ("id", "u")->getStringAttribute ("xlink:href"), "#r");
    EXPECT_FALSE (group->getChildByAttribute ("id", "v")->hasAttribute ("xlink:href"));
}

TEST (SkinDocument, drawingsThatAreEmptyHugeOrBrokenCountAsMissing)
{
    struct Case { const char* drawing; };
    // An empty group, a rect far away, a path reaching 1e30, a huge translate and a zero-width
    // rect. Each must leave the container built with empty bounds and log that it has no usable
    // drawing.
    const Case cases[] = {
        { "" },
        { "<rect x=\"200000\" y=\"1\" width=\"5\" height=\"5\"/>" },
        { "<path d=\"M 0 0 L 1e30 1e30\" stroke=\"#fff\"/>" },
        { "<rect transform=\"translate(-1e20 0)\" x=\"1\" y=\"1\" width=\"5\" height=\"5\"/>" },
        { "<rect x=\"1\" y=\"1\" width=\"0\" height=\"5\"/>" },
    };

    for (const auto& c : cases)
    {
        tessaroon::test::CapturingLogger log;
        NullProcessor processor;
        RecordingEditor editor (processor);
        editor.loadSVG (tinySkin (juce::String ("<g id=\"far;container\">") + c.drawing + "</g>"));

        auto* container = editor.findWidget<SVGContainer> ("far");
        ASSERT_NE (container, nullptr) << c.drawing;
        EXPECT_TRUE (container->getBounds().isEmpty()) << c.drawing;
        // Checked with contains rather than equality, because other lines may be logged as well.
        EXPECT_TRUE (log.messages.contains ("Skin: \"far\" has no usable drawing")) << c.drawing;
    }
}

TEST (SkinDocument, aSkinWithoutUsableBackgroundIsNeverScaled)
{
    for (const auto* drawing : { "<rect x=\"1e6\" y=\"0\" width=\"5\" height=\"5\"/>", "" })
    {
        NullProcessor processor;
        RecordingEditor editor (processor);
        // Written out in full, so the bg group is the skin's only non-widget drawing. Once that
        // drawing is dropped or empty, there is no background.
        editor.loadSVG (juce::String ("<svg xmlns=\"http://www.w3.org/2000/svg\"><g id=\"bg\">") + drawing
                        + "</g><g id=\"c;container\"><rect x=\"1\" y=\"1\" width=\"5\" height=\"5\"/></g></svg>");
        editor.setSize (300, 200);

        EXPECT_EQ (editor.getBackground(), nullptr);
        ASSERT_NE (editor.findWidget<SVGContainer> ("c"), nullptr);
        // Without a background there is nothing to scale against, so the widget keeps an identity
        // transform even at 300 by 200.
        EXPECT_TRUE (editor.findWidget<SVGContainer> ("c")->getTransform().isIdentity());
    }
}

TEST (SkinDocument, malformedStyleTextIsLoggedAndTheRestApplied)
{
    tessaroon::test::CapturingLogger log;
    NullProcessor processor;
    RecordingEditor editor (processor);
    // "color" with no value is malformed. The following background-color is still applied.
    editor.loadSVG (tinySkin ("<g id=\"c;container;color;background-color:#fff\"><rect x=\"1\" y=\"1\" width=\"5\" height=\"5\"/></g>"));

    auto* container = editor.findWidget<SVGContainer> ("c");
    ASSERT_NE (container, nullptr);
    EXPECT_EQ (container->backgroundColour.getARGB(), 0x00000fffu);
    // The logged text is everything after the type marker, including the parts that were applied.
    EXPECT_EQ (log.messages, juce::StringArray ("Skin: malformed style for \"c\": color;background-color:#fff"));
}

TEST (SkinDocument, clipPathsThatClipThemselvesDoNotRecurse)
{
    NullProcessor processor;
    RecordingEditor editor (processor);
    // The clip path contains a rect that refers back to the same clip. Drawing must stop at that
    // self-reference rather than recurse.
    editor.loadSVG (tinySkin ("<defs><clipPath id=\"c\"><g><rect clip-path=\"url(#c)\" width=\"50\" height=\"50\"/></g></clipPath></defs>"
                              "<g id=\"clipped\"><rect clip-path=\"url(#c)\" x=\"0\" y=\"0\" width=\"80\" height=\"40\" fill=\"#ff0000\"/></g>"));
    editor.setSize (100, 50);
    ASSERT_NE (editor.getBackground(), nullptr);
    // 25,25 lies inside the 50 by 50 clip and shows the red fill. 70,25 lies inside the 80-wide
    // rect but outside the clip, so the base colour shows there.
    EXPECT_EQ (colourAt (editor, { 25, 25 }), juce::Colour (0xffff0000));
    EXPECT_EQ (colourAt (editor, { 70, 25 }), juce::Colour (0xff101010));
}
