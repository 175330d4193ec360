#pragma once

#include "Velmora/widgets/ListenerArray.h"
#include "Velmora/widgets/SVGLabel.h"

#include <MidiLearnClick.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

namespace zan
{

/**
    The skin's push button and toggle. Its whole look is up to eight drawings taken from the
    skin, one per toggle state (off, on) and look (normal, over, down, disabled), each with an
    optional text label; states are numbered toggle state x 4 + look. A pop-up click on a button
    bound to a parameter opens the parameter's MIDI-learn menu instead of pressing the button.
    Message thread only.
*/
class SVGButton : public juce::Button,
                  private juce::Button::Listener,
                  public SVGLabel::Listener,
                  public PluginParameters::MidiLearnClick
{
public:
    /** Hears clicks, state changes and edits of the button's state labels. [message] */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void buttonClicked (SVGButton* button) = 0;
        virtual void buttonStateChanged (SVGButton*) {}
        virtual void labelTextChanged (SVGLabel*) {}
    };

    static constexpr int numStates = 8;

    explicit SVGButton (const juce::String& name);

    /** A copy of another button's state images and labels, for a combo box's list items; nothing
        else is copied, and nothing shows until the owner calls buttonStateChanged(). */
    SVGButton (const SVGButton& other);

    ~SVGButton() override;

    /** Adds a listener (not owned); null and one already present are ignored. */
    void addListener (Listener* listener);

    /** Replaces a state's image or label (deleting the earlier one); null clears it. */
    void setStateImage (int state, std::unique_ptr<juce::Drawable> image);
    void setStateLabel (int state, std::unique_ptr<SVGLabel> label);

    juce::Drawable* getStateImage (int state) const noexcept;
    SVGLabel* getShownLabel() const noexcept { return shownLabel; }
    SVGLabel* getStateLabel (int state) const noexcept;

    /** Moves every state image and label by minus the point, keeping their sizes. */
    void makeStatePartsRelative (juce::Point<int> origin);

    /** The text the state label shows while the button's own text is empty. */
    void setLabelText (const juce::String& text);
    const juce::String& getLabelText() const noexcept { return labelText; }

    /** Picks the image and label for the current toggle state and look. */
    void buttonStateChanged() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void enablementChanged() override;
    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;

    void labelTextChanged (SVGLabel* label) override;

private:
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override;

    int currentLook() const;
    void showImage (juce::Drawable* image);
    void showLabel (SVGLabel* label);

    juce::Colour backgroundColour { juce::Colours::transparentBlack };
    juce::Drawable* shownImage = nullptr;
    SVGLabel* shownLabel = nullptr;
    juce::String labelText;
    ListenerArray<Listener> listeners;
    std::array<std::unique_ptr<SVGLabel>, numStates> stateLabels;
    std::array<std::unique_ptr<juce::Drawable>, numStates> stateImages;

    SVGButton& operator= (const SVGButton&) = delete;
    JUCE_LEAK_DETECTOR (SVGButton)
};

} // namespace zan
