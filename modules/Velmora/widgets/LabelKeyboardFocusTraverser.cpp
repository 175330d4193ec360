/*
 * Makes an open SVGTextEditor stand for its parent component during keyboard traversal, so the
 * base traverser steps from the label's place. Any other component goes to the base traverser
 * unchanged.
 */
#include "Velmora/widgets/LabelKeyboardFocusTraverser.h"

#include "Velmora/widgets/SVGTextEditor.h"

namespace zan
{

namespace
{
    juce::Component* labelOf (juce::Component* current)
    {
        if (dynamic_cast<SVGTextEditor*> (current) != nullptr)
            return current->getParentComponent();

        return current;
    }
} // namespace

juce::Component* LabelKeyboardFocusTraverser::getNextComponent (juce::Component* current)
{
    return juce::KeyboardFocusTraverser::getNextComponent (labelOf (current));
}

juce::Component* LabelKeyboardFocusTraverser::getPreviousComponent (juce::Component* current)
{
    return juce::KeyboardFocusTraverser::getPreviousComponent (labelOf (current));
}

} // namespace zan
