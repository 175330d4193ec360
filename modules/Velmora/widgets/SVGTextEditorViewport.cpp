/*
 * Links the editor's scrolled parts back to it. The viewport asks the editor to size its text
 * holder when the visible area changes, and the text holder passes its painting, its timer ticks
 * and changes to the watched text value on to the editor's private methods.
 */
#include "Velmora/widgets/SVGTextEditorViewport.h"

namespace zan
{

void SVGTextEditorViewport::visibleAreaChanged (const juce::Rectangle<int>&)
{
    // Word wrap is off: the wrap width is unlimited, so this sizes the text once.
    constexpr auto wrapWidth = std::numeric_limits<float>::max();

    // The first call stores the maximum width, so every later call returns at once. The reentrant
    // flag ignores calls made while the owner is still sizing the text.
    if (reentrant || lastWordWrapWidth >= wrapWidth)
        return;

    lastWordWrapWidth = wrapWidth;
    const juce::ScopedValueSetter<bool> guard (reentrant, true);
    owner.updateTextHolderSize();
}

SVGTextEditor::TextHolderComponent::TextHolderComponent (SVGTextEditor& ownerToUse, juce::Value& textValueToWatch)
    : owner (ownerToUse), textValue (textValueToWatch)
{
    setWantsKeyboardFocus (false);
    setInterceptsMouseClicks (false, true);
    setMouseCursor (juce::MouseCursor::ParentCursor);
    textValue.addListener (this);
}

SVGTextEditor::TextHolderComponent::~TextHolderComponent()
{
    textValue.removeListener (this);
}

void SVGTextEditor::TextHolderComponent::paint (juce::Graphics& g)
{
    owner.paintText (g);
}

void SVGTextEditor::TextHolderComponent::timerCallback()
{
    owner.timerTick();
}

void SVGTextEditor::TextHolderComponent::valueChanged (juce::Value&)
{
    owner.textWasChangedByValue();
}

} // namespace zan
