/*
 * Resolves a font style's comma-separated family list into a juce::Font. resolveFont tries each
 * name through tryFamily: embedded faces first, then the installed families. It then applies the
 * size in points or pixels. setFontSize parses a size value and re-resolves only when the value is
 * readable. Both lists live in shared resources held by the FontStyle itself.
 */
#include "Velmora/skin/FontStyle.h"

namespace zan
{

namespace
{

/** The faces compiled into the program, each in its one style. */
constexpr struct { const char* family; const char* style; } embeddedFaceNames[] = {
    { "Open Sans", "Regular" },
    { "DSEG14 Classic", "Bold" },
};

// Returns the list's own spelling of name (indexOf with ignoreCase true), so "open sans" yields
// the installed "Open Sans"; empty when absent.
juce::String findIgnoringCase (const juce::StringArray& names, const juce::String& name)
{
    const auto index = names.indexOf (name, true);
    return index >= 0 ? names[index] : juce::String();
}

/** Tries one name of the family list; true when it decided the typeface. */
bool tryFamily (FontStyle& fontStyle, const juce::String& name)
{
    // An embedded face is checked first, so it wins over an installed family of the same name.
    for (const auto& face : embeddedFaceNames)
    {
        if (! name.equalsIgnoreCase (face.family))
            continue;

        // A matching embedded family with another style stops this name outright rather than
        // falling through to installed families.
        if (! fontStyle.style.equalsIgnoreCase (face.style))
            return false;

        const auto typeface = fontStyle.embeddedFaces->find (face.family, face.style);

        if (typeface == nullptr)
            return false;

        fontStyle.style = face.style;
        fontStyle.font = juce::Font (typeface);
        return true;
    }

    const auto family = findIgnoringCase (fontStyle.installedFamilies->names, name);

    if (family.isEmpty())
        return false;

    fontStyle.font.setTypefaceName (family);

    // The style is taken only when one was asked for and the family lists it; otherwise the family
    // is set with whatever style the font already had.
    if (const auto style = findIgnoringCase (juce::Font::findAllTypefaceStyles (family), fontStyle.style);
        fontStyle.style.isNotEmpty() && style.isNotEmpty())
    {
        fontStyle.style = style;
        fontStyle.font.setTypefaceStyle (style);
    }

    return true;
}

} // namespace

void resolveFont (FontStyle& fontStyle)
{
    // Quote characters are kept inside tokens, so a comma inside quotes does not split a name.
    const auto names = juce::StringArray::fromTokens (fontStyle.family, ",", "\"'");

    for (const auto& name : names)
        if (tryFamily (fontStyle, trimStyleText (name)))
            break;

    // Applied even when no name matched, so the size still takes effect on the previous typeface.
    fontStyle.font = fontStyle.sizeInPoints ? fontStyle.font.withPointHeight (fontStyle.size)
                                            : fontStyle.font.withHeight (fontStyle.size);
}

bool setFontSize (FontStyle& fontStyle, const juce::String& value)
{
    const auto size = parseFontSize (value);

    if (! size)
        return false;

    fontStyle.size = size->size;
    fontStyle.sizeInPoints = size->inPoints;
    resolveFont (fontStyle);
    return true;
}

} // namespace zan
