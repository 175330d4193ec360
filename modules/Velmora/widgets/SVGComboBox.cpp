/*
 * Implements the skinned combo box. setDrawables takes ownership of the skin pieces, sizes the box
 * with ComboLayout::boxBounds and stores the offsets of the open drawing. The selection lives in
 * the items list, the folded button's text and selectedIdValue. lastSelectedId tells valueChanged
 * whether the Value was changed from outside. Changes reach listeners through the AsyncUpdater as
 * comboBoxChanged. showPopup builds a PopUpComponent inside the enclosing SVGEditor, drawn through
 * a transform that maps box-parent coordinates into the host. The mouse and key handlers open the
 * pop-up, forward hover and release to its list, and step the selection.
 */
#include "Velmora/widgets/SVGComboBox.h"

#include "Velmora/widgets/SVGComboBoxPopUp.h"
#include "Velmora/skin/SVGEditor.h"

namespace zan
{

namespace
{
    // A null drawable gives nullopt; otherwise its drawable bounds are rounded to integers.
    std::optional<juce::Rectangle<int>> roundedBounds (const juce::Drawable* d)
    {
        if (d == nullptr)
            return std::nullopt;

        return d->getDrawableBounds().toNearestInt();
    }
} // namespace

SVGComboBox::SVGComboBox (const juce::String& name)
    : juce::Component (name)
{
    selectedIdValue.addListener (this);
    setRepaintsOnMouseActivity (true);
    setWantsKeyboardFocus (true);
}

SVGComboBox::~SVGComboBox()
{
    hidePopup();
    selectedIdValue.removeListener (this);
}

void SVGComboBox::setDrawables (std::unique_ptr<juce::Drawable> newBackground, std::unique_ptr<juce::Drawable> newTop,
                                std::unique_ptr<juce::Drawable> newCenter, std::unique_ptr<juce::Drawable> newBottom,
                                std::unique_ptr<SVGButton> newFoldedButton, std::unique_ptr<SVGButton> newItemToggle)
{
    // Moving in the new pieces deletes any pieces set earlier.
    background = std::move (newBackground);
    top = std::move (newTop);
    center = std::move (newCenter);
    bottom = std::move (newBottom);
    foldedButton = std::move (newFoldedButton);
    itemToggle = std::move (newItemToggle);

    std::optional<juce::Rectangle<int>> backgroundArea, foldedArea;
    juce::Point<int> foldedOrigin;

    if (background != nullptr)
    {
        addAndMakeVisible (*background);
        backgroundArea = roundedBounds (background.get());
    }

    if (foldedButton != nullptr)
    {
        addAndMakeVisible (*foldedButton);
        foldedButton->addListener (this);
        // The button itself takes no clicks but its children may, so presses on the drawing reach
        // the combo box.
        foldedButton->setInterceptsMouseClicks (false, true);

        if (foldedButton->getLabelText() != textWhenNothingSelected)
        {
            foldedButton->setLabelText (textWhenNothingSelected);
            foldedButton->buttonStateChanged();
        }

        // Re-applies the current selection so the new folded button shows the matching item text.
        setSelectedId (getSelectedId(), juce::sendNotificationAsync);

        if (auto image = roundedBounds (foldedButton->getStateImage (0)))
        {
            foldedArea = image;
            // The state-0 image's corner is the reference point for every offset of the open
            // drawing.
            foldedOrigin = image->getPosition();
        }
    }

    const auto box = ComboLayout::boxBounds (backgroundArea, foldedArea);
    setBounds (box);

    // backgroundArea has a value here because background is not null. Example: a background at
    // (50, 60) in a box at (48, 58) lands at (2, 2).
    if (background != nullptr)
        background->setTopLeftPosition (backgroundArea->getPosition() - box.getPosition());

    if (foldedButton != nullptr)
        foldedButton->setTopLeftPosition (foldedOrigin - box.getPosition());

    std::optional<juce::Rectangle<int>> itemArea;

    if (itemToggle != nullptr)
        itemArea = roundedBounds (itemToggle->getStateImage (0)).value_or (juce::Rectangle<int>());

    offsets = ComboLayout::measure (foldedOrigin, roundedBounds (top.get()), roundedBounds (center.get()), itemArea,
                                    roundedBounds (bottom.get()));
}

void SVGComboBox::addItem (const juce::String& text, int id)
{
    // Id 0 means no selection and is refused, as is empty text. Duplicate ids are kept, and
    // lastItemWithId resolves them to the last one added.
    if (id != 0 && text.isNotEmpty())
        items.push_back ({ text, id });
}

void SVGComboBox::clear (juce::NotificationType notification)
{
    items.clear();

    // An editable folded label keeps its text and selection when the items are cleared.
    if (auto* label = foldedButton != nullptr ? foldedButton->getShownLabel() : nullptr)
        if (! label->isEditable())
            setSelectedId (0, notification);
}

juce::String SVGComboBox::getText() const
{
    return foldedButton != nullptr ? foldedButton->getButtonText() : juce::String();
}

const SVGComboBox::ComboItem* SVGComboBox::lastItemWithId (int id) const
{
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (it->id == id)
            return &*it;

    return nullptr;
}

void SVGComboBox::setFoldedText (const juce::String& text)
{
    if (foldedButton != nullptr)
    {
        foldedButton->setButtonText (text);
        foldedButton->buttonStateChanged();
    }
}

void SVGComboBox::setSelectedId (int id, juce::NotificationType notification)
{
    // An id with no item keeps the current text. Example: setSelectedId (7) with no item 7 leaves
    // the text unchanged but still stores 7 and notifies.
    const auto* item = id != 0 ? lastItemWithId (id) : nullptr;
    const auto newText = item != nullptr ? item->text : getText();

    // An unchanged id and text send no notification.
    if (lastSelectedId == id && getText() == newText)
        return;

    setFoldedText (newText);
    lastSelectedId = id;
    // lastSelectedId is updated before the Value, so valueChanged finds them equal and does not
    // re-enter setSelectedId.
    selectedIdValue = id;
    notify (notification);
}

int SVGComboBox::getSelectedId() const
{
    const auto id = (int) selectedIdValue.getValue();
    const auto* item = id != 0 ? lastItemWithId (id) : nullptr;
    // Reports 0 once the folded text no longer matches the stored item's text, for example after
    // an edit in an editable label.
    return item != nullptr && item->text == getText() ? item->id : 0;
}

void SVGComboBox::setText (const juce::String& text, juce::NotificationType notification)
{
    // The search runs from the back, so the last item with this text is selected.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
    {
        if (it->text == text)
        {
            setSelectedId (it->id, notification);
            return;
        }
    }

    // With no matching item the selection is cleared to 0. Both fields are set together, so
    // valueChanged ignores the change.
    lastSelectedId = 0;
    selectedIdValue = 0;
    repaint();

    if (getText() != text)
    {
        setFoldedText (text);
        notify (notification);
    }
}

void SVGComboBox::setTextWhenNothingSelected (const juce::String& text)
{
    if (text == textWhenNothingSelected)
        return;

    textWhenNothingSelected = text;

    if (foldedButton != nullptr && foldedButton->getLabelText() != text)
    {
        foldedButton->setLabelText (text);
        foldedButton->buttonStateChanged();
    }
}

void SVGComboBox::addListener (Listener* listener)
{
    listeners.add (listener);
}

void SVGComboBox::notify (juce::NotificationType notification)
{
    // Only sendNotificationSync flushes the update at once. sendNotificationAsync and
    // sendNotification both wait for the message loop, and several triggers before delivery become
    // one call.
    if (notification == juce::dontSendNotification)
        return;

    triggerAsyncUpdate();

    if (notification == juce::sendNotificationSync)
        handleUpdateNowIfNeeded();
}

void SVGComboBox::handleAsyncUpdate()
{
    listeners.call (*this, [this] (Listener& l) { l.comboBoxChanged (this); });
}

void SVGComboBox::valueChanged (juce::Value&)
{
    const auto id = (int) selectedIdValue.getValue();

    // Only a change made to the Value from outside differs from lastSelectedId. It updates the
    // text and notifies asynchronously.
    if (id != lastSelectedId)
        setSelectedId (id, juce::sendNotificationAsync);
}

void SVGComboBox::labelTextChanged (SVGLabel* label)
{
    // An edit in the folded label becomes the box's text and selects an item whose text matches.
    if (label != nullptr)
        setText (label->getText(), juce::sendNotification);
}

//==============================================================================
void SVGComboBox::showPopup()
{
    // A pop-up needs a folded button, at least one item and both the top and bottom pieces.
    if (foldedButton == nullptr || items.empty() || top == nullptr || bottom == nullptr)
        return;

    auto* host = findParentComponentOfClass<SVGEditor>();

    if (host == nullptr)
        return;

    const auto folded = foldedButton->getBounds() + getPosition();
    const auto toHost = transformToHost (*host);
    // The host's whole area is mapped back through the inverted transform into box-parent
    // coordinates, rounded outwards, so the list can be fitted within it.
    const auto area = host->getLocalBounds().toFloat().transformedBy (toHost.inverted()).getSmallestIntegerContainer();

    hidePopup();
    // Any earlier pop-up is detached and destroyed before the new one is built.
    popup.reset();
    popup = std::make_unique<PopUpComponent> (*this, area, folded);
    popup->setTransform (toHost);
    popupHost = host;
    host->addAndMakeVisible (*popup);
    popup->toFront (false);
    popupOpen = true;
}

void SVGComboBox::hidePopup()
{
    // The pop-up is only detached here; it is destroyed by the next showPopup or with the box.
    if (popup != nullptr && popupHost != nullptr)
        popupHost->removeChildComponent (popup.get());

    popupHost = nullptr;
    popupOpen = false;
}

juce::AffineTransform SVGComboBox::transformToHost (juce::Component& host) const
{
    // Where three points of the box's unscaled place land in the host: its own transform and,
    // inside a layer, the layer's place and transform too.
    const auto toHost = [&] (float x, float y)
    { return host.getLocalPoint (getParentComponent(), juce::Point<float> (x, y).transformedBy (getTransform())); };

    const auto origin = toHost (0.0f, 0.0f), xUnit = toHost (1.0f, 0.0f), yUnit = toHost (0.0f, 1.0f);
    // The columns are the images of the unit vectors. Example: a host twice as large with the
    // box's parent origin at (10, 5) gives origin (10, 5), xUnit (12, 5) and yUnit (10, 7), so the
    // transform is (2, 0, 10, 0, 2, 5).
    return { xUnit.x - origin.x, yUnit.x - origin.x, origin.x, xUnit.y - origin.y, yUnit.y - origin.y, origin.y };
}

void SVGComboBox::resized()
{
    // Re-aligns an open pop-up with the box after a resize.
    if (popup != nullptr && popupHost != nullptr)
        popup->setTransform (transformToHost (*popupHost));
}

//==============================================================================
SVGLabel* SVGComboBox::editableFoldedLabel() const
{
    auto* label = foldedButton != nullptr ? foldedButton->getShownLabel() : nullptr;
    // A label counts only while it is editable and not already editing.
    return label != nullptr && label->isEditable() && label->getCurrentTextEditor() == nullptr ? label : nullptr;
}

bool SVGComboBox::isOnFoldedLabelText (const juce::MouseEvent& e) const
{
    auto* label = editableFoldedLabel();
    // This applies only while the pop-up is closed and the point lies inside the label's text area
    // in the label's coordinates.
    return ! popupOpen && label != nullptr
           && label->getTextArea().contains (label->getLocalPoint (this, e.getPosition()));
}

void SVGComboBox::mouseDown (const juce::MouseEvent& e)
{
    // Auto-repeat keeps drag events arriving while the mouse is held still, after 300 ms here and
    // every 50 ms once dragging.
    beginDragAutoRepeat (300);

    if (isOnFoldedLabelText (e))
        return;

    // A pop-up-menu click never counts as a press.
    pressed = isEnabled() && ! e.mods.isPopupMenu();

    // Only a press on the box itself opens the list, not one that arrives from a child.
    if (pressed && e.eventComponent == this && ! popupOpen)
        showPopup();
}

void SVGComboBox::mouseDrag (const juce::MouseEvent& e)
{
    beginDragAutoRepeat (50);

    if (pressed && e.mouseWasDraggedSinceMouseDown() && ! popupOpen)
        showPopup();

    // While the list is open, drags are converted into the list's coordinates and passed on as
    // hover.
    if (popupOpen)
        popup->getList().hover (e.getEventRelativeTo (&popup->getList()).getPosition());
}

void SVGComboBox::mouseUp (const juce::MouseEvent& e)
{
    if (! pressed)
    {
        // A click that began on the label's text was never a press, so the release is handed to
        // the label in its own coordinates.
        if (isOnFoldedLabelText (e))
        {
            auto* label = editableFoldedLabel();
            label->mouseUp (e.getEventRelativeTo (label));
        }

        return;
    }

    pressed = false;
    repaint();

    if (reallyContains (e.getPosition(), false) && e.eventComponent == this && ! popupOpen)
        showPopup();

    // Releasing after a drag into the open list lets the list handle the release as its own.
    if (popupOpen && e.mouseWasDraggedSinceMouseDown())
        popup->getList().mouseUp (e.getEventRelativeTo (&popup->getList()));
}

void SVGComboBox::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The base class passes the wheel on to the parent component, so the box never changes the
    // selection by wheel.
    juce::Component::mouseWheelMove (e, wheel);
}

bool SVGComboBox::stepSelection (int delta)
{
    const auto selected = getSelectedId();
    int index = -1;

    // The loop keeps the last match, in line with lastItemWithId. With no selection the index is
    // -1, so stepping by +1 selects the first item.
    if (selected != 0)
        for (size_t k = 0; k < items.size(); ++k)
            if (items[k].id == selected)
                index = (int) k;

    index += delta;

    // Stepping past either end does nothing, but the key still counts as handled.
    if (juce::isPositiveAndBelow (index, getNumItems()))
        setSelectedId (items[(size_t) index].id, juce::sendNotificationAsync);

    return true;
}

bool SVGComboBox::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::leftKey)
        return stepSelection (-1);

    if (code == juce::KeyPress::downKey || code == juce::KeyPress::rightKey)
        return stepSelection (1);

    if (code == juce::KeyPress::returnKey)
    {
        if (! popupOpen)
            showPopup();

        return true;
    }

    return false;
}

bool SVGComboBox::keyStateChanged (bool isKeyDown)
{
    using KP = juce::KeyPress;
    // Claims key-state changes while any arrow key is held down, so they are not passed further.
    return isKeyDown
        && (KP::isKeyCurrentlyDown (KP::upKey) || KP::isKeyCurrentlyDown (KP::leftKey)
            || KP::isKeyCurrentlyDown (KP::downKey) || KP::isKeyCurrentlyDown (KP::rightKey));
}

bool SVGComboBox::hitTest (int x, int y)
{
    // Without a folded button the whole box is hit. Otherwise only the folded button's rectangle
    // is, so the 2-unit margin lets clicks through.
    return foldedButton == nullptr || foldedButton->getBounds().contains (x, y);
}

} // namespace zan
