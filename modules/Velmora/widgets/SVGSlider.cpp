/*
 * Builds the slider from skin parts and hands its control logic to SVGSlider::Pimpl. The
 * constructor registers the "interval", "min" and "max" style entries and creates the Pimpl last.
 * setDrawables adopts the parts, fits the slider around them and lets the Pimpl listen to them,
 * and resized has the Pimpl lay out the fill and thumb. Mouse, wheel, enablement and modifier
 * events go straight to the Pimpl, which calls back the virtual text, proportion, snap and layout
 * methods defined here.
 */
#include "Velmora/widgets/SVGSlider.h"

#include "Velmora/widgets/SVGSliderPimpl.h"
#include "Velmora/skin/StyleValues.h"

#include <cmath>
#include <limits>
#include <optional>

namespace zan
{

namespace
{
    /** A part's rectangle for the slider's bounds: the drawing's bounds, each value rounded. */
    juce::Rectangle<int> partRectangle (const juce::Drawable& drawable)
    {
        return drawable.getDrawableBounds().toNearestInt();
    }

    juce::Rectangle<int> partRectangle (const juce::Component& component)
    {
        return component.getBounds();
    }

    /** The number a style value holds; nothing for text that is not a number (letters, units,
        blanks inside) or one beyond double's range, so such a value changes nothing. */
    std::optional<double> numberIn (const juce::var& value)
    {
        const auto text = trimStyleText (value.toString());

        // Example: "12.5" passes both tests, "12px" fails the character test and a lone "-" fails
        // the digit test, so neither of those two changes anything.
        if (! text.containsOnly ("0123456789.-+eE") || ! text.containsAnyOf ("0123456789"))
            return std::nullopt;

        const auto number = text.getDoubleValue();
        return std::isfinite (number) ? std::optional<double> (number) : std::nullopt;
    }
} // namespace

SVGSlider::SVGSlider (const juce::String& name)
    : Styled (name, style)
{
    setName (name);
    // Each entry rewrites one range value and keeps the other two from the current range. The
    // setters reach the Pimpl, so they can only run after the constructor's last line has created
    // it.
    style["interval"] = { [this] (const juce::var& v) { if (const auto n = numberIn (v)) setRange (getMinimum(), getMaximum(), *n); },
                          [this] { return juce::var (juce::String (getInterval())); } };
    style["min"] = { [this] (const juce::var& v) { if (const auto n = numberIn (v)) setRange (*n, getMaximum(), getInterval()); },
                     [this] { return juce::var (juce::String (getMinimum())); } };
    style["max"] = { [this] (const juce::var& v) { if (const auto n = numberIn (v)) setRange (getMinimum(), *n, getInterval()); },
                     [this] { return juce::var (juce::String (getMaximum())); } };
    setWantsKeyboardFocus (false);
    setRepaintsOnMouseActivity (true);
    pimpl = std::make_unique<Pimpl> (*this);
}

SVGSlider::~SVGSlider()
{
    // The parts go before the Pimpl, which is registered as listener of the label and the step
    // buttons, so the Pimpl is still alive while any part is destroyed.
    decButton.reset();
    incButton.reset();
    valueLabel.reset();
    thumb.reset();
    fill.reset();
    track.reset();
    background.reset();
    pimpl.reset();
}

void SVGSlider::setSliderStyle (int newStyle) { pimpl->setSliderStyle (newStyle); }
int SVGSlider::getSliderStyle() const noexcept { return pimpl->getSliderStyle(); }

void SVGSlider::setDrawables (std::unique_ptr<juce::Drawable> newBackground, std::unique_ptr<juce::Drawable> newTrack,
                              std::unique_ptr<juce::Drawable> newFill, std::unique_ptr<juce::Drawable> newThumb,
                              std::unique_ptr<SVGLabel> newValueLabel, std::unique_ptr<SVGButton> newIncButton,
                              std::unique_ptr<SVGButton> newDecButton)
{
    background = std::move (newBackground);
    track = std::move (newTrack);
    fill = std::move (newFill);
    thumb = std::move (newThumb);
    valueLabel = std::move (newValueLabel);
    incButton = std::move (newIncButton);
    decButton = std::move (newDecButton);

    juce::Rectangle<int> area;

    // Each present part becomes a child, but only a part at least one pixel wide and high widens
    // the union. Example: track (10,20,100,8) and thumb (5,14,12,20) give (5,14,105,20).
    const auto take = [this, &area] (auto* part)
    {
        if (part == nullptr)
            return;

        addAndMakeVisible (part);
        const auto r = partRectangle (*part);

        if (r.getWidth() >= 1 && r.getHeight() >= 1)
            area = area.isEmpty() ? r : area.getUnion (r);
    };

    take (background.get());
    take (track.get());
    take (fill.get());
    take (thumb.get());
    take (valueLabel.get());
    take (incButton.get());
    take (decButton.get());

    if (valueLabel != nullptr)
        valueLabel->setSelectAllOnEdit (true);

    // The example grows to (3,12,109,24). With no measurable part, the empty rectangle becomes
    // (-2,-2,4,4).
    setBounds (area.expanded (2));

    // Every child still sits at its document position. Subtracting the slider's top-left moves the
    // example thumb from (5,14) to (2,2).
    for (auto* part : getChildren())
        part->setTopLeftPosition (part->getPosition() - getPosition());

    pimpl->attachParts();
    resized();
}

void SVGSlider::setRange (double newMinimum, double newMaximum, double newInterval)
{
    pimpl->setRange (newMinimum, newMaximum, newInterval);
}

double SVGSlider::getMinimum() const noexcept { return pimpl->getRange().getMinimum(); }
double SVGSlider::getMaximum() const noexcept { return pimpl->getRange().getMaximum(); }
double SVGSlider::getInterval() const noexcept { return pimpl->getRange().getInterval(); }
double SVGSlider::getValue() const { return pimpl->getValue(); }

void SVGSlider::setValue (double newValue, juce::NotificationType notification)
{
    pimpl->setValue (newValue, notification);
}

void SVGSlider::setTextValueSuffix (const juce::String& suffix) { pimpl->setTextValueSuffix (suffix); }
void SVGSlider::addListener (Listener* listener) { pimpl->addListener (listener); }

double SVGSlider::getValueFromText (const juce::String& text)
{
    // Text without a number gives NaN, which the Pimpl ignores.
    return SliderRange::valueFromText (text).value_or (std::numeric_limits<double>::quiet_NaN());
}
juce::String SVGSlider::getTextFromValue (double value) { return pimpl->textFromValue (value); }

double SVGSlider::proportionOfLengthToValue (double proportion)
{
    return pimpl->getRange().proportionOfLengthToValue (proportion);
}

double SVGSlider::valueToProportionOfLength (double value)
{
    return pimpl->getRange().valueToProportionOfLength (value);
}

// Nothing is snapped here. The drag mode the Pimpl passes is 0 for wheel, step button or typing, 1
// for a drag and 2 for a velocity drag, and only overrides use it.
double SVGSlider::snapValue (double attemptedValue, int) { return attemptedValue; }

juce::Rectangle<int> SVGSlider::getSliderLayout()
{
    if (track == nullptr)
        return getLocalBounds();

    auto r = track->getBounds();

    if (thumb == nullptr)
        return r;

    // The span shrinks by half the thumb's width on every side, so a thumb centred on either end
    // stays over the track. Example: track (10,20,100,8) and a 12-pixel-wide thumb give
    // (16,26,88,0), because the height clamps to zero.
    const auto t = thumb->getWidth() / 2;
    return { r.getX() + t, r.getY() + t, std::max (0, r.getWidth() - 2 * t), std::max (0, r.getHeight() - 2 * t) };
}

void SVGSlider::mouseDown (const juce::MouseEvent& e) { pimpl->mouseDown (e); }
void SVGSlider::mouseDrag (const juce::MouseEvent& e) { pimpl->mouseDrag (e); }
void SVGSlider::mouseUp (const juce::MouseEvent&) { pimpl->mouseUp(); }
void SVGSlider::mouseDoubleClick (const juce::MouseEvent&) {}

void SVGSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // When the slider is disabled, the wheel goes to the framework's default, which hands it to
    // the parent.
    if (isEnabled())
        pimpl->mouseWheelMove (e, wheel);
    else
        juce::Component::mouseWheelMove (e, wheel);
}

void SVGSlider::enablementChanged() { pimpl->enablementChanged(); }
void SVGSlider::paint (juce::Graphics&) {}
void SVGSlider::modifierKeysChanged (const juce::ModifierKeys& modifiers) { pimpl->modifierKeysChanged (modifiers); }
void SVGSlider::focusOfChildComponentChanged (FocusChangeType) { repaint(); }
void SVGSlider::resized() { pimpl->updateLayout(); }

} // namespace zan
