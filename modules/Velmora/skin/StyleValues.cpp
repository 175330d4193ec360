/*
 * Converts style values between text and JUCE colours, font sizes and justifications. Each value
 * kind has a reader and a writer, and every writer's output is accepted again by its reader.
 * Colour reading is lenient and never fails, while font sizes and alignments are refused with
 * nullopt when they are not written in the expected form.
 */
#include "Velmora/skin/StyleValues.h"

#include <cmath>
#include <cstdio>

namespace zan
{

namespace
{

/** The shortest general form with six significant digits ("%g"). */
juce::String generalForm (double value)
{
    // 64 bytes hold any "%g" output, which has at most six significant digits plus sign, point and
    // exponent.
    char text[64];
    std::snprintf (text, sizeof (text), "%g", value);
    return text;
}

} // namespace

juce::String trimStyleText (const juce::String& text)
{
    const char* blanks = " \n\r\t";
    return text.trimCharactersAtStart (blanks).trimCharactersAtEnd (blanks);
}

juce::Colour parseColour (const juce::String& text)
{
    // Only the text after the first "#" is read, so "a#fff" reads as "fff"; a text with no "#", or
    // with nothing after it, is read whole.
    auto digits = text.fromFirstOccurrenceOf ("#", false, false);

    if (digits.isEmpty())
        digits = text;

    // Six digits are RGB only, and the "FF" prefix makes them opaque; eight digits keep their own
    // alpha, and other lengths get nothing added.
    if (digits.length() == 6)
        digits = "FF" + digits;

    juce::uint32 argb = 0;

    // Non-hexadecimal characters are skipped, and each digit shifts the value by four bits, so
    // digits past the eighth push the earliest ones out of the 32 bits.
    for (auto c : digits)
        if (const auto digit = juce::CharacterFunctions::getHexDigitValue (c); digit >= 0)
            argb = (argb << 4) | static_cast<juce::uint32> (digit);

    return juce::Colour (argb);
}

juce::String colourText (juce::Colour colour)
{
    // The ARGB value is widened to int64 so that toHexString prints it unsigned.
    return "#" + juce::String::toHexString (static_cast<juce::int64> (colour.getARGB()));
}

std::optional<FontSize> parseFontSize (const juce::String& value)
{
    auto number = value;
    auto inPoints = true;

    // Only lower-case units are stripped; any other ending stays in the number and fails the
    // exactness test below.
    if (value.endsWith ("pt"))
        number = value.dropLastCharacters (2);
    else if (value.endsWith ("px"))
        number = value.dropLastCharacters (2), inPoints = false;

    const auto size = number.getDoubleValue();

    // The text must be the number exactly as it prints: this refuses padding, signs, zeros and
    // anything that is not a number at all ("x" would otherwise read as 0).
    if (! std::isfinite (size) || number != generalForm (size))
        return std::nullopt;

    // For "12.5px" the number is "12.5", which prints as "12.5", giving 12.5 pixels; "12.0" prints
    // as "12" and is refused.
    return FontSize { static_cast<float> (size), inPoints };
}

juce::String fontSizeText (FontSize size)
{
    return generalForm (size.size) + (size.inPoints ? "pt" : "px");
}

std::optional<juce::Justification> parseTextAlign (const juce::String& value)
{
    // The flags are fixed per word; "justify" maps to bottomLeft, which textAlignText writes back
    // as "center".
    static constexpr struct { const char* text; int flags; } aligns[] = {
        { "center", juce::Justification::centredTop },
        { "left", juce::Justification::topLeft },
        { "right", juce::Justification::topRight },
        { "justify", juce::Justification::bottomLeft },
    };

    // Lower-casing lets "Center" and "LEFT" match, but surrounding blanks are not removed, so "
    // left" is refused.
    const auto lower = value.toLowerCase();

    for (const auto& align : aligns)
        if (lower == align.text)
            return juce::Justification (align.flags);

    return std::nullopt;
}

juce::String textAlignText (juce::Justification justification)
{
    if (justification == juce::Justification::topLeft)
        return "left";

    if (justification == juce::Justification::topRight)
        return "right";

    return "center";
}

} // namespace zan
