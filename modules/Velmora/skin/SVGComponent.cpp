/*
 * Turns one SVG element of a skin into a component. parse first pulls every widget element out of
 * the tree through parseChildren and buildWidget. What remains becomes the background drawing,
 * placed behind the widgets. Then every new widget is shown and offered to each widget type's
 * attach function with the listener. createDrawable lets factories render a sub-element on a copy
 * of the shared template, so svgTemplate must stay valid while factories run.
 */
#include "Velmora/skin/SVGComponent.h"

#include "Velmora/widgets/ListenerComponent.h"
#include "Velmora/skin/WidgetFactories.h"

#include <cmath>

namespace zan
{

namespace
{

/** Drawings beyond this many document units from the origin count as unusable. */
constexpr float maxDrawingExtent = 100000.0f;

bool isUsableDrawing (juce::Rectangle<float> bounds)
{
    // The example limit of 100000 also excludes NaN and infinity, which a degenerate path can
    // produce.
    const auto within = [] (float v) { return std::isfinite (v) && std::abs (v) <= maxDrawingExtent; };

    return ! bounds.isEmpty() && within (bounds.getX()) && within (bounds.getY())
           && within (bounds.getRight()) && within (bounds.getBottom());
}

// Takes ownership only when the drawable is a composite; any other kind is deleted with the
// incoming pointer.
std::unique_ptr<juce::DrawableComposite> toComposite (std::unique_ptr<juce::Drawable> drawable)
{
    if (auto* composite = dynamic_cast<juce::DrawableComposite*> (drawable.get()))
    {
        drawable.release();
        return std::unique_ptr<juce::DrawableComposite> (composite);
    }

    return nullptr;
}

void logUnusableDrawing (const juce::String& name)
{
    juce::Logger::writeToLog ("Skin: \"" + name + "\" has no usable drawing");
}

} // namespace

SVGComponent::SVGComponent (juce::AudioProcessor& processorIn, const juce::String& name, ListenerComponent* listenerIn)
    : juce::Component (name), processor (processorIn), listener (listenerIn)
{
}

SVGComponent::~SVGComponent()
{
    // Popping from the back fixes the deletion order to newest first, which vector destruction
    // itself does not specify.
    while (! widgets.empty())
        widgets.pop_back();

    background.reset();
}

void SVGComponent::parse (juce::XmlElement& root, const juce::XmlElement* templateIn)
{
    svgTemplate = templateIn;
    // Remembered so that a repeated parse shows and attaches only the widgets it appends, not
    // those from earlier parses.
    const auto firstNew = widgets.size();
    // Must run before the SVG is rendered, so widget elements are already removed and do not
    // appear in the background.
    parseChildren (root);

    auto drawable = toComposite (juce::Drawable::createFromSVG (root));

    if (drawable != nullptr && ! isUsableDrawing (drawable->getDrawableBounds()))
    {
        logUnusableDrawing (getName());
        drawable.reset();
    }

    setBackground (std::move (drawable));

    for (auto i = firstNew; i < widgets.size(); ++i)
        if (auto* widget = widgets[i].get())
            addAndMakeVisible (widget);

    // Every widget type's attach is offered every new widget; the attach functions decide by the
    // widget's kind.
    if (listener != nullptr)
        for (auto i = firstNew; i < widgets.size(); ++i)
            if (auto* widget = widgets[i].get())
                for (const auto& kind : widgetTypes())
                    if (kind.attach != nullptr)
                        kind.attach (*widget, *listener);
}

void SVGComponent::setBackground (std::unique_ptr<juce::DrawableComposite> drawable)
{
    background = std::move (drawable);

    // JUCE has placed the drawing at the integer rectangle enclosing it, which keeps it at its
    // document place; it stays below every widget.
    if (background != nullptr)
        addAndMakeVisible (background.get(), 0);
}

void SVGComponent::parseChildren (juce::XmlElement& element)
{
    for (auto* child = element.getFirstChildElement(); child != nullptr;)
    {
        // Taken before a possible removal, because removeChildElement with true deletes child.
        auto* next = child->getNextElement();

        if (child->hasAttribute ("id"))
        {
            const auto decoded = decodeId (child->getStringAttribute ("id"));

            // An element with an id that is not a widget id is searched for nested widgets;
            // elements without an id are not descended into.
            if (const auto id = parseWidgetId (decoded))
            {
                buildWidget (*child, *id, decoded);
                element.removeChildElement (child, true);
            }
            else
            {
                parseChildren (*child);
            }
        }

        child = next;
    }
}

void SVGComponent::buildWidget (juce::XmlElement& element, const WidgetId& id, const juce::String& decodedId)
{
    const auto* kind = findWidgetType (id.type);

    if (kind == nullptr)
    {
        juce::Logger::writeToLog ("Skin: unknown widget type \"" + id.type + "\" for \"" + id.name + "\"");
        return;
    }

    // The factory's result is stored even when null, keeping one entry per widget element.
    widgets.push_back (kind->create (*this, element, id.name, decodedId));
}

std::unique_ptr<juce::DrawableComposite> SVGComponent::createDrawable (const juce::XmlElement& element, const juce::String& widgetName) const
{
    if (svgTemplate == nullptr)
        return nullptr;

    // Copying the template supplies the document's defs, styles and root attributes to the lone
    // element; both copies die with this scope.
    juce::XmlElement document (*svgTemplate);
    document.addChildElement (new juce::XmlElement (element));
    auto drawable = toComposite (juce::Drawable::createFromSVG (document));

    if (drawable == nullptr || ! isUsableDrawing (drawable->getDrawableBounds()))
    {
        logUnusableDrawing (widgetName);
        return nullptr;
    }

    return drawable;
}

void SVGComponent::mouseDown (const juce::MouseEvent& event)
{
    if (listener != nullptr)
        listener->mouseDown (event);
}

void SVGComponent::forgetTemplate() noexcept
{
    // Nested layers are SVGComponents held among the widgets, so the recursion reaches every
    // depth.
    svgTemplate = nullptr;

    for (const auto& widget : widgets)
        if (auto* layer = dynamic_cast<SVGComponent*> (widget.get()))
            layer->forgetTemplate();
}

} // namespace zan
