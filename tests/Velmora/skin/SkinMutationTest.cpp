// Seeded, deterministic damage to the fixture skin and to style texts: whatever comes out of it
// loads, lays out and takes clicks without crashing (run it under the sanitizers too).

#include "Velmora/skin/SkinDocument.h"
#include "SkinFixture.h"
#include "Velmora/widgets/SVGContainer.h"
#include "Velmora/skin/Styled.h"

#include "TestSupport.h"
#include "UserInput.h"

#include <gtest/gtest.h>

#include <random>

using namespace zan;
using namespace zan::test;

namespace
{

/** Damages text the ways a broken export or a hostile file would: characters changed, the text
    cut, lines (elements, in the fixture) dropped or doubled, separators of ids inserted. */
class Mutator
{
public:
    // A fixed seed makes every run produce the same sequence of damage.
    explicit Mutator (std::uint32_t seed) : random (seed) {}

    // Applies one to four damages in turn, each to the previous result.
    juce::String mutate (juce::String text)
    {
        const auto count = pick (1, 4);

        for (int i = 0; i < count; ++i)
            text = mutateOnce (text);

        return text;
    }

    // Both bounds are inclusive. All picks, including those the tests make, draw from the one
    // engine, so changing their order changes every later skin.
    int pick (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); }

private:
    juce::String mutateOnce (const juce::String& text)
    {
        // Empty text is returned as is, because the picks below would otherwise ask for the range
        // 0 to -1.
        if (text.isEmpty())
            return text;

        const auto at = pick (0, text.length() - 1);
        auto lines = juce::StringArray::fromLines (text);
        const auto line = pick (0, lines.size() - 1);
        static constexpr const char* separators[] = { ";", ":", "#", "_x3B_", "_", "\"", "'", "<", ">", "/" };

        switch (pick (0, 5))
        {
            case 0: // one character changed (kept within ASCII: the text is a valid string)
                // Picking from 1 keeps a NUL character out of the text.
                return text.substring (0, at) + juce::String::charToString (static_cast<juce::juce_wchar> (pick (1, 127)))
                       + text.substring (at + 1);
            case 1: // cut short
                return text.substring (0, at);
            case 2: // a span removed
                // A span reaching past the end leaves only the front part, so near the end this
                // behaves like a cut.
                return text.substring (0, at) + text.substring (at + pick (1, 64));
            case 3: // an element dropped
                lines.remove (line);
                return lines.joinIntoString ("\n");
            case 4: // an element doubled
                // Inserting the line's own copy at its index doubles it in place.
                lines.insert (line, lines[line]);
                return lines.joinIntoString ("\n");
            default: // a separator inserted
                // std::size gives 10, so the pick covers indices 0 to 9.
                return text.substring (0, at) + separators[pick (0, std::size (separators) - 1)] + text.substring (at);
        }
    }

    std::mt19937 random;
};

/** A widget registering every key a label or text editor does. */
struct EveryStyle : Styled
{
    EveryStyle() : Styled ("every", style)
    {
        // Registers the font keys and then color, caret-color and text-align, each bound to a
        // member that the checks below read back.
        addFontStyles (style, fontStyle);
        style[styleKeyText (StyleKey::color)] = colourStyle (colour);
        style[styleKeyText (StyleKey::caretColor)] = colourStyle (colour);
        style[styleKeyText (StyleKey::textAlign)] = justificationStyle (justification);
    }

    StyleMap style;
    FontStyle fontStyle;
    juce::Colour colour;
    juce::Justification justification { 33 };
};

} // namespace

TEST (SkinMutation, damagedFixtureSkinsLoadLayOutAndTakeClicks)
{
    // ASSERT guards against an empty fixture, which mutateOnce would return unchanged.
    const auto original = fixtureSkin();
    ASSERT_TRUE (original.isNotEmpty());

    tessaroon::test::CapturingLogger log;
    NullProcessor processor;
    juce::Component window;
    UserInput input (window, { 0, 0, 400, 200 });
    Mutator mutator (20261213);

    // Each round builds a fresh editor in the same window from a damaged copy of the skin.
    for (int i = 0; i < 1500; ++i)
    {
        const auto skin = mutator.mutate (original);
        RecordingEditor editor (processor);
        window.addAndMakeVisible (editor);
        editor.loadSVG (skin);
        // The size ranges start at 0, so layouts without area are covered too.
        editor.setBounds (0, 0, mutator.pick (0, 400), mutator.pick (0, 200));

        // dynamic_cast yields null for non-layer widgets and for null entries, so only layers are
        // shown or hidden at random.
        for (const auto& widget : editor.getWidgets())
            if (auto* layer = dynamic_cast<SVGComponent*> (widget.get()))
                layer->setVisible (mutator.pick (0, 1) == 1);

        for (int c = 0; c < 3; ++c)
        {
            input.pause();
            // The random points span the whole 400 by 200 window.
            input.click (window, { static_cast<float> (mutator.pick (0, 399)), static_cast<float> (mutator.pick (0, 199)) });
        }

        // Restoring the full size exercises the way back from a zero or odd layout before
        // teardown.
        editor.setBounds (0, 0, 400, 200);
        // Clearing keeps the captured messages from growing over 1500 rounds.
        log.messages.clear();
        // Detaching leaves the window empty for the next round's editor.
        window.removeChildComponent (&editor);
    }
}

TEST (SkinMutation, damagedSkinFilesNeverReachTheParserAsBrokenText)
{
    const auto original = fixtureSkin().toStdString();
    tessaroon::test::CapturingLogger log;
    std::mt19937 random (7);
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("damaged.svg");

    for (int i = 0; i < 300; ++i)
    {
        auto bytes = original;

        for (int f = 0; f < 4; ++f)
            bytes[std::uniform_int_distribution<size_t> (0, bytes.size() - 1) (random)] = static_cast<char> (random() & 0xff);

        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        const auto root = parseSkinFile (file);

        // Whatever the parser returns must either be null or have an svg root.
        EXPECT_TRUE (root == nullptr || root->hasTagName ("svg"));
    }
}

TEST (SkinMutation, damagedStyleTextsLeaveEveryValueReadable)
{
    Mutator mutator (4242);
    // The original text sets every key that EveryStyle and SVGContainer register.
    const juce::String original = "color:#325981;caret-color:#80ffffff;background-color:#fff;"
                                  "font-family:'Open Sans',DejaVu Sans;font-style:Regular;font-size:12.5pt;"
                                  "text-align:right";

    for (int i = 0; i < 5000; ++i)
    {
        const auto text = mutator.mutate (original);
        EveryStyle styled;
        SVGContainer container ("c");
        styled.applyStyle (text, true);
        container.applyStyle (text, true);

        const auto height = styled.fontStyle.font.getHeight();
        // Whatever the damage, the font height stays finite and between 0.1 and 10000.
        ASSERT_TRUE (std::isfinite (height) && height >= 0.1f && height <= 10000.0f) << text;
        ASSERT_TRUE (std::isfinite (styled.fontStyle.size)) << text;

        const auto size = styled.getStyleValue ("font-size");
        // Values read back in normalised form: sizes carry a unit, colours start with "#", and
        // alignment is one of three words.
        EXPECT_TRUE (size.endsWith ("pt") || size.endsWith ("px")) << text;
        EXPECT_TRUE (styled.getStyleValue ("color").startsWith ("#")) << text;
        EXPECT_TRUE (juce::StringArray ({ "left", "right", "center" }).contains (styled.getStyleValue ("text-align"))) << text;
        EXPECT_TRUE (container.getStyleValue ("background-color").startsWith ("#")) << text;
    }
}
