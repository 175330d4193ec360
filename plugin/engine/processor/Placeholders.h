#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Stand-ins for classes that later parts of the program build: the dialog's text content and
    the settings page, which the processor owns. Each has the construction and destruction point
    of the class it stands for; none draws anything yet.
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

} // namespace tessaroon::placeholder
