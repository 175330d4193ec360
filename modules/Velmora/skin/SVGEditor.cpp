/*
 * Acts as the skin's root. It loads the document text or the file beside the executable, builds
 * and owns the template, and parses the tree as its own SVGComponent while listening to it. On
 * resize it stretches the background and every widget by one non-uniform scale.
 */
#include "Velmora/skin/SVGEditor.h"

#include "Velmora/skin/SkinDocument.h"

#include <cmath>

namespace zan
{

// Passes itself as the listener, so every widget reports to the derived editor.
SVGEditor::SVGEditor (juce::AudioProcessor& processor) : SVGComponent (processor, "Root", this) {}

SVGEditor::~SVGEditor()
{
    // Layers drop their template pointers before the template they point into is deleted.
    forgetTemplate();
    ownedTemplate.reset();
}

void SVGEditor::loadSVG (const juce::String& svgText)
{
    const auto skinFile = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                              .getSiblingFile (getProcessor().getName() + ".svg");
    auto root = svgText.isNotEmpty() ? parseSkinText (svgText) : parseSkinFile (skinFile);

    // A refused skin returns here, leaving any earlier tree and template untouched.
    if (root == nullptr)
        return;

    // Layers of an earlier load point at the template about to be replaced.
    forgetTemplate();
    ownedTemplate = makeSkinTemplate (*root);
    parse (*root, ownedTemplate.get());
}

void SVGEditor::resized()
{
    const auto* background = getBackground();

    // Example: a drawing 400×200 in a 800×300 editor gives sx 2 and sy 1.5.
    if (background == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto drawn = background->getDrawableBounds();
    const auto sx = static_cast<float> (getWidth()) / drawn.getWidth();
    const auto sy = static_cast<float> (getHeight()) / drawn.getHeight();

    // A drawing of zero width divides to infinity, so it is rejected here.
    if (! std::isfinite (sx) || ! std::isfinite (sy) || sx <= 0.0f || sy <= 0.0f)
        return;

    const auto scale = juce::AffineTransform::scale (sx, sy);
    getBackground()->setTransform (scale);

    for (const auto& widget : getWidgets())
    {
        if (widget != nullptr)
        {
            // Widgets keep document coordinates, so the same transform as the background lines
            // them up with it.
            widget->setTransform (scale);
            widget->resized();
        }
    }
}

} // namespace zan
