#pragma once

#include "MidiLearnClick.h"

namespace PluginParameters
{

/**
    A JUCE button that carries the MIDI-learn menu of its parameter: once bound, a pop-up-menu
    click (the right button) opens the menu and neither presses nor clicks the button; every
    other click, and every click on an unbound button, is the JUCE button's own. [message]
*/
template <typename ButtonBase>
class MidiLearnButton : public ButtonBase, public MidiLearnClick
{
public:
    using ButtonBase::ButtonBase;

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (opensMidiLearnMenu (e))
            showMidiLearnMenu (*this);
        else
            ButtonBase::mouseDown (e);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        if (! opensMidiLearnMenu (e))
            ButtonBase::mouseUp (e);
    }
};

/** A text button bound to a parameter, with its MIDI-learn menu. */
class ParamTextButton : public MidiLearnButton<juce::TextButton>
{
public:
    using MidiLearnButton::MidiLearnButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamTextButton)
};

/** A toggle button bound to a parameter, with its MIDI-learn menu. */
class ParamToggleButton : public MidiLearnButton<juce::ToggleButton>
{
public:
    using MidiLearnButton::MidiLearnButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamToggleButton)
};

} // namespace PluginParameters
