#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Stand-ins for classes that later parts of the program build: the dialog's text content, the
    settings page and the two look-and-feels, which the processor owns. Each has the construction
    and destruction point of the class it stands for; none draws anything yet.
*/
namespace tessaroon::placeholder
{

/** The dialog's text content (messages, busy text). */
class DialogComponentText : public juce::Component
{
};

/** The settings page. */
class SettingsComponent : public juce::Component
{
};

/** The look-and-feel of the dialog's buttons and of the MIDI-learn menu. */
class MinimalFeel : public juce::LookAndFeel_V4
{
};

/** The plug-in's look-and-feel (the MIDI-learn panel's). */
class MyLookAndFeel : public juce::LookAndFeel_V4
{
};

} // namespace tessaroon::placeholder
