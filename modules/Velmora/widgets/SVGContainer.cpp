/*
 * On every layout, copies the container's transform and bounds onto each non-null attached
 * component; the destructor only empties the list and deletes none.
 */
#include "Velmora/widgets/SVGContainer.h"

namespace zan
{

SVGContainer::SVGContainer (const juce::String& name) : juce::Component (name), Styled (name, style) {}

SVGContainer::~SVGContainer()
{
    attachedComponents.clear();
}

void SVGContainer::resized()
{
    for (auto* component : attachedComponents)
    {
        if (component != nullptr)
        {
            component->setTransform (getTransform());
            component->setBounds (getBounds());
        }
    }
}

} // namespace zan
