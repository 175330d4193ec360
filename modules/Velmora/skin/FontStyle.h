#pragma once

#include "Velmora/skin/StyleValues.h"

#include "TypefaceRegistry.h"

namespace zan
{

/** The installed font families, read once while any font style exists (families installed
    later are not seen). Shared through juce::SharedResourcePointer. [message] */
struct InstalledFontFamilies
{
    juce::StringArray names = juce::Font::findAllTypefaceNames();
};

/** The font of a label or text editor as its style text set it. [message] */
struct FontStyle
{
    juce::Font font;     ///< the resolved font
    juce::String family; ///< the font-family value as set: names separated by ","
    juce::String style;  ///< the font-style value, rewritten to the matched style's spelling
    float size = 12.0f;
    bool sizeInPoints = true;

    /** Kept alive with the style, so the font lists are built once rather than per resolution. */
    juce::SharedResourcePointer<tessaroon::TypefaceRegistry> embeddedFaces;
    juce::SharedResourcePointer<InstalledFontFamilies> installedFamilies;
};

/** Picks the font for the family list and style: the first name that is one of the embedded
    faces with its own style (compared ignoring case), or else an installed family (with the style
    when the family offers it); names in quotes never match. An embedded face is never chosen
    without its style. When no name matches the typeface stays as it was. Then the height is set
    from the size, in points or pixels, within the framework's limits. [message] */
void resolveFont (FontStyle& fontStyle);

/** Sets size and unit from a "font-size" value and resolves; an unreadable value changes
    nothing. Returns whether the value was taken. [message] */
bool setFontSize (FontStyle& fontStyle, const juce::String& value);

} // namespace zan
