/*
 * Loads each embedded font from memory once, when the registry is built, and answers lookups by
 * family and style. makeUiFont asks the shared registry for Open Sans Regular and falls back to a
 * plain default font of the same height.
 */
#include "TypefaceRegistry.h"

#include "FontData.h"

namespace tessaroon
{

namespace
{
struct EmbeddedFace
{
    const char* family;
    const char* style;
    const char* data;
    int size;
};

const EmbeddedFace embeddedFaces[] {
    { "Open Sans", "Regular", FontData::OpenSansRegular_ttf, FontData::OpenSansRegular_ttfSize },
    { "DSEG14 Classic", "Bold", FontData::DSEG14ClassicBold_ttf, FontData::DSEG14ClassicBold_ttfSize },
};
} // namespace

TypefaceRegistry::TypefaceRegistry()
{
    // A face whose bytes JUCE cannot turn into a typeface is left out, so find returns nullptr for
    // it.
    for (const auto& face : embeddedFaces)
        if (auto typeface = juce::Typeface::createSystemTypefaceFor (face.data, (size_t) face.size))
            faces.push_back ({ face.family, face.style, typeface });
}

juce::Typeface::Ptr TypefaceRegistry::find (const juce::String& family, const juce::String& style) const
{
    // Both arguments are trimmed first, so " open sans " matches "Open Sans".
    for (const auto& face : faces)
        if (face.family.equalsIgnoreCase (family.trim()) && face.style.equalsIgnoreCase (style.trim()))
            return face.typeface;

    return nullptr;
}

juce::Font makeUiFont (float height)
{
    if (auto typeface = juce::SharedResourcePointer<TypefaceRegistry>()->find ("Open Sans", "Regular"))
        return juce::Font (typeface).withHeight (height);

    return juce::Font (height, juce::Font::plain);
}

} // namespace tessaroon
