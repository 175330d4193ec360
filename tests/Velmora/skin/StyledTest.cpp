// Style text: the declaration parser, colour, size and alignment values, and font resolution.

#include "Velmora/skin/Styled.h"

#include "TypefaceRegistry.h"

#include <gtest/gtest.h>

using namespace zan;

namespace
{

/** A widget registering the keys labels register. */
struct StyledProbe : Styled
{
    // Registers the font keys plus color and text-align, the same set labels register.
    StyledProbe() : Styled ("probe", style)
    {
        addFontStyles (style, fontStyle);
        style[styleKeyText (StyleKey::color)] = colourStyle (colour);
        style[styleKeyText (StyleKey::textAlign)] = justificationStyle (justification);
    }

    // Records each text passed on notification so tests can check when styleChanged fires.
    void styleChanged (const juce::String& text) override { changedWith.add (text); }

    StyleMap style;
    FontStyle fontStyle;
    // Starting at opaque black lets each case see whether color was applied.
    juce::Colour colour { 0xff000000 };
    juce::Justification justification { 33 };
    juce::StringArray changedWith;
};


} // namespace

TEST (Styled, appliesWellFormedDeclarationsAndReportsMalformedOnes)
{
    struct Case { const char* text; bool malformed; juce::uint32 colour; int justification; };
    // applyStyle returns true when any declaration is malformed, yet the well-formed ones are
    // still applied. For example, "color:#00ff00;color" sets green and reports malformed. Keys are
    // case-sensitive ("Color" is ignored). Unknown keys are skipped without being malformed. The
    // last duplicate wins, and whitespace around keys and values is trimmed.
    const Case cases[] = {
        { "color:#FFFFFF;;text-align:right;", false, 0xffffffff, 10 },
        { "color : #fff", false, 0x00000fff, 33 },
        { " \t\ncolor:#325981\r\n ; text-align : left ", false, 0xff325981, 9 },
        { "color", true, 0xff000000, 33 },
        { "color:a:b", true, 0xff000000, 33 },
        { "color:#00ff00;color", true, 0xff00ff00, 33 },
        { "Color:#fff", false, 0xff000000, 33 },
        { "unknown-key:1;width:3", false, 0xff000000, 33 },
        { "color:#123456;color:#654321", false, 0xff654321, 33 },
        { "", false, 0xff000000, 33 },
        { ";;;", false, 0xff000000, 33 },
    };

    for (const auto& c : cases)
    {
        StyledProbe probe;
        EXPECT_EQ (probe.applyStyle (c.text, false), c.malformed) << c.text;
        EXPECT_EQ (probe.colour.getARGB(), c.colour) << c.text;
        EXPECT_EQ (probe.justification.getFlags(), c.justification) << c.text;
        // With notify false, styleChanged is never called.
        EXPECT_TRUE (probe.changedWith.isEmpty()) << c.text;
    }
}

TEST (Styled, notifiesWithTheWholeTextEvenWhenNothingMatched)
{
    StyledProbe probe;
    // With notify true, styleChanged receives the whole text once, even though no key matched. The
    // later call with false adds nothing.
    probe.applyStyle ("nothing:here", true);
    probe.applyStyle ("color:#fff", false);
    EXPECT_EQ (probe.changedWith, juce::StringArray ("nothing:here"));
}

TEST (Styled, quotesKeepAColonInsideOneValue)
{
    StyledProbe probe;
    // A colon inside single or double quotes belongs to the value, which is stored with its
    // quotes.
    EXPECT_FALSE (probe.applyStyle ("font-family:'Sans:Serif'", false));
    EXPECT_EQ (probe.getStyleValue ("font-family"), "'Sans:Serif'");
    EXPECT_FALSE (probe.applyStyle ("font-family:\"A:B\"", false));
    EXPECT_EQ (probe.getStyleValue ("font-family"), "\"A:B\"");
}

TEST (StyleValues, coloursReadHexDigitsAndWriteThemBackWithoutLeadingZeros)
{
    struct Case { const char* text; juce::uint32 argb; const char* written; };
    // Non-hex characters are skipped. A text of exactly six characters after "#" gets "ff"
    // prepended: "#32 981" becomes "ff" plus "32981", which is 0x0ff32981. Other lengths get no
    // alpha ("#FFF" gives 0x00000fff). Of more than eight digits, only the last eight remain
    // ("#123456789A" gives 0x3456789a). Writing gives lower-case hex without leading zeros, or
    // "#0" for zero.
    const Case cases[] = {
        { "#325981", 0xff325981, "#ff325981" },
        { "325981", 0xff325981, "#ff325981" },
        { "#80325981", 0x80325981, "#80325981" },
        { "#FFF", 0x00000fff, "#fff" },
        { "#123456789A", 0x3456789a, "#3456789a" },
        { "#", 0x00000000, "#0" },
        { "", 0x00000000, "#0" },
        { "#3g2z59x81q", 0x00325981, "#325981" }, // ten characters: no opaque alpha added
        { "#32 981", 0x0ff32981, "#ff32981" },    // six characters, one of them no digit
        { "red", 0x000000ed, "#ed" },
        { "a#b#c", 0x000000bc, "#bc" },
    };

    for (const auto& c : cases)
    {
        const auto colour = parseColour (c.text);
        EXPECT_EQ (colour.getARGB(), c.argb) << c.text;
        EXPECT_EQ (colourText (colour), juce::String (c.written)) << c.text;
    }
}

TEST (StyleValues, fontSizesMustBeWrittenExactlyAsTheyPrint)
{
    struct Case { const char* text; bool taken; float size; bool inPoints; const char* written; };
    // A size is taken only if it prints back exactly as written. "12.0" would print "12" and "012"
    // would print "12", so both are refused. Units must be lower-case "pt" or "px". A bare number
    // means points and is written back with "pt".
    const Case cases[] = {
        { "14pt", true, 14.0f, true, "14pt" },
        { "14px", true, 14.0f, false, "14px" },
        { "14", true, 14.0f, true, "14pt" },
        { "12.5", true, 12.5f, true, "12.5pt" },
        { "0.01px", true, 0.01f, false, "0.01px" },
        { "14PT", false, 0, false, "" },
        { "12.0", false, 0, false, "" },
        { "12.50", false, 0, false, "" },
        { "012", false, 0, false, "" },
        { "+12", false, 0, false, "" },
        { "12 pt", false, 0, false, "" },
        { "x", false, 0, false, "" },
        { "", false, 0, false, "" },
        { "pt", false, 0, false, "" },
        { "1e999", false, 0, false, "" },
        { "nan", false, 0, false, "" },
        { "inf", false, 0, false, "" },
    };

    for (const auto& c : cases)
    {
        const auto size = parseFontSize (c.text);
        ASSERT_EQ (size.has_value(), c.taken) << c.text;

        if (size)
        {
            EXPECT_FLOAT_EQ (size->size, c.size) << c.text;
            EXPECT_EQ (size->inPoints, c.inPoints) << c.text;
            EXPECT_EQ (fontSizeText (*size), juce::String (c.written)) << c.text;
        }
    }
}

TEST (StyleValues, textAlignTakesFourWordsAndReadsBackCenterForTheRest)
{
    struct Case { const char* text; int flags; const char* readBack; };
    // Words are read case-insensitively. "justify" sets its own flags but reads back as "center".
    // An unknown or empty word leaves the starting flags, which also read back as "center".
    const Case cases[] = {
        { "CENTER", 12, "center" },
        { "left", 9, "left" },
        { "right", 10, "right" },
        { "justify", 17, "center" },
        { "middle", 33, "center" },
        { "", 33, "center" },
    };

    for (const auto& c : cases)
    {
        StyledProbe probe;
        probe.applyStyle (juce::String ("text-align:") + c.text, false);
        EXPECT_EQ (probe.justification.getFlags(), c.flags) << c.text;
        EXPECT_EQ (probe.getStyleValue ("text-align"), juce::String (c.readBack)) << c.text;
    }
}

TEST (Styled, fontSizeSetsTheHeightInPointsOrPixelsWithinTheFrameworksLimits)
{
    StyledProbe probe;
    probe.applyStyle ("font-size:20px", false);
    EXPECT_FLOAT_EQ (probe.fontStyle.font.getHeight(), 20.0f);
    EXPECT_EQ (probe.getStyleValue ("font-size"), "20px");

    // A refused size leaves the previous value and unit in place.
    probe.applyStyle ("font-size:12.0", false);
    EXPECT_EQ (probe.getStyleValue ("font-size"), "20px");

    probe.applyStyle ("font-size:12.5", false);
    EXPECT_EQ (probe.getStyleValue ("font-size"), "12.5pt");
    // Points are compared with JUCE's own point-height conversion rather than with a fixed factor.
    EXPECT_NEAR (probe.fontStyle.font.withPointHeight (12.5f).getHeight(), probe.fontStyle.font.getHeight(), 1e-4);

    probe.applyStyle ("font-size:0.01px", false);
    // 0.01px is accepted as text, but the height is held at a floor of 0.1.
    EXPECT_FLOAT_EQ (probe.fontStyle.font.getHeight(), 0.1f);
}

TEST (Styled, fontFamiliesPickAnEmbeddedFaceOnlyWithItsStyle)
{
    const juce::SharedResourcePointer<tessaroon::TypefaceRegistry> registry;
    const auto openSans = registry->find ("Open Sans", "Regular");
    const auto dseg = registry->find ("DSEG14 Classic", "Bold");
    ASSERT_NE (openSans, nullptr);
    ASSERT_NE (dseg, nullptr);

    {
        StyledProbe probe;
        // Open Sans is registered with Regular, and "regular" matches it case-insensitively. The
        // style is stored back as "Regular".
        probe.applyStyle ("font-family:Open Sans,DejaVu Sans;font-style:regular;font-size:9pt", false);
        EXPECT_EQ (probe.fontStyle.font.getTypefacePtr(), openSans);
        EXPECT_EQ (probe.getStyleValue ("font-style"), "Regular");
    }
    {
        StyledProbe probe;
        // Open Sans is not taken for "bold", so the next family in the list, DejaVu Sans, is used
        // with Bold.
        probe.applyStyle ("font-family:Open Sans,DejaVu Sans;font-style:bold", false);
        EXPECT_EQ (probe.fontStyle.font.getTypefaceName(), "DejaVu Sans");
        EXPECT_EQ (probe.fontStyle.font.getTypefaceStyle(), "Bold");
        EXPECT_EQ (probe.getStyleValue ("font-style"), "Bold");
    }
    {
        StyledProbe probe;
        const auto before = probe.fontStyle.font.getTypefaceName();
        // DSEG14 Classic was found above only under Bold, so without a style it is not taken. The
        // face stays as before while the size still applies.
        probe.applyStyle ("font-family:DSEG14 Classic;font-size:30px", false);
        EXPECT_EQ (probe.fontStyle.font.getTypefaceName(), before);
        EXPECT_NE (probe.fontStyle.font.getTypefacePtr(), dseg);
        EXPECT_FLOAT_EQ (probe.fontStyle.font.getHeight(), 30.0f);
    }
    {
        StyledProbe probe;
        // The family name matches case-insensitively and keeps its written form. The style is
        // normalised to "Bold" even though it was given before the family.
        probe.applyStyle ("font-style:BOLD;font-family:dseg14 classic;font-size:16px", false);
        EXPECT_EQ (probe.fontStyle.font.getTypefacePtr(), dseg);
        EXPECT_EQ (probe.getStyleValue ("font-style"), "Bold");
        EXPECT_EQ (probe.getStyleValue ("font-family"), "dseg14 classic");
        EXPECT_FLOAT_EQ (probe.fontStyle.font.getHeight(), 16.0f);
    }
    {
        StyledProbe probe;
        const auto before = probe.fontStyle.font.getTypefaceName();
        // A quoted DejaVu Sans followed by an unknown family leaves the face unchanged.
        probe.applyStyle ("font-family:'DejaVu Sans',NoSuchFamily", false);
        EXPECT_EQ (probe.fontStyle.font.getTypefaceName(), before);
    }
}
