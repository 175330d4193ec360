#pragma once

#include <DialogComponentContent.h>

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Stand-ins for classes that later parts of the program build: the settings page and the two
    look-and-feels, which the processor owns. Each has the construction and destruction point of
    the class it stands for; none draws anything yet.
*/
namespace tessaroon::placeholder
{

/** The settings page, a content of the overlay dialog. */
class SettingsComponent : public PluginParameters::DialogComponentContent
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
