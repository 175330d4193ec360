/*
 * Builds drawables from SVG text the way skin pieces are made: the elements sit in a 400 × 300
 * document, so their coordinates stay document coordinates.
 */
#include "SkinPieces.h"

namespace zan::test
{

std::unique_ptr<juce::Drawable> drawableOf (const juce::String& elements)
{
    const auto xml = juce::parseXML ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"300\"><g>"
                                     + elements + "</g></svg>");
    jassert (xml != nullptr);
    return juce::Drawable::createFromSVG (*xml);
}

std::unique_ptr<juce::Drawable> rectangle (juce::Rectangle<int> r, juce::Colour colour)
{
    // toDisplayString (false) gives six hex digits without alpha, so the default grey becomes
    // fill="#808080" and any alpha in the colour is lost.
    return drawableOf ("<rect x=\"" + juce::String (r.getX()) + "\" y=\"" + juce::String (r.getY()) + "\" width=\""
                       + juce::String (r.getWidth()) + "\" height=\"" + juce::String (r.getHeight()) + "\" fill=\"#"
                       + colour.toDisplayString (false) + "\"/>");
}

} // namespace zan::test
