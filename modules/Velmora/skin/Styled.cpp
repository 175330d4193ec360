/*
 * Builds the setter and getter pairs that bind style keys to widget members, and applies CSS-like
 * declaration text through a widget's style map. The helpers capture members by reference, so each
 * member must outlive the map entries made for it. Styled holds only a reference to the map, and
 * applyStyle reaches only keys already registered in it.
 */
#include "Velmora/skin/Styled.h"

namespace zan
{

StyleAccess colourStyle (juce::Colour& colour)
{
    // Text that is no colour still sets one, because parseColour reads whatever hexadecimal digits
    // it finds; text with none gives colour 0.
    return { [&colour] (const juce::var& value) { colour = parseColour (value.toString()); },
             [&colour] { return juce::var (colourText (colour)); } };
}

StyleAccess justificationStyle (juce::Justification& justification)
{
    return { [&justification] (const juce::var& value)
             {
                 // Alignment text that is not recognised leaves the member unchanged.
                 if (const auto parsed = parseTextAlign (value.toString()))
                     justification = *parsed;
             },
             [&justification] { return juce::var (textAlignText (justification)); } };
}

void addFontStyles (StyleMap& style, FontStyle& fontStyle, std::function<void()> afterChange)
{
    // The lambda copies afterChange, so the setters keep it after this function returns; it runs
    // only when it is non-empty.
    const auto resolved = [&fontStyle, afterChange]
    {
        resolveFont (fontStyle);

        if (afterChange)
            afterChange();
    };

    style[styleKeyText (StyleKey::fontFamily)] = {
        [&fontStyle, resolved] (const juce::var& value) { fontStyle.family = value.toString(); resolved(); },
        [&fontStyle] { return juce::var (fontStyle.family); } };

    style[styleKeyText (StyleKey::fontStyle)] = {
        [&fontStyle, resolved] (const juce::var& value) { fontStyle.style = value.toString(); resolved(); },
        [&fontStyle] { return juce::var (fontStyle.style); } };

    style[styleKeyText (StyleKey::fontSize)] = {
        [&fontStyle, afterChange] (const juce::var& value)
        {
            // Font size bypasses resolved, and afterChange runs only when setFontSize accepts the
            // text.
            if (setFontSize (fontStyle, value.toString()) && afterChange)
                afterChange();
        },
        [&fontStyle] { return juce::var (fontSizeText ({ fontStyle.size, fontStyle.sizeInPoints })); } };
}

Styled::Styled (const juce::String& name, StyleMap& style) : styledName (name), styleMap (style) {}

bool Styled::applyStyle (const juce::String& styleText, bool notify)
{
    auto malformed = false;

    // This split has no quote characters, so a ";" inside a quoted value still ends the
    // declaration; empty pieces from ";;" or a trailing ";" are skipped below.
    for (const auto& piece : juce::StringArray::fromTokens (styleText, ";", ""))
    {
        const auto declaration = trimStyleText (piece);

        if (declaration.isEmpty())
            continue;

        // Quotes are honoured here, so "font-family:'A:B'" gives two parts. "a:b:c" and "a" give
        // other counts and are malformed, while "a:" gives an empty value.
        const auto parts = juce::StringArray::fromTokens (declaration, ":", "\"'");

        if (parts.size() != 2)
        {
            malformed = true;
            continue;
        }

        // Keys are trimmed but compared case-sensitively, and an unregistered key is skipped
        // without counting as malformed.
        if (const auto entry = styleMap.find (trimStyleText (parts[0])); entry != styleMap.end())
            entry->second.set (juce::var (trimStyleText (parts[1])));
    }

    // Notification follows even after malformed declarations, and the declarations that did parse
    // stay applied.
    if (notify)
        styleChanged (styleText);

    return malformed;
}

juce::String Styled::getStyleValue (const juce::String& key) const
{
    const auto entry = styleMap.find (key);
    // The key is looked up as given, without trimming.
    return entry != styleMap.end() ? entry->second.get().toString() : juce::String();
}

void Styled::styleChanged (const juce::String&) {}

} // namespace zan
