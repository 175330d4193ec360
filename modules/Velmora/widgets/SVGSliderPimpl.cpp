/*
 * Holds the slider's control state and turns mouse, wheel, step-button and typed input into
 * values. The value lives in a juce::Value, and lastCurrentValue is the constrained copy the logic
 * compares against. setValue constrains a value, refreshes the label text, fill and thumb, then
 * reports through the owner's valueChanged hook and the listeners, either at once or coalesced
 * into one async call. Every user change is bracketed by startDrag and endDrag, and each step
 * checks that the slider survived the callbacks. updateLayout's span drives both the drawing and
 * the drag arithmetic.
 */
#include "Velmora/widgets/SVGSliderPimpl.h"

namespace zan
{

namespace
{
    // A vertical drag of 250 pixels on a dial spans the whole range. The dial only starts
    // following after 10 pixels, so a plain click on its label still opens the editor.
    constexpr double fullRangeDragPixels = 250.0;
    constexpr int dialDragThresholdPixels = 10;
    constexpr float disabledAlpha = 0.4f;

    bool holdsVelocityModifier (const juce::ModifierKeys& mods)
    {
        return mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown();
    }
} // namespace

SVGSlider::Pimpl::Pimpl (SVGSlider& ownerIn)
    : owner (ownerIn)
{
    currentValue.addListener (this);
}

SVGSlider::Pimpl::~Pimpl()
{
    currentValue.removeListener (this);
}

void SVGSlider::Pimpl::setSliderStyle (int newStyle)
{
    if (newStyle != sliderStyle)
    {
        sliderStyle = newStyle;
        followBodyPresses();
        owner.repaint();
    }
}

void SVGSlider::Pimpl::followBodyPresses()
{
    // A dial's body is mostly its value label. The label passes its presses on to the dial, so a
    // vertical drag on it turns the dial while a click on it still opens its editor (the label
    // opens it only for a press that was not dragged). On a slider a press on the label edits it.
    if (auto* label = owner.getValueLabel())
    {
        label->removeMouseListener (&owner);

        if (isDial())
            label->addMouseListener (&owner, false);
    }
}

void SVGSlider::Pimpl::setRange (double newMinimum, double newMaximum, double newInterval)
{
    if (! range.set (newMinimum, newMaximum, newInterval))
        return;

    // The value is constrained again without notification. Text and thumb are refreshed explicitly
    // because setValue returns early when the constrained value is unchanged, yet the thumb's
    // position still depends on the new range.
    setValue (getValue(), juce::dontSendNotification);
    updateText();
    placeFillAndThumb();
}

double SVGSlider::Pimpl::getValue() const
{
    return (double) currentValue.getValue();
}

void SVGSlider::Pimpl::setValue (double newValue, juce::NotificationType notification)
{
    if (! std::isfinite (newValue))
        return;

    newValue = range.constrain (newValue);

    // The comparison uses lastCurrentValue, not the Value, so the change the Value reports back
    // after the assignment below ends here.
    if (newValue == lastCurrentValue)
        return;

    // Any half-typed entry in the label is dropped, and the label shows the new value.
    if (auto* label = owner.getValueLabel())
        label->hideEditor (true);

    lastCurrentValue = newValue;

    if (getValue() != newValue)
        currentValue = newValue;

    updateText();
    placeFillAndThumb();
    owner.repaint();

    if (notification == juce::dontSendNotification)
        return;

    owner.valueChanged();

    if (notification == juce::sendNotificationSync)
    {
        // Cancelling a pending async update makes listeners hear this change once, not again at
        // the next message-loop turn. On the async path, several changes within one turn reach
        // them as a single call.
        cancelPendingUpdate();
        notifyListenersNow();
    }
    else
    {
        triggerAsyncUpdate();
    }
}

void SVGSlider::Pimpl::setTextValueSuffix (const juce::String& suffix)
{
    textSuffix = suffix;
    updateText();
}

void SVGSlider::Pimpl::attachParts()
{
    updateText();

    if (auto* label = owner.getValueLabel())
        label->addListener (this);

    followBodyPresses();

    for (auto* button : { owner.getIncButton(), owner.getDecButton() })
        if (button != nullptr)
            button->addListener (this);
}

void SVGSlider::Pimpl::updateText()
{
    if (auto* label = owner.getValueLabel())
    {
        const auto text = owner.getTextFromValue (lastCurrentValue);

        if (label->getText() != text)
            label->setText (text, juce::dontSendNotification);
    }
}

juce::String SVGSlider::Pimpl::textFromValue (double value) const
{
    return range.textFromValue (value, textSuffix);
}

//==============================================================================
void SVGSlider::Pimpl::updateLayout()
{
    sliderRect = owner.getSliderLayout();

    if (! isDial())
    {
        sliderRegionStart = sliderRect.getX();
        // A track narrower than the thumb leaves no span; one pixel keeps the arithmetic finite.
        sliderRegionSize = std::max (1, sliderRect.getWidth());
    }

    placeFillAndThumb();
}

double SVGSlider::Pimpl::pixelPositionOfValue() const
{
    double proportion;

    // An empty or inverted range puts the thumb in the middle, and values outside the range pin it
    // to an end. Example: region start 16, size 88 and a value a quarter along the range give 16 +
    // 0.25 × 88 = 38.
    if (range.getMaximum() <= range.getMinimum())
        proportion = 0.5;
    else if (lastCurrentValue < range.getMinimum())
        proportion = 0.0;
    else if (lastCurrentValue > range.getMaximum())
        proportion = 1.0;
    else
        proportion = owner.valueToProportionOfLength (lastCurrentValue);

    return sliderRegionStart + proportion * sliderRegionSize;
}

void SVGSlider::Pimpl::placeFillAndThumb()
{
    if (isDial())
        return;

    const auto px = pixelPositionOfValue();

    if (auto* fill = owner.getFill())
    {
        const auto d = px - sliderRect.getX();
        fill->setVisible (d != 0.0);

        // The fill spans the full track and is squeezed horizontally about its left edge. In the
        // example, 22 of 88 pixels scale it by 0.25, and a zero width hides it instead.
        if (d != 0.0)
            fill->setTransform (juce::AffineTransform::scale ((float) (d / sliderRegionSize), 1.0f, (float) fill->getX(), 0.0f));
    }

    // The thumb is centred on the value's pixel and on the span's vertical middle. A 12×20 thumb
    // at 38, on a span with top 26 and height 0, lands at (32,16).
    if (auto* thumb = owner.getThumb())
        thumb->setTopLeftPosition (juce::roundToInt (px - thumb->getWidth() / 2),
                                   juce::roundToInt (sliderRect.getY() + 0.5 * sliderRect.getHeight() - thumb->getHeight() / 2));
}

//==============================================================================
bool SVGSlider::Pimpl::startDrag()
{
    // The hook and the listeners may delete the slider, so false tells the caller to stop touching
    // it.
    const juce::Component::BailOutChecker sliderDeleted (&owner);
    dragInProgress = true;
    owner.startedDragging();

    if (sliderDeleted.shouldBailOut())
        return false;

    listeners.call (owner, [this] (SVGSlider::Listener& l) { l.sliderDragStarted (&owner); });
    return ! sliderDeleted.shouldBailOut();
}

bool SVGSlider::Pimpl::endDrag()
{
    // With no drag open there is nothing to report, so each start is matched by exactly one end.
    if (! dragInProgress)
        return true;

    const juce::Component::BailOutChecker sliderDeleted (&owner);
    dragInProgress = false;
    owner.stoppedDragging();

    if (sliderDeleted.shouldBailOut())
        return false;

    listeners.call (owner, [this] (SVGSlider::Listener& l) { l.sliderDragEnded (&owner); });
    return ! sliderDeleted.shouldBailOut();
}

bool SVGSlider::Pimpl::notifyListenersNow()
{
    const juce::Component::BailOutChecker sliderDeleted (&owner);
    listeners.call (owner, [this] (SVGSlider::Listener& l) { l.sliderValueChanged (&owner); });
    return ! sliderDeleted.shouldBailOut();
}

void SVGSlider::Pimpl::handleAsyncUpdate()
{
    notifyListenersNow();
}

void SVGSlider::Pimpl::valueChanged (juce::Value& value)
{
    // A value that arrives through the Value is constrained and shown without notifying listeners.
    // Example: 200 with maximum 100 becomes 100 and is written back, and that echo stops at
    // setValue's equality check.
    if (value.refersToSameSourceAs (currentValue))
        setValue (getValue(), juce::dontSendNotification);
}

bool SVGSlider::Pimpl::changeByUser (double newValue)
{
    // Wraps one wheel, step-button or typed change as a drag start, a synchronous value change and
    // a drag end. False means the slider was deleted along the way.
    const juce::Component::BailOutChecker sliderDeleted (&owner);

    if (! startDrag())
        return false;

    setValue (newValue, juce::sendNotificationSync);
    return ! sliderDeleted.shouldBailOut() && endDrag();
}

//==============================================================================
void SVGSlider::Pimpl::mouseDown (const juce::MouseEvent& e)
{
    incDecDragged = false;
    useDragEvents = false;
    mouseDragStartPos = mousePosWhenLastDragged = e.position;

    // Drag reports come in pairs: a press closes a drag whose release never came.
    if (! endDrag() || ! owner.isEnabled() || ! range.isNonEmpty())
        return;

    // This is set only past the checks above, so the drags that follow a refused press change
    // nothing.
    useDragEvents = true;

    if (auto* label = owner.getValueLabel())
        label->hideEditor (true);

    valueWhenLastDragged = valueOnMouseDown = getValue();

    // The press counts as a first drag step. On a slider the value jumps under the mouse, while on
    // a dial nothing happens until the threshold is passed.
    if (startDrag())
        dragStep (e);
}

void SVGSlider::Pimpl::mouseDrag (const juce::MouseEvent& e)
{
    if (owner.isEnabled())
        dragStep (e);
}

bool SVGSlider::Pimpl::dragStep (const juce::MouseEvent& e)
{
    if (! useDragEvents || ! range.isNonEmpty())
        return true;

    if (isDial() && ! incDecDragged)
    {
        if (e.getDistanceFromDragStart() < dialDragThresholdPixels || ! e.mouseWasDraggedSinceMouseDown())
            return true;

        // The start is moved to where the threshold was crossed, so those pixels never jump the
        // value. Example: press at y 100, cross at 112, and a later y of 87 counts as 25 pixels
        // upwards.
        incDecDragged = true;
        mouseDragStartPos = e.position;
    }

    // Velocity mode needs a modifier and at least one interval per pixel. A 0 to 100 range over 88
    // pixels gives about 1.14 per pixel, so an interval of 1 allows it and 2 does not.
    const auto velocityMode = holdsVelocityModifier (e.mods)
                              && (range.getMaximum() - range.getMinimum()) / sliderRegionSize >= range.getInterval();

    if (velocityMode)
    {
        // Movement is measured since the last handled event. The dial's step is negated because
        // screen y grows downwards.
        const auto movement = isDial() ? (double) (e.position.y - mousePosWhenLastDragged.y)
                                       : (double) (e.position.x - mousePosWhenLastDragged.x);

        if (movement != 0.0)
        {
            const auto step = SliderRange::velocityStep (movement, sliderRegionSize) * (isDial() ? -1.0 : 1.0);
            valueWhenLastDragged = owner.proportionOfLengthToValue (
                juce::jlimit (0.0, 1.0, owner.valueToProportionOfLength (valueWhenLastDragged) + step));
            e.source.enableUnboundedMouseMovement (true, false);
        }
    }
    else
    {
        double proportion;

        if (isDial())
        {
            const auto upwards = (double) (mouseDragStartPos.y - e.position.y);
            // Example: a press a quarter along the range plus a 50-pixel upward drag gives 0.25 +
            // 50 / 250 = 0.45.
            proportion = owner.valueToProportionOfLength (valueOnMouseDown) + upwards / fullRangeDragPixels;
            setStepButtonsDown (upwards >= 0.0, upwards <= 0.0);
        }
        else
        {
            proportion = (e.position.x - sliderRegionStart) / (double) sliderRegionSize;
        }

        valueWhenLastDragged = owner.proportionOfLengthToValue (juce::jlimit (0.0, 1.0, proportion));
    }

    valueWhenLastDragged = juce::jlimit (range.getMinimum(), range.getMaximum(), valueWhenLastDragged);

    const juce::Component::BailOutChecker sliderDeleted (&owner);
    setValue (owner.snapValue (valueWhenLastDragged, velocityMode ? 2 : 1), juce::sendNotificationSync);

    if (sliderDeleted.shouldBailOut())
        return false;

    mousePosWhenLastDragged = e.position;
    return true;
}

void SVGSlider::Pimpl::mouseUp()
{
    // Also when the slider was disabled during the press: the pointer never stays hidden and
    // the drag that the press opened always ends.
    restoreMouse();

    if (incDecDragged)
        setStepButtonsDown (false, false);

    useDragEvents = false;
    endDrag();
}

void SVGSlider::Pimpl::setStepButtonsDown (bool incDown, bool decDown)
{
    if (auto* inc = owner.getIncButton())
        inc->setState (incDown ? juce::Button::buttonDown : juce::Button::buttonNormal);

    if (auto* dec = owner.getDecButton())
        dec->setState (decDown ? juce::Button::buttonDown : juce::Button::buttonNormal);
}

void SVGSlider::Pimpl::restoreMouse()
{
    // Ends hidden, unbounded pointer movement and puts the pointer back at the dial's centre, or
    // at the slider's thumb pixel at mid-height.
    for (auto source : juce::Desktop::getInstance().getMouseSources())
    {
        if (! source.isUnboundedMouseMovementEnabled())
            continue;

        source.enableUnboundedMouseMovement (false);

        const auto local = isDial() ? owner.getLocalBounds().getCentre().toFloat()
                                    : juce::Point<float> ((float) pixelPositionOfValue(), owner.getHeight() * 0.5f);
        source.setScreenPosition (owner.localPointToGlobal (local));
    }
}

void SVGSlider::Pimpl::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    // Releasing the velocity modifier mid-drag on a slider brings the pointer back to the thumb,
    // and the events that follow use absolute positions.
    if (! isDial() && ! holdsVelocityModifier (modifiers))
        restoreMouse();
}

void SVGSlider::Pimpl::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The same wheel event can arrive twice, for example on a dial both through the label's
    // forwarding and passed up from the label. Its timestamp filters out the second.
    if (e.eventTime == lastMouseWheelTime)
        return;

    lastMouseWheelTime = e.eventTime;

    if (! range.isNonEmpty() || e.mods.isAnyMouseButtonDown())
        return;

    const juce::Component::BailOutChecker sliderDeleted (&owner);

    // Committing an open edit may already set the value (and reach the listeners).
    if (auto* label = owner.getValueLabel())
        label->hideEditor (false);

    if (sliderDeleted.shouldBailOut())
        return;

    auto amount = (double) (std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY);

    if (wheel.isReversed)
        amount = -amount;

    const auto value = getValue();
    const auto target = range.wheelTarget (value, amount, isDial());

    if (target != value)
        changeByUser (owner.snapValue (target, 0));
}

//==============================================================================
void SVGSlider::Pimpl::buttonClicked (SVGButton* button)
{
    if (! isDial())
        return;

    const auto step = button == owner.getIncButton() ? range.getInterval()
                    : button == owner.getDecButton() ? -range.getInterval()
                                                     : 0.0;

    if (button == owner.getIncButton() || button == owner.getDecButton())
        changeByUser (owner.snapValue (getValue() + step, 0));
}

void SVGSlider::Pimpl::labelTextChanged (SVGLabel* label)
{
    if (label == nullptr)
        return;

    // A text without a number changes nothing; either way the label shows the value again.
    const auto read = owner.getValueFromText (label->getText());
    const auto typed = std::isfinite (read) ? owner.snapValue (read, 0) : read;

    // Example: with maximum 100, value 100 and typed "150", setValue constrains back to 100 and
    // returns early, leaving "150" in the label. updateText below then shows "100" again, and a
    // deleted slider is left alone.
    if (std::isfinite (typed) && typed != getValue() && ! changeByUser (typed))
        return;

    updateText();
}

void SVGSlider::Pimpl::enablementChanged()
{
    const auto enabled = owner.isEnabled();
    owner.setAlpha (enabled ? 1.0f : disabledAlpha);
    owner.repaint();

    if (auto* label = owner.getValueLabel())
        if (label->isEditable() != enabled)
            label->setEditable (enabled, false, false);
}

} // namespace zan
