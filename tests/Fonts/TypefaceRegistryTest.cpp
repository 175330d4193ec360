/*
 * Checks the shared typeface registry. Lookups by family and style ignore case and surrounding
 * spaces in the family, and return null for styles or families that are not embedded. A font built
 * from a found face keeps that exact face and produces glyph outlines. The UI font helper uses the
 * registry's regular sans face at the height it is asked for.
 */
#include <TypefaceRegistry.h>

#include <gtest/gtest.h>

namespace
{
using tessaroon::TypefaceRegistry;

struct Lookup
{
    const char* family;
    const char* style;
    const char* expectedFamily; // nullptr: no embedded face
};

TEST (TypefaceRegistry, findsTheEmbeddedFacesByFamilyAndStyleIgnoringCase)
{
    // Unknown families, a wrong style, an empty style and an empty family must all give null
    // rather than a fallback face.
    const Lookup cases[] {
        { "Open Sans", "Regular", "Open Sans" },
        { "open sans", "REGULAR", "Open Sans" },
        { " Open Sans ", "Regular", "Open Sans" },
        { "DSEG14 Classic", "Bold", "DSEG14 Classic" },
        { "dseg14 classic", "BOLD", "DSEG14 Classic" },
        { "Open Sans", "Bold", nullptr },
        { "DSEG14 Classic", "", nullptr },
        { "DejaVu Sans", "Book", nullptr },
        { "", "", nullptr },
    };

    // The pointer shares a single registry with every other holder for as long as any holder
    // lives.
    juce::SharedResourcePointer<TypefaceRegistry> registry;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.family) + " / " + c.style);
        auto face = registry->find (c.family, c.style);
        if (c.expectedFamily == nullptr)
        {
            EXPECT_EQ (face, nullptr);
            continue;
        }
        ASSERT_NE (face, nullptr);
        // The face comes from the font file itself, so its own name must agree with the table.
        EXPECT_EQ (face->getName(), juce::String (c.expectedFamily));
    }
}

TEST (TypefaceRegistry, aFontMadeFromAFaceKeepsItAndDrawsGlyphs)
{
    juce::SharedResourcePointer<TypefaceRegistry> registry;
    auto lcd = registry->find ("DSEG14 Classic", "Bold");
    ASSERT_NE (lcd, nullptr);

    const auto font = juce::Font (lcd).withHeight (20.0f);
    // Pointer equality shows that the font did not swap in a system face of the same name.
    EXPECT_EQ (font.getTypefacePtr(), lcd);

    juce::Path outline;
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, "120.5", 0.0f, 0.0f);
    glyphs.createPath (outline);
    // A non-empty outline for the digits shows the embedded face really has glyphs for them.
    EXPECT_FALSE (outline.getBounds().isEmpty());
}

TEST (TypefaceRegistry, theUiFontIsTheEmbeddedSansAtTheRequestedHeight)
{
    juce::SharedResourcePointer<TypefaceRegistry> registry;
    const auto font = tessaroon::makeUiFont (13.2f);
    EXPECT_FLOAT_EQ (font.getHeight(), 13.2f);
    // Compared by pointer, so the UI font must reuse the registry's face instead of loading
    // another copy.
    EXPECT_EQ (font.getTypefacePtr(), registry->find ("Open Sans", "Regular"));
}

} // namespace
