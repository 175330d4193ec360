/*
 * Holds the table of widget kinds a skin id may name, together with the factories for containers
 * and layers. A kind is found by its exact lower-case type text. Its create function builds the
 * widget from its element, and its attach function, where present, either registers the listener
 * or hides a layer. The container and layer factories both depend on the owner's template and
 * return null without one.
 */
#include "Velmora/skin/WidgetFactories.h"

#include "Velmora/skin/ControlFactories.h"
#include "Velmora/widgets/ListenerComponent.h"
#include "Velmora/skin/SVGComponent.h"
#include "Velmora/widgets/SVGContainer.h"
#include "Velmora/widgets/SVGLabel.h"

namespace zan
{

namespace
{

void addLabelListener (juce::Component& widget, ListenerComponent& listener)
{
    // Only SVGLabel widgets take the listener; any other component is left untouched.
    if (auto* label = dynamic_cast<SVGLabel*> (&widget))
        label->addListener (&listener);
}

/** Layers start hidden; their widgets got the listener when the layer was parsed. */
void hideLayer (juce::Component& widget, ListenerComponent&)
{
    // The listener is not used; the only effect is to hide an SVGComponent.
    if (auto* layer = dynamic_cast<SVGComponent*> (&widget))
        layer->setVisible (false);
}

// The dial, toggle and container rows have no attach step; every type text is lower-case because
// the lookup compares texts exactly.
constexpr WidgetType types[] = {
    { "label", createLabel, addLabelListener },
    { "dial", createDial, nullptr },
    { "slider", createSlider, attachSlider },
    { "combobox", createComboBox, attachComboBox },
    { "toggle", createToggle, nullptr },
    { "button", createButton, attachButton },
    { "container", createContainer, nullptr },
    { "layer", createLayer, hideLayer },
};

} // namespace

std::span<const WidgetType> widgetTypes()
{
    return types;
}

const WidgetType* findWidgetType (const juce::String& type)
{
    // The search is linear and case-sensitive, so "Dial" finds nothing; type text must be
    // lower-cased first, as parseWidgetId does.
    for (const auto& kind : types)
        if (type == kind.type)
            return &kind;

    return nullptr;
}

void applySkinStyle (Styled& widget, const juce::String& name, const juce::String& styleText)
{
    // A true result means some declaration was malformed, but the ones that parsed are already
    // applied and styleChanged has already run.
    if (widget.applyStyle (styleText, true))
        juce::Logger::writeToLog ("Skin: malformed style for \"" + name + "\": " + styleText);
}

std::unique_ptr<juce::Component> createContainer (SVGComponent& owner, juce::XmlElement& element,
                                                  const juce::String& name, const juce::String& decodedId)
{
    if (! owner.hasTemplate())
        return nullptr;

    auto container = std::make_unique<SVGContainer> (name);

    // The drawable serves only to measure the element; without one, the container keeps the bounds
    // SVGContainer starts with.
    if (const auto drawing = owner.createDrawable (element, name))
        container->setBounds (drawing->getDrawableBounds().toNearestInt());

    // Everything after "container;" in the decoded id is style text, so
    // "Box;container;opacity:0.5" gives "opacity:0.5".
    applySkinStyle (*container, name, styleTextAfter (decodedId, "container;"));
    return container;
}

std::unique_ptr<juce::Component> createLayer (SVGComponent& owner, juce::XmlElement& element,
                                              const juce::String& name, const juce::String&)
{
    const auto* svgTemplate = owner.getTemplate();

    if (svgTemplate == nullptr)
        return nullptr;

    auto layer = std::make_unique<SVGComponent> (owner.getProcessor(), name, owner.getListener());
    // The template is copied, so the shared template stays untouched while copies of the element's
    // children are appended to this root; the element itself is only read.
    juce::XmlElement root (*svgTemplate);

    for (const auto* child : element.getChildIterator())
        root.addChildElement (new juce::XmlElement (*child));

    layer->parse (root, svgTemplate);

    if (const auto* background = layer->getBackground())
    {
        const auto drawn = background->getDrawableBounds();
        // The bounds run from 0,0 to the background's far corner: a background drawn from 40,40 to
        // 200,120 gives 0,0,200,120, so document coordinates land unchanged on the layer.
        layer->setBounds (0, 0, juce::roundToInt (drawn.getRight()), juce::roundToInt (drawn.getBottom()));
    }

    return layer;
}

} // namespace zan
