/*
 * Builds and runs the opened list of an SVGComboBox. The constructor collects sizes from the
 * owner's skin parts into a ComboLayout::PopupInput and takes every position from
 * ComboLayout::layOutPopup. It then adds the top piece, the centre tiles, a viewport over the
 * ButtonList of item-toggle copies, and the bottom piece, in that order, so each later child
 * paints above the earlier ones. The item copies ignore the mouse, so ButtonList does its own
 * hit-testing for hover and release. A press on the popup outside the viewport closes the list
 * without selecting.
 */
#include "Velmora/widgets/SVGComboBoxPopUp.h"

namespace zan
{

namespace
{
    int roundedHeight (const juce::Drawable& d) { return juce::roundToInt (d.getDrawableBounds().getHeight()); }
    int roundedWidth (const juce::Drawable& d) { return juce::roundToInt (d.getDrawableBounds().getWidth()); }
} // namespace

SVGComboBox::PopUpComponent::PopUpComponent (SVGComboBox& ownerIn, juce::Rectangle<int> area, juce::Rectangle<int> folded)
    : juce::Component ("PopUp"),
      Styled ("PopUp", style),
      owner (ownerIn),
      list (ownerIn)
{
    setBounds (area);

    // Without a top or bottom piece nothing is laid out, and the popup stays an empty area that
    // still closes on a press.
    if (owner.top == nullptr || owner.bottom == nullptr)
        return;

    // With no item toggle, numItems is set to 0 below, so no entry is built and the null toggle is
    // never copied.
    auto* itemImage = owner.itemToggle != nullptr ? owner.itemToggle->getStateImage (0) : nullptr;

    ComboLayout::PopupInput in;
    in.area = area;
    in.folded = folded;
    in.offsets = owner.offsets;
    in.topHeight = roundedHeight (*owner.top);
    in.bottomHeight = roundedHeight (*owner.bottom);
    in.topWidth = owner.top->getWidth();
    in.itemHeight = itemImage != nullptr ? roundedHeight (*itemImage) : 0;
    in.itemRight = owner.itemToggle != nullptr ? owner.itemToggle->getRight() : 0;
    in.numItems = owner.itemToggle != nullptr ? owner.getNumItems() : 0;

    if (owner.center != nullptr)
        in.centerSize = juce::Point<int> { roundedWidth (*owner.center), roundedHeight (*owner.center) };

    // Only a still-negative index is replaced, so with duplicate ids the first matching item is
    // the one shown as selected.
    const auto selectedId = (int) owner.selectedIdValue.getValue();

    for (int k = 0; k < in.numItems; ++k)
        if (owner.items[(size_t) k].id == selectedId && in.selectedIndex < 0)
            in.selectedIndex = k;

    const auto layout = ComboLayout::layOutPopup (in);

    for (int k = 0; k < in.numItems; ++k)
    {
        auto button = std::make_unique<SVGButton> (*owner.itemToggle);
        button->setButtonText (owner.items[(size_t) k].text);

        if (k == in.selectedIndex)
            button->setToggleState (true, juce::dontSendNotification);

        button->buttonStateChanged();
        // Clicks pass through to the ButtonList, which finds the entry itself with entryAt.
        button->setInterceptsMouseClicks (false, false);
        button->setTopLeftPosition (layout.items[(size_t) k]);
        list.addAndMakeVisible (*button);
        list.buttons.push_back (std::move (button));
    }

    list.setBounds (layout.list);

    addPiece (*owner.top, layout.top);

    for (const auto& tile : layout.tiles)
        addPiece (*owner.center, tile.getPosition()).setSize (tile.getWidth(), tile.getHeight());

    // The viewport is not given ownership of the list, which is a member of this popup.
    viewport.setViewedComponent (&list, false);
    viewport.setBounds (layout.viewport);
    // Shows a vertical bar only when needed, never a horizontal one, and still allows vertical
    // scrolling without a bar.
    viewport.setScrollBarsShown (true, false, true, false);
    viewport.setViewPosition (0, layout.scrollY);
    addAndMakeVisible (viewport);

    addPiece (*owner.bottom, layout.bottom);
}

SVGComboBox::PopUpComponent::~PopUpComponent()
{
    // Members are destroyed in reverse order, so the list goes before the viewport; detaching it
    // first stops the viewport from holding a destroyed component.
    viewport.setViewedComponent (nullptr, false);

    while (! pieces.empty())
        pieces.pop_back();
}

// Copies are transparent to the mouse, so presses on them reach PopUpComponent::mouseDown. The
// returned reference lets a caller resize a centre tile.
juce::Drawable& SVGComboBox::PopUpComponent::addPiece (const juce::Drawable& piece, juce::Point<int> position)
{
    auto copy = piece.createCopy();
    copy->setInterceptsMouseClicks (false, false);
    copy->setTopLeftPosition (position);
    addAndMakeVisible (*copy);
    pieces.push_back (std::move (copy));
    return *pieces.back();
}

void SVGComboBox::PopUpComponent::mouseDown (const juce::MouseEvent&)
{
    owner.hidePopup();
}

//==============================================================================
SVGComboBox::PopUpComponent::ButtonList::ButtonList (SVGComboBox& ownerIn)
    : owner (ownerIn)
{
}

SVGComboBox::PopUpComponent::ButtonList::~ButtonList()
{
    while (! buttons.empty())
        buttons.pop_back();
}

// Linear scan in child order. With three entries and a point inside the second, the result is 2; a
// point in a gap gives 0.
int SVGComboBox::PopUpComponent::ButtonList::entryAt (juce::Point<int> position) const
{
    for (size_t k = 0; k < buttons.size(); ++k)
        if (buttons[k]->getBounds().contains (position))
            return (int) k + 1;

    return 0;
}

void SVGComboBox::PopUpComponent::ButtonList::hover (juce::Point<int> position)
{
    const auto entry = entryAt (position);

    for (size_t k = 0; k < buttons.size(); ++k)
        buttons[k]->setState ((int) k + 1 == entry ? juce::Button::buttonOver : juce::Button::buttonNormal);
}

void SVGComboBox::PopUpComponent::ButtonList::mouseMove (const juce::MouseEvent& e) { hover (e.getPosition()); }
void SVGComboBox::PopUpComponent::ButtonList::mouseDrag (const juce::MouseEvent& e) { hover (e.getPosition()); }

void SVGComboBox::PopUpComponent::ButtonList::mouseExit (const juce::MouseEvent&)
{
    for (auto& button : buttons)
        button->setState (juce::Button::buttonNormal);
}

void SVGComboBox::PopUpComponent::ButtonList::mouseUp (const juce::MouseEvent& e)
{
    // The entry is found before hidePopup runs, and after that only the owner, reached through the
    // local reference, is used. An entry of 0, or one past the current item count, selects
    // nothing.
    auto& box = owner;
    const auto entry = entryAt (e.getPosition());
    box.hidePopup();

    // The k-th entry stands for the k-th item; its id is what gets selected.
    if (entry > 0 && entry <= box.getNumItems())
        box.setSelectedId (box.items[(size_t) entry - 1].id, juce::sendNotificationAsync);
}

} // namespace zan
