#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

/** Reading and writing the values of style declarations: colours, font sizes, text alignment.
    Pure functions; any thread. */
namespace zan
{

/** Removes space, newline, carriage return and tab from both ends (and nothing else). */
juce::String trimStyleText (const juce::String& text);

/** "#325981" and "325981" give ff325981, "#80325981" keeps its alpha, "#fff" gives 00000fff:
    the text after the first "#" (the whole text when nothing follows one), "ff" put in front of
    exactly six characters, then every hexadecimal digit read, the last eight counting. */
juce::Colour parseColour (const juce::String& text);

/** "#" and the ARGB value in lower-case hexadecimal without leading zeros ("#ff325981", "#0"). */
juce::String colourText (juce::Colour colour);

/** A font size as written in a style: a number ending in "pt" (points), "px" (pixels) or bare
    (points). */
struct FontSize
{
    float size = 12.0f;
    bool inPoints = true;
};

/** The size, or nullopt when the number is not written exactly as it prints in the shortest
    general form ("12.0", "012", "+12", "12 pt", "14PT" and non-finite values are refused). */
std::optional<FontSize> parseFontSize (const juce::String& value);

/** The size in the shortest general form followed by "pt" or "px" ("12.5pt"). */
juce::String fontSizeText (FontSize size);

/** "center" 12, "left" 9, "right" 10, "justify" 17, compared lower-cased; nullopt for others. */
std::optional<juce::Justification> parseTextAlign (const juce::String& value);

/** "left" for flags 9, "right" for 10, "center" for every other justification. */
juce::String textAlignText (juce::Justification justification);

} // namespace zan
