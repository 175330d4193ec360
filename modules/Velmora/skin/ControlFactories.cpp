/*
 * Builds skin widgets (buttons, toggles, sliders, dials and combo boxes) from SVG XML elements,
 * picking out each part by the prefix of a child's id. Every factory returns null when the owner
 * has no template. Parts are taken out of, or removed from, the element before what is left
 * becomes the background drawable, so no part is drawn twice. Button states are numbered 0 off, 1
 * over, 2 on and 3 disabled; a toggle's on group uses 4 to 7. The attach functions add the
 * listener only when the widget is of the matching type.
 */
#include "Velmora/skin/ControlFactories.h"

#include "Velmora/widgets/ListenerComponent.h"
#include "Velmora/widgets/SVGComboBox.h"
#include "Velmora/skin/SVGComponent.h"
#include "Velmora/widgets/SVGSlider.h"
#include "Velmora/skin/SkinIds.h"

namespace zan
{

namespace
{

enum class Case { sensitive, insensitive };

// Insensitive matching lowercases the id, so the prefix must be lowercase. "Label1" matches
// "label" insensitively but not sensitively.
bool idStartsWith (const juce::XmlElement& element, const char* prefix, Case matching = Case::insensitive)
{
    const auto id = element.getStringAttribute ("id");
    return (matching == Case::sensitive ? id : id.toLowerCase()).startsWith (prefix);
}

/** The first child whose id starts with prefix, taken out of element; null when none. */
std::unique_ptr<juce::XmlElement> takeFirst (juce::XmlElement& element, const char* prefix)
{
    // Only the first match is taken. Returning at once keeps the iterator from being used after
    // the removal, and the caller owns the child.
    for (auto* child : element.getChildIterator())
    {
        if (idStartsWith (*child, prefix))
        {
            element.removeChildElement (child, false);
            return std::unique_ptr<juce::XmlElement> (child);
        }
    }

    return nullptr;
}

/** Removes every child whose id starts with prefix. */
void removeAll (juce::XmlElement& element, const char* prefix)
{
    for (auto* child = element.getFirstChildElement(); child != nullptr;)
    {
        // The next sibling is read first, because removing with deletion frees the child.
        auto* next = child->getNextElement();

        if (idStartsWith (*child, prefix))
            element.removeChildElement (child, true);

        child = next;
    }
}

template <class Widget>
std::unique_ptr<Widget> makeWidget (std::unique_ptr<juce::Component> component)
{
    // A null component gives null.
    return std::unique_ptr<Widget> (dynamic_cast<Widget*> (component.release()));
}

std::unique_ptr<juce::Drawable> makeDrawable (SVGComponent& owner, const std::unique_ptr<juce::XmlElement>& element,
                                              const juce::String& name)
{
    return element != nullptr ? owner.createDrawable (*element, name) : nullptr;
}

/** What is left of a widget element once its parts are out: nothing when no element is left. */
std::unique_ptr<juce::Drawable> makeBackground (SVGComponent& owner, const juce::XmlElement& element, const juce::String& name)
{
    return element.getNumChildElements() > 0 ? owner.createDrawable (element, name) : nullptr;
}

/** A label part, built by the label factory under name. */
std::unique_ptr<SVGLabel> makeLabel (SVGComponent& owner, juce::XmlElement& element, const juce::String& name)
{
    return makeWidget<SVGLabel> (createLabel (owner, element, name, decodeId (element.getStringAttribute ("id"))));
}

/** One state of a button: its first child whose id starts with "label" becomes the state's
    label, the rest of the element the state's image. */
void addStateImage (SVGComponent& owner, int state, juce::XmlElement& element, SVGButton& button)
{
    // Only the first label child is used. The loop breaks right after removing it, and the label
    // is out of the element before the image is built from what remains.
    for (auto* child : element.getChildIterator())
    {
        if (idStartsWith (*child, "label", Case::sensitive))
        {
            button.setStateLabel (state, makeLabel (owner, *child, button.getName() + "Label"));
            element.removeChildElement (child, true);
            break;
        }
    }

    button.setStateImage (state, owner.createDrawable (element, button.getName()));
}

/** The button takes the place of its normal image and moves its parts inside itself. */
std::unique_ptr<juce::Component> finishButton (std::unique_ptr<SVGButton> button)
{
    // Without a state 0 image the bounds stay as they are. Otherwise the button covers the normal
    // image's rounded bounds, and its parts are shifted to be relative to that corner.
    if (auto* normal = button->getStateImage (0))
    {
        const auto area = normal->getDrawableBounds().toNearestInt();
        button->setBounds (area);
        button->makeStatePartsRelative (area.getPosition());
    }

    button->buttonStateChanged();
    return button;
}

struct StatePrefix
{
    const char* prefix;
    int state;
};

/** The looks inside a toggle's "on" or "off" group, whose normal look is state normalState. */
void addToggleGroup (SVGComponent& owner, juce::XmlElement& group, int normalState, SVGButton& toggle)
{
    // For the off group (normalState 0): on → 2, over → 1, off → 0, disabled → 3. For the on group
    // (4): on → 6, over → 5, off → 4, disabled → 7.
    const StatePrefix looks[] = { { "on", normalState + 2 }, { "over", normalState + 1 },
                                  { "off", normalState }, { "disabled", normalState + 3 } };

    for (auto* child : group.getChildIterator())
    {
        for (const auto& look : looks)
        {
            if (idStartsWith (*child, look.prefix))
            {
                addStateImage (owner, look.state, *child, toggle);
                break;
            }
        }
    }

    // A group with no "off" child becomes the normal look as a whole; this includes any state
    // children it still holds, since only labels are removed from them.
    if (toggle.getStateImage (normalState) == nullptr)
        addStateImage (owner, normalState, group, toggle);
}

std::unique_ptr<juce::Component> createSliderOfStyle (SVGComponent& owner, juce::XmlElement& element,
                                                      const juce::String& name, int style)
{
    if (! owner.hasTemplate())
        return nullptr;

    auto slider = std::make_unique<SVGSlider> (name);
    slider->setSliderStyle (style);

    // Only the first child with each prefix is taken. Later ones stay in the element and end up in
    // the background, and a missing part is passed on as null.
    const auto label = takeFirst (element, "label");
    const auto up = takeFirst (element, "up");
    const auto down = takeFirst (element, "down");
    const auto thumb = takeFirst (element, "thumb");
    const auto fill = takeFirst (element, "fill");
    const auto track = takeFirst (element, "track");

    // The up and down parts become full buttons, with their own state looks, named name + "Inc"
    // and name + "Dec".
    const auto buttonOf = [&] (const std::unique_ptr<juce::XmlElement>& part, const juce::String& partName)
    {
        return part != nullptr ? makeWidget<SVGButton> (createButton (owner, *part, partName, {})) : nullptr;
    };

    slider->setDrawables (makeBackground (owner, element, name), makeDrawable (owner, track, name),
                          makeDrawable (owner, fill, name), makeDrawable (owner, thumb, name),
                          label != nullptr ? makeLabel (owner, *label, name + "Label") : nullptr,
                          buttonOf (up, name + "Inc"), buttonOf (down, name + "Dec"));
    return slider;
}

} // namespace

std::unique_ptr<juce::Component> createButton (SVGComponent& owner, juce::XmlElement& element,
                                               const juce::String& name, const juce::String&)
{
    if (! owner.hasTemplate())
        return nullptr;

    auto button = std::make_unique<SVGButton> (name);
    const StatePrefix looks[] = { { "off", 0 }, { "over", 1 }, { "disabled", 3 } };

    for (auto* child : element.getChildIterator())
    {
        // Here "on" is matched case-sensitively, unlike the other looks, so an "On…" child is not
        // read as state 2.
        if (idStartsWith (*child, "on", Case::sensitive))
        {
            addStateImage (owner, 2, *child, *button);
            continue;
        }

        for (const auto& look : looks)
        {
            if (idStartsWith (*child, look.prefix))
            {
                addStateImage (owner, look.state, *child, *button);
                break;
            }
        }
    }

    // With no off child, the whole element becomes state 0, together with any state children it
    // still holds.
    if (button->getStateImage (0) == nullptr)
        addStateImage (owner, 0, element, *button);

    return finishButton (std::move (button));
}

std::unique_ptr<juce::Component> createToggle (SVGComponent& owner, juce::XmlElement& element,
                                               const juce::String& name, const juce::String&)
{
    if (! owner.hasTemplate())
        return nullptr;

    auto toggle = std::make_unique<SVGButton> (name);
    // Clicking flips the toggle between its off looks (0 to 3) and its on looks (4 to 7).
    toggle->setClickingTogglesState (true);

    for (auto* child : element.getChildIterator())
    {
        // A bare "over" or "disabled" child sets state 1 or 3 directly. There is no whole-element
        // fallback, so a toggle with no off group has no state 0 image and keeps its bounds.
        if (idStartsWith (*child, "on"))
            addToggleGroup (owner, *child, 4, *toggle);
        else if (idStartsWith (*child, "off"))
            addToggleGroup (owner, *child, 0, *toggle);
        else if (idStartsWith (*child, "over"))
            addStateImage (owner, 1, *child, *toggle);
        else if (idStartsWith (*child, "disabled"))
            addStateImage (owner, 3, *child, *toggle);
    }

    return finishButton (std::move (toggle));
}

std::unique_ptr<juce::Component> createSlider (SVGComponent& owner, juce::XmlElement& element,
                                               const juce::String& name, const juce::String&)
{
    return createSliderOfStyle (owner, element, name, SVGSlider::linearHorizontal);
}

std::unique_ptr<juce::Component> createDial (SVGComponent& owner, juce::XmlElement& element,
                                             const juce::String& name, const juce::String&)
{
    return createSliderOfStyle (owner, element, name, SVGSlider::incDecButtons);
}

std::unique_ptr<juce::Component> createComboBox (SVGComponent& owner, juce::XmlElement& element,
                                                 const juce::String& name, const juce::String&)
{
    if (! owner.hasTemplate())
        return nullptr;

    auto box = std::make_unique<SVGComboBox> (name);

    std::unique_ptr<SVGButton> folded;

    if (const auto foldedPart = takeFirst (element, "folded"))
        folded = makeWidget<SVGButton> (createButton (owner, *foldedPart, name + "Folded", {}));

    removeAll (element, "folded");

    std::unique_ptr<juce::Drawable> top, center, bottom;
    std::unique_ptr<SVGButton> item;

    // Across all "open" groups, the first top, center, bottom and list-item pieces found are used
    // and later ones are ignored. The list item is built as a toggle named name + "Item".
    for (auto* open : element.getChildIterator())
    {
        if (! idStartsWith (*open, "open"))
            continue;

        for (auto* piece : open->getChildIterator())
        {
            if (top == nullptr && idStartsWith (*piece, "top"))
                top = owner.createDrawable (*piece, name);
            else if (center == nullptr && idStartsWith (*piece, "center"))
                center = owner.createDrawable (*piece, name);
            else if (bottom == nullptr && idStartsWith (*piece, "bottom"))
                bottom = owner.createDrawable (*piece, name);
            else if (item == nullptr && idStartsWith (*piece, "list-item"))
                item = makeWidget<SVGButton> (createToggle (owner, *piece, name + "Item", {}));
        }
    }

    // The open groups go only after their pieces are built, and before the background, which then
    // holds neither them nor the folded part.
    removeAll (element, "open");
    box->setDrawables (makeBackground (owner, element, name), std::move (top), std::move (center), std::move (bottom),
                       std::move (folded), std::move (item));
    return box;
}

void attachButton (juce::Component& widget, ListenerComponent& listener)
{
    // A widget of another type is left without the listener, with no error.
    if (auto* button = dynamic_cast<SVGButton*> (&widget))
        button->addListener (&listener);
}

void attachSlider (juce::Component& widget, ListenerComponent& listener)
{
    if (auto* slider = dynamic_cast<SVGSlider*> (&widget))
        slider->addListener (&listener);
}

void attachComboBox (juce::Component& widget, ListenerComponent& listener)
{
    if (auto* box = dynamic_cast<SVGComboBox*> (&widget))
        box->addListener (&listener);
}

} // namespace zan
