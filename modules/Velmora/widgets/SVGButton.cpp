/*
 * Implements the skinned button, which owns up to eight state images and eight state labels. Every
 * change of state, toggle or enablement runs buttonStateChanged. It picks the image and label for
 * toggle × 4 + look, falls back to other slots when one is missing, and shows them through
 * showImage and showLabel as children that take no clicks. The button listens to itself as a
 * juce::Button::Listener and to its shown label. It forwards clicks, state changes and label edits
 * to its own ListenerArray, whose walk ends if a listener deletes the button.
 */
#include "Velmora/widgets/SVGButton.h"

namespace zan
{

namespace
{
    // The looks are numbered like the off states, so disabled (3) is also the index of the
    // off-disabled slot.
    enum Look { normal = 0, over = 1, down = 2, disabled = 3 };

    // The states are tried in the given order, and the first filled slot wins.
    template <typename Part>
    Part* firstPresent (const std::array<std::unique_ptr<Part>, SVGButton::numStates>& parts, std::initializer_list<int> states)
    {
        for (auto state : states)
            if (parts[(size_t) state] != nullptr)
                return parts[(size_t) state].get();

        return nullptr;
    }

    bool hasAny (const std::array<std::unique_ptr<juce::Drawable>, SVGButton::numStates>& images)
    {
        return std::any_of (images.begin(), images.end(), [] (const auto& image) { return image != nullptr; });
    }
} // namespace

SVGButton::SVGButton (const juce::String& name)
    : juce::Button (name)
{
    setButtonText ({});
    juce::Button::addListener (this);
    // Called here so the initial state is applied at once; the copy constructor leaves this to its
    // owner.
    buttonStateChanged();
}

SVGButton::SVGButton (const SVGButton& other)
    : juce::Button (other.getName())
{
    setButtonText ({});
    juce::Button::addListener (this);
    setBounds (other.getBounds());

    for (size_t state = 0; state < numStates; ++state)
    {
        if (auto* label = other.stateLabels[state].get())
            stateLabels[state] = label->createCopy();

        if (auto* image = other.stateImages[state].get())
        {
            stateImages[state] = image->createCopy();
            stateImages[state]->setBounds (image->getBounds());
        }
    }
}

SVGButton::~SVGButton()
{
    // The body runs before the state-label members are destroyed, so shownLabel still points at a
    // live label here.
    if (shownLabel != nullptr)
        shownLabel->removeListener (this);
}

void SVGButton::addListener (Listener* listener)
{
    listeners.add (listener);
}

void SVGButton::setStateImage (int state, std::unique_ptr<juce::Drawable> image)
{
    if (! juce::isPositiveAndBelow (state, numStates))
        return;

    auto& slot = stateImages[(size_t) state];

    // A slot that is being shown is detached first, so the button never keeps a deleted drawable
    // as a child. Nothing new shows until buttonStateChanged runs again.
    if (slot.get() == shownImage)
        showImage (nullptr);

    slot = std::move (image);
}

void SVGButton::setStateLabel (int state, std::unique_ptr<SVGLabel> label)
{
    if (! juce::isPositiveAndBelow (state, numStates))
        return;

    auto& slot = stateLabels[(size_t) state];

    if (slot.get() == shownLabel)
        showLabel (nullptr);

    slot = std::move (label);
}

juce::Drawable* SVGButton::getStateImage (int state) const noexcept
{
    return juce::isPositiveAndBelow (state, numStates) ? stateImages[(size_t) state].get() : nullptr;
}

SVGLabel* SVGButton::getStateLabel (int state) const noexcept
{
    return juce::isPositiveAndBelow (state, numStates) ? stateLabels[(size_t) state].get() : nullptr;
}

void SVGButton::makeStatePartsRelative (juce::Point<int> origin)
{
    for (auto& image : stateImages)
        if (image != nullptr)
            image->setTopLeftPosition (image->getPosition() - origin);

    for (auto& label : stateLabels)
        if (label != nullptr)
            label->setTopLeftPosition (label->getPosition() - origin);
}

void SVGButton::setLabelText (const juce::String& text)
{
    labelText = text;
}

int SVGButton::currentLook() const
{
    if (! isEnabled())
        return disabled;

    const auto state = getState();

    // A press with the pop-up modifier keeps the over look, because that press goes to the
    // MIDI-learn menu.
    if (state == buttonDown && ! juce::ModifierKeys::getCurrentModifiers().isPopupMenu())
        return down;

    return state == buttonNormal ? normal : over;
}

void SVGButton::buttonStateChanged()
{
    repaint();

    // Example: a toggled-on button under the mouse uses slot 4 + 1 = 5.
    const auto t = getToggleState() ? 4 : 0;
    const auto d = currentLook();
    const auto i = t + d;
    auto alpha = 1.0f;

    auto* image = stateImages[(size_t) i].get();
    auto* label = stateLabels[(size_t) i].get();

    if (image == nullptr)
    {
        // A missing over or down image falls back to this toggle state's normal image, then to the
        // off normal image. For example, slot 6 tries 4 and then 0.
        if (d == over || d == down)
            image = firstPresent (stateImages, { t, 0 });
        else if (d == disabled)
        {
            // A missing disabled image uses the off-disabled slot 3 even when the button is on. If
            // that slot is empty too, the normal image is shown at 0.4 alpha.
            image = stateImages[disabled].get();

            if (image == nullptr)
            {
                alpha = 0.4f;
                image = firstPresent (stateImages, { t, 0 });
            }
        }
        else
            image = stateImages[0].get();
    }

    if (label == nullptr)
    {
        if (d == over || d == down)
            label = firstPresent (stateLabels, { t, 0 });
        else if (d == disabled && ! hasAny (stateImages))
            label = firstPresent (stateLabels, { t, 0 });
        else
            label = stateLabels[0].get();
    }

    showImage (image);
    showLabel (label);

    if (shownLabel != nullptr)
    {
        // The button's own text, set by a combo box for example, takes precedence over labelText.
        shownLabel->setText (getButtonText().isEmpty() ? labelText : getButtonText(), juce::dontSendNotification);
        shownLabel->setAlpha (alpha);
    }

    if (shownImage != nullptr)
    {
        shownImage->setAlpha (alpha);
        // Pushed to the back so the label draws over the image.
        shownImage->toBack();
    }
}

void SVGButton::showImage (juce::Drawable* image)
{
    if (image == shownImage)
        return;

    if (shownImage != nullptr)
        removeChildComponent (shownImage);

    shownImage = image;

    if (shownImage != nullptr)
    {
        // The button itself keeps receiving the mouse through the shown image.
        shownImage->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (shownImage);
    }
}

void SVGButton::showLabel (SVGLabel* label)
{
    if (label == shownLabel)
        return;

    if (shownLabel != nullptr)
    {
        removeChildComponent (shownLabel);
        shownLabel->removeListener (this);
    }

    shownLabel = label;

    if (shownLabel != nullptr)
    {
        shownLabel->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (shownLabel);
        // The button listens so that edits of the shown label reach its listeners through
        // labelTextChanged.
        shownLabel->addListener (this);
    }
}

void SVGButton::mouseDown (const juce::MouseEvent& e)
{
    // When opensMidiLearnMenu accepts the event, the menu replaces the press. mouseUp also skips
    // the base class then, so no click fires.
    if (opensMidiLearnMenu (e))
        showMidiLearnMenu (*this);
    else
        juce::Button::mouseDown (e);
}

void SVGButton::mouseDrag (const juce::MouseEvent&)
{
    // Dragging never changes the look or the state: a press dragged off still clicks.
}

void SVGButton::mouseUp (const juce::MouseEvent& e)
{
    if (! opensMidiLearnMenu (e))
        juce::Button::mouseUp (e);
}

void SVGButton::enablementChanged()
{
    juce::Button::enablementChanged();
    // Picks the disabled or enabled image and label at once.
    buttonStateChanged();
}

void SVGButton::paintButton (juce::Graphics& g, bool, bool)
{
    // The fill is transparent black unless backgroundColour is changed; the drawings are child
    // components.
    g.fillAll (backgroundColour);
}

void SVGButton::buttonClicked (juce::Button*)
{
    // Passing *this lets the walk stop if a listener deletes the button.
    listeners.call (*this, [this] (Listener& l) { l.buttonClicked (this); });
}

void SVGButton::buttonStateChanged (juce::Button*)
{
    listeners.call (*this, [this] (Listener& l) { l.buttonStateChanged (this); });
}

void SVGButton::labelTextChanged (SVGLabel* label)
{
    listeners.call (*this, [label] (Listener& l) { l.labelTextChanged (label); });
}

} // namespace zan
