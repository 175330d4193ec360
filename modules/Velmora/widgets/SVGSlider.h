#pragma once

#include "Velmora/widgets/SVGButton.h"
#include "Velmora/widgets/SVGLabel.h"
#include "Velmora/skin/Styled.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace zan
{

/**
    The skin's numeric control, in one of two styles: a horizontal slider (a track, a fill
    stretched to the value and a thumb moved to it; a click sets the value under the mouse) or
    a dial (a value display with up and down step buttons; a vertical drag on its body changes
    the value). Both show the value in a label in which a value can be typed, react to the
    mouse wheel, and report to SVGSlider::Listener. The control logic lives in SVGSlider::Pimpl;
    the slider owns the skin parts. Message thread only.
*/
class SVGSlider : public juce::Component,
                  public Styled,
                  public juce::SettableTooltipClient
{
public:
    /** Hears value changes (asynchronously unless sent synchronously) and the start and end of
        every user change. [message] */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void sliderValueChanged (SVGSlider* slider) = 0;
        virtual void sliderDragStarted (SVGSlider*) {}
        virtual void sliderDragEnded (SVGSlider*) {}
    };

    /** The framework's numbering of the two styles a skin builds. */
    static constexpr int linearHorizontal = juce::Slider::LinearHorizontal;
    static constexpr int incDecButtons = juce::Slider::IncDecButtons;

    explicit SVGSlider (const juce::String& name);
    ~SVGSlider() override;

    void setSliderStyle (int newStyle);
    int getSliderStyle() const noexcept;

    /** Takes the skin parts (in document coordinates; any may be null), makes them children,
        fits the slider around them grown by 2 and moves them into its own coordinates. */
    void setDrawables (std::unique_ptr<juce::Drawable> background, std::unique_ptr<juce::Drawable> track,
                       std::unique_ptr<juce::Drawable> fill, std::unique_ptr<juce::Drawable> thumb,
                       std::unique_ptr<SVGLabel> valueLabel, std::unique_ptr<SVGButton> incButton,
                       std::unique_ptr<SVGButton> decButton);

    /** Sets minimum, maximum and interval (0 for continuous); non-finite values are refused.
        The value is constrained to the new range without notification. */
    void setRange (double newMinimum, double newMaximum, double newInterval);
    double getMinimum() const noexcept;
    double getMaximum() const noexcept;
    double getInterval() const noexcept;

    double getValue() const;

    /** Constrains the value to the range and grid and, when it changed, shows it and notifies:
        synchronously for sendNotificationSync, else once at the next message-loop turn. */
    void setValue (double newValue, juce::NotificationType notification);

    /** Text appended to the shown value (empty by default), for example " db". */
    void setTextValueSuffix (const juce::String& suffix);

    void addListener (Listener* listener);

    /** Hooks called before the listeners hear of a drag start, drag end or value change. */
    virtual void startedDragging() {}
    virtual void stoppedDragging() {}
    virtual void valueChanged() {}

    /** The value a typed text stands for; NaN when it holds no number, which changes nothing. */
    virtual double getValueFromText (const juce::String& text);
    virtual juce::String getTextFromValue (double value);
    virtual double proportionOfLengthToValue (double proportion);
    virtual double valueToProportionOfLength (double value);
    virtual double snapValue (double attemptedValue, int dragMode);

    /** The rectangle whose width the range spans: the track reduced by half the thumb's width. */
    virtual juce::Rectangle<int> getSliderLayout();

    juce::Drawable* getTrack() const noexcept { return track.get(); }
    juce::Drawable* getFill() const noexcept { return fill.get(); }
    juce::Drawable* getThumb() const noexcept { return thumb.get(); }
    SVGLabel* getValueLabel() const noexcept { return valueLabel.get(); }
    SVGButton* getIncButton() const noexcept { return incButton.get(); }
    SVGButton* getDecButton() const noexcept { return decButton.get(); }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void enablementChanged() override;
    void paint (juce::Graphics& g) override;
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;
    void focusOfChildComponentChanged (FocusChangeType cause) override;
    void resized() override;

    class Pimpl;

private:
    StyleMap style;
    std::unique_ptr<Pimpl> pimpl;
    std::unique_ptr<juce::Drawable> background, track, fill, thumb;
    std::unique_ptr<SVGLabel> valueLabel;
    std::unique_ptr<SVGButton> incButton, decButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SVGSlider)
};

} // namespace zan
