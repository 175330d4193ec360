#pragma once

#include "Velmora/widgets/SVGSlider.h"
#include "Velmora/widgets/ListenerArray.h"
#include "Velmora/widgets/SliderRange.h"

namespace zan
{

/**
    The control logic of an SVGSlider: value, range, text, drags, wheel, step buttons and typed
    values, and the reports to the slider's listeners. It listens to the value label and the
    step buttons. Message thread only.
*/
class SVGSlider::Pimpl : private juce::AsyncUpdater,
                         public SVGButton::Listener,
                         public SVGLabel::Listener,
                         private juce::Value::Listener
{
public:
    explicit Pimpl (SVGSlider& owner);
    ~Pimpl() override;

    void setSliderStyle (int newStyle);
    int getSliderStyle() const noexcept { return sliderStyle; }
    bool isDial() const noexcept { return sliderStyle == incDecButtons; }

    void setRange (double newMinimum, double newMaximum, double newInterval);
    const SliderRange& getRange() const noexcept { return range; }

    double getValue() const;
    void setValue (double newValue, juce::NotificationType notification);
    void setTextValueSuffix (const juce::String& suffix);
    juce::String textFromValue (double value) const;
    void addListener (SVGSlider::Listener* listener) { listeners.add (listener); }

    /** Listens to the parts the slider now holds and shows the value in its label. */
    void attachParts();

    /** Writes the current value's text into the label when it differs, without notification. */
    void updateText();

    /** Brings the slider rectangle and the fill and thumb up to date with the layout and value. */
    void updateLayout();

    void mouseDown (const juce::MouseEvent& e);
    void mouseDrag (const juce::MouseEvent& e);
    void mouseUp();
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel);
    void modifierKeysChanged (const juce::ModifierKeys& modifiers);
    void enablementChanged();

    // Step buttons and the value label.
    void buttonClicked (SVGButton* button) override;
    void labelTextChanged (SVGLabel* label) override;

private:
    /** Each returns false when a listener deleted the slider. */
    bool startDrag();
    bool endDrag();
    bool notifyListenersNow();

    /** Lets a dial's value label pass its presses on to the dial. */
    void followBodyPresses();

    bool dragStep (const juce::MouseEvent& e);
    bool changeByUser (double newValue);
    void restoreMouse();
    double pixelPositionOfValue() const;
    void placeFillAndThumb();
    void setStepButtonsDown (bool incDown, bool decDown);

    void handleAsyncUpdate() override;
    void valueChanged (juce::Value& value) override;

    SVGSlider& owner;
    int sliderStyle = linearHorizontal;
    ListenerArray<SVGSlider::Listener> listeners;
    juce::Value currentValue { 0.0 };
    double lastCurrentValue = 0.0;
    SliderRange range;
    double valueWhenLastDragged = 0.0, valueOnMouseDown = 0.0;
    juce::Point<float> mouseDragStartPos, mousePosWhenLastDragged;
    int sliderRegionStart = 0, sliderRegionSize = 1;
    juce::Time lastMouseWheelTime;
    juce::Rectangle<int> sliderRect;
    bool dragInProgress = false;
    bool useDragEvents = false, incDecDragged = false;
    juce::String textSuffix;
    juce::Rectangle<float> fillBounds; // the fill drawing as placed, before stretching

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Pimpl)
};

} // namespace zan
