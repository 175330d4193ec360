#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tessaroon
{

/**
    The typefaces the user interface embeds: Open Sans Regular (the UI sans) and DSEG14 Classic
    Bold (the LCD-style face), each under its own family and style name.

    Faces loaded from memory are never found by family name on Linux (JUCE scans font folders
    only), so widgets ask this registry for the face and make their fonts from the Typeface::Ptr
    it returns, without a typeface name or style (setting either would drop the face).

    [message] Made lazily on first use and shared: use it through
    juce::SharedResourcePointer<TypefaceRegistry>, never from a static initialiser.
*/
class TypefaceRegistry
{
public:
    TypefaceRegistry();

    /** [message] The embedded face of that family and style (both compared ignoring case), or
        nullptr when the product embeds no such face. */
    juce::Typeface::Ptr find (const juce::String& family, const juce::String& style) const;

private:
    struct Face
    {
        juce::String family, style;
        juce::Typeface::Ptr typeface;
    };

    std::vector<Face> faces;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TypefaceRegistry)
};

/** [message] The user interface's plain font: the embedded Open Sans at that height, or JUCE's
    default sans where the face is missing. */
juce::Font makeUiFont (float height);

} // namespace tessaroon
