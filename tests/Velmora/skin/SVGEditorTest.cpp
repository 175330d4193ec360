// The skin's root: building the widget tree, finding widgets, scaling, clicks on the bare drawing.

#include "SkinFixture.h"
#include "Velmora/widgets/SVGContainer.h"

#include "TestSupport.h"
#include "UserInput.h"

#include <gtest/gtest.h>

using namespace zan;
using namespace zan::test;

namespace
{

// Bundles the processor with the editor built from it. The processor is declared first, so it is
// constructed before the editor and destroyed after it, as the editor's constructor takes it by
// reference.
struct LoadedSkin
{
    // Loads first and sizes second, so the resize scales whatever the load built. The 200 by 100
    // default equals the fixture's drawing bounds checked below, so nothing is scaled unless a
    // test asks for another size.
    explicit LoadedSkin (const juce::String& text, int width = 200, int height = 100)
    {
        editor.loadSVG (text);
        editor.setSize (width, height);
    }

    NullProcessor processor;
    RecordingEditor editor { processor };
};

// Matches whole captured lines exactly, not substrings, so the expected text must include the full
// quoted names.
bool logged (const tessaroon::test::CapturingLogger& log, const juce::String& line)
{
    return log.messages.contains (line);
}

} // namespace

TEST (SVGEditor, buildsWidgetsAtAnyDepthOfNamedGroupsAndLeavesTheRestAsBackground)
{
    // The logger is created before the load so the unknown-type line written during loading is
    // captured.
    tessaroon::test::CapturingLogger log;
    LoadedSkin skin (fixtureSkin());
    auto& editor = skin.editor;

    EXPECT_EQ (editor.getName(), "Root");
    ASSERT_NE (editor.getBackground(), nullptr);
    EXPECT_EQ (editor.getBackground()->getDrawableBounds(), juce::Rectangle<float> (0, 0, 200, 100));

    // The bounds come from the widget group's drawing in skin coordinates. The colour comes from
    // the style text that follows the type in the fixture's id.
    auto* recBuffer = editor.findWidget<SVGContainer> ("recBuffer1");
    ASSERT_NE (recBuffer, nullptr);
    EXPECT_EQ (recBuffer->getBounds(), juce::Rectangle<int> (10, 10, 60, 20));
    EXPECT_EQ (recBuffer->colour.getARGB(), 0xff325981u);

    // "buried" is not built as a widget but is drawn into the background, as the pixel checks
    // below show. "odd" has a type the editor does not know, so it is logged and skipped.
    EXPECT_EQ (editor.findWidget<SVGContainer> ("buried"), nullptr);
    EXPECT_EQ (editor.findWidget<SVGContainer> ("odd"), nullptr);
    // The name exists, but asking for it as another widget class yields null, so findWidget
    // matches the class as well as the name.
    EXPECT_EQ (editor.findWidget<SVGComponent> ("recBuffer1"), nullptr);
    EXPECT_TRUE (logged (log, "Skin: unknown widget type \"sparkle\" for \"odd\""));

    // The buried widget is drawn as background, the unknown one nowhere, the container's own
    // drawing not at all.
    EXPECT_EQ (colourAt (editor, { 165, 85 }), juce::Colour (0xff0000ff));
    // With nothing built at this point, only the bare background colour shows. The same colour at
    // 20,20 shows that the container does not paint its own drawing.
    EXPECT_EQ (colourAt (editor, { 185, 85 }), juce::Colour (0xff202020));
    EXPECT_EQ (colourAt (editor, { 20, 20 }), juce::Colour (0xff202020));
}

TEST (SVGEditor, layersAreHiddenAndKeepTheirWidgetsToThemselves)
{
    LoadedSkin skin (fixtureSkin());
    // A layer is built as an SVGComponent and starts hidden.
    auto* layer = skin.editor.findWidget<SVGComponent> ("AboutScreen");

    ASSERT_NE (layer, nullptr);
    EXPECT_FALSE (layer->isVisible());
    // The cast gives both sides the listener's pointer type, so the editor is compared as the
    // listener the layer reports to.
    EXPECT_EQ (layer->getListener(), static_cast<ListenerComponent*> (&skin.editor));
    EXPECT_NE (layer->findWidget<SVGContainer> ("inside"), nullptr);
    // Widgets inside a layer are reachable only through the layer's own findWidget, never through
    // the editor's.
    EXPECT_EQ (skin.editor.findWidget<SVGContainer> ("inside"), nullptr);

    // Once visible, the layer's drawing covers part of the skin. The point 30,90 lies outside it
    // and still shows the base colour.
    layer->setVisible (true);
    EXPECT_EQ (colourAt (skin.editor, { 100, 70 }), juce::Colour (0xffffff00));
    EXPECT_EQ (colourAt (skin.editor, { 30, 90 }), juce::Colour (0xff202020));

    // A layer's widget is found in the layer only and reports to the skin's listener.
    EXPECT_EQ (skin.editor.findWidget<SVGButton> ("website"), nullptr);
    ASSERT_NE (layer->findWidget<SVGButton> ("website"), nullptr);
    UserInput input (skin.editor, { 100, 100, 200, 100 });
    // The click is given in editor coordinates and lands on the layer's "website" button. The
    // button reports to the editor, which records it.
    input.click (skin.editor, { 135.0f, 65.0f });
    // Exactly one recorded call, carrying the button's name, proves the click went to the button
    // and not also to the layer's bare drawing.
    EXPECT_EQ (skin.editor.calls, juce::StringArray ("buttonClicked website"));
}

// Two groups share the name "twin". Lookup returns the one that comes first in the document, whose
// colour is #111111.
TEST (SVGEditor, theFirstOfTwoSameNamedWidgetsIsFound)
{
    LoadedSkin skin (tinySkin ("<g id=\"twin;container;color:#111111\"><rect x=\"1\" y=\"1\" width=\"5\" height=\"5\"/></g>"
                               "<g id=\"twin;container;color:#222222\"><rect x=\"10\" y=\"1\" width=\"5\" height=\"5\"/></g>"));
    auto* found = skin.editor.findWidget<SVGContainer> ("twin");
    ASSERT_NE (found, nullptr);
    EXPECT_EQ (found->colour.getARGB(), 0xff111111u);
}

// The type is lower-cased when the id is split, so "Container" and "Button" still build widgets.
// The style marker is searched case-sensitively as "container;", though, so "lost" never receives
// its colour.
TEST (SVGEditor, aCapitalisedTypeBuildsTheWidgetWithoutItsStyleText)
{
    LoadedSkin skin (tinySkin ("<g id=\"lost;Container;color:#fff\"><rect x=\"1\" y=\"1\" width=\"5\" height=\"5\"/></g>"
                               "<g id=\"kept;container;color:#fff\"><rect x=\"1\" y=\"1\" width=\"5\" height=\"5\"/></g>"
                               "<g id=\"x;Button\"><rect x=\"10\" y=\"1\" width=\"5\" height=\"5\"/></g>"));
    EXPECT_NE (skin.editor.findWidget<SVGButton> ("x"), nullptr);
    ASSERT_NE (skin.editor.findWidget<SVGContainer> ("lost"), nullptr);
    EXPECT_EQ (skin.editor.findWidget<SVGContainer> ("lost")->colour.getARGB(), 0u);
    // "#fff" has three digits, not six, so no opaque alpha is prepended and it reads as
    // 0x00000fff.
    EXPECT_EQ (skin.editor.findWidget<SVGContainer> ("kept")->colour.getARGB(), 0x00000fffu);
}

TEST (SVGEditor, resizingScalesBackgroundAndWidgetsByTransformOnly)
{
    LoadedSkin skin (fixtureSkin());
    auto& editor = skin.editor;
    // Going from a width of 200 to 400 at a height of 100 doubles x and leaves y alone.
    const auto scaled = juce::AffineTransform::scale (2.0f, 1.0f);

    editor.setSize (400, 100);
    EXPECT_EQ (editor.getBackground()->getTransform(), scaled);

    // The loop skips null entries in the widget list.
    for (const auto& widget : editor.getWidgets())
    {
        if (widget == nullptr)
            continue;

        EXPECT_EQ (widget->getTransform(), scaled) << widget->getName();
    }

    // The bounds stay in skin coordinates, so only the transform carries the scale.
    EXPECT_EQ (editor.findWidget<SVGContainer> ("recBuffer1")->getBounds(), juce::Rectangle<int> (10, 10, 60, 20));
    // The blue pixel that sat at 165,85 at 200 wide now sits at 330,85, because 165 × 2 = 330.
    EXPECT_EQ (colourAt (editor, { 330, 85 }), juce::Colour (0xff0000ff));

    // Sizes without area leave every transform as it was.
    for (const auto size : { juce::Point<int> (400, 0), juce::Point<int> (0, 100) })
    {
        // A zero width or height would give a zero scale factor, so the editor keeps the last
        // transform.
        editor.setSize (size.x, size.y);
        EXPECT_EQ (editor.getBackground()->getTransform(), scaled);
        EXPECT_EQ (editor.findWidget<SVGContainer> ("recBuffer1")->getTransform(), scaled);
    }
}

TEST (SVGEditor, clicksOnTheBareDrawingReachTheListenerAndWidgetClicksDoNot)
{
    LoadedSkin skin (fixtureSkin());
    auto& editor = skin.editor;
    // The window hosts the editor so UserInput can deliver real mouse events to it through a
    // parent.
    juce::Component window;
    UserInput input (window, { 0, 0, 200, 100 });
    window.addAndMakeVisible (editor);

    // 5,95 hits bare background and records "mouseDown Root". 20,20 lands on a widget and records
    // nothing.
    input.click (editor, { 5, 95 });
    input.pause();
    input.click (editor, { 20, 20 });  // the recBuffer1 container
    EXPECT_EQ (editor.calls, juce::StringArray ("mouseDown Root"));

    // The calls are cleared so only this second batch of clicks is compared.
    editor.calls.clear();
    editor.findWidget<SVGComponent> ("AboutScreen")->setVisible (true);
    input.pause();
    // 100,70 hits the visible layer's bare drawing and reports the layer's name. 55,35 hits the
    // layer's own container, which records nothing.
    input.click (editor, { 100, 70 });
    input.pause();
    input.click (editor, { 55, 35 });  // the layer's own container
    EXPECT_EQ (editor.calls, juce::StringArray ("mouseDown AboutScreen"));
}

TEST (SVGEditor, theListenerMayDeleteTheSkinWhileHandlingALayerClick)
{
    NullProcessor processor;
    // The editor is heap-allocated so the listener callback can destroy it mid-click.
    auto editor = std::make_unique<RecordingEditor> (processor);
    editor->loadSVG (fixtureSkin());
    editor->setSize (200, 100);
    editor->findWidget<SVGComponent> ("AboutScreen")->setVisible (true);

    juce::Component window;
    UserInput input (window, { 0, 0, 200, 100 });
    window.addAndMakeVisible (*editor);

    // The callback resets the pointer from inside the editor's own click handling. The checks then
    // confirm the editor is gone and that its destruction removed it from the window.
    editor->onCall = [&editor] { editor.reset(); };
    input.click (window, { 100, 70 });
    EXPECT_EQ (editor, nullptr);
    EXPECT_EQ (window.getNumChildComponents(), 0);
}

TEST (SVGEditor, aSecondLoadAppendsWidgetsAndNoLayerKeepsTheOldTemplate)
{
    LoadedSkin skin (tinySkin ("<g id=\"first;container\"><rect x=\"1\" y=\"1\" width=\"5\" height=\"5\"/></g>"
                               "<g id=\"L;layer\"><rect x=\"0\" y=\"0\" width=\"50\" height=\"20\" fill=\"#ffffff\"/></g>"));
    auto* layer = skin.editor.findWidget<SVGComponent> ("L");
    ASSERT_NE (layer, nullptr);
    // After the first load, the layer holds the template it was built from.
    EXPECT_TRUE (layer->hasTemplate());
    EXPECT_EQ (layer->getBounds(), juce::Rectangle<int> (0, 0, 50, 20));

    const auto* oldBackground = skin.editor.getBackground();
    // The second load adds to the existing widgets rather than replacing them.
    skin.editor.loadSVG (tinySkin ("<g id=\"second;container\"><rect x=\"1\" y=\"1\" width=\"5\" height=\"5\"/></g>"));

    EXPECT_NE (skin.editor.findWidget<SVGContainer> ("first"), nullptr);
    EXPECT_NE (skin.editor.findWidget<SVGContainer> ("second"), nullptr);
    // The layer's template is released and the editor now holds the new one.
    EXPECT_FALSE (layer->hasTemplate());
    EXPECT_TRUE (skin.editor.hasTemplate());
    // The background is rebuilt from the new text, not kept from the first load.
    EXPECT_NE (skin.editor.getBackground(), oldBackground);
    // Pinning the child count means a reload that kept stale children or doubled them would fail
    // here.
    EXPECT_EQ (skin.editor.getNumChildComponents(), 4);
}

TEST (SVGEditor, anEmptyTextReadsTheSkinFileBesideTheProgram)
{
    // A random suffix keeps the name from matching any file already beside the executable.
    const auto name = juce::String ("VelmoraSkinFileProbe") + juce::String (juce::Random::getSystemRandom().nextInt64());
    const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (name + ".svg");
    // The processor carries the name, and the editor looks for that name plus ".svg" beside the
    // executable.
    NullProcessor processor (name);

    {
        tessaroon::test::CapturingLogger log;
        RecordingEditor editor (processor);
        // With no such file, an empty text builds nothing and logs nothing.
        editor.loadSVG ({});
        EXPECT_EQ (editor.getBackground(), nullptr);
        EXPECT_TRUE (editor.getWidgets().empty());
        EXPECT_TRUE (log.messages.isEmpty());
    }

    ASSERT_TRUE (file.replaceWithText (tinySkin ("<g id=\"fromFile;container\"><rect x=\"1\" y=\"1\" width=\"5\" height=\"5\"/></g>")));
    RecordingEditor editor (processor);
    editor.loadSVG ({});
    // The file is only needed while loading, so it is deleted before the checks.
    file.deleteFile();
    EXPECT_NE (editor.findWidget<SVGContainer> ("fromFile"), nullptr);
}
