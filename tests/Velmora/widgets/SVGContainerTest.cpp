// Containers: colours from the skin, attached components following them, never owned.

#include "SkinFixture.h"
#include "Velmora/widgets/SVGContainer.h"

#include <gtest/gtest.h>

using namespace zan;
using namespace zan::test;

// The fixture skin is expected to give recBuffer1 an opaque foreground colour and no background,
// and "plain" the reverse: no foreground and a half-transparent red background. getStyleValue
// reads colours back as hex ARGB, so a zero colour comes out as "#0".
TEST (SVGContainer, takesItsColoursFromTheSkinId)
{
    NullProcessor processor;
    RecordingEditor editor (processor);
    editor.loadSVG (fixtureSkin());

    auto* recBuffer = editor.findWidget<SVGContainer> ("recBuffer1");
    ASSERT_NE (recBuffer, nullptr);
    EXPECT_EQ (recBuffer->colour.getARGB(), 0xff325981u);
    EXPECT_EQ (recBuffer->backgroundColour.getARGB(), 0u);
    EXPECT_EQ (recBuffer->getStyleValue ("color"), "#ff325981");
    EXPECT_EQ (recBuffer->getStyleValue ("background-color"), "#0");

    auto* plain = editor.findWidget<SVGContainer> ("plain");
    ASSERT_NE (plain, nullptr);
    EXPECT_EQ (plain->colour.getARGB(), 0u);
    EXPECT_EQ (plain->backgroundColour.getARGB(), 0x80ff0000u);
}

TEST (SVGContainer, attachedComponentsFollowItsPlaceAndOutliveTheSkin)
{
    NullProcessor processor;
    auto editor = std::make_unique<RecordingEditor> (processor);
    editor->loadSVG (fixtureSkin());
    editor->setSize (200, 100);

    juce::Component a ("A"), b ("B");
    auto* container = editor->findWidget<SVGContainer> ("recBuffer1");
    ASSERT_NE (container, nullptr);

    // The null pointer between the two components checks that resized copes with an empty entry in
    // attachedComponents.
    for (auto* attached : { &a, static_cast<juce::Component*> (nullptr), &b })
    {
        container->attachedComponents.add (attached);
        container->resized();
    }

    editor->addAndMakeVisible (a);
    editor->addAndMakeVisible (b);
    // Growing the editor from 200 by 100 to 300 by 150 is a factor of 1.5 both ways, which each
    // attached component is expected to take as its transform.
    editor->setSize (300, 150);

    for (auto* attached : { &a, &b })
    {
        EXPECT_EQ (attached->getTransform(), juce::AffineTransform::scale (1.5f, 1.5f));
        EXPECT_EQ (attached->getBounds(), juce::Rectangle<int> (10, 10, 60, 20));
        // With that transform, bounds (10,10,60,20) map to (15,15,90,30) in the parent, and that
        // must equal the container's place.
        EXPECT_EQ (attached->getBoundsInParent(), container->getBoundsInParent());
    }

    // a and b live on the stack, so deleting the editor must detach them without deleting them.
    editor.reset();
    EXPECT_EQ (a.getParentComponent(), nullptr);
    EXPECT_EQ (b.getName(), "B");
}
