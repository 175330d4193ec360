#pragma once

#include <DialogComponentContent.h>

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Stand-in for a class that a later part of the program builds: the settings page, which the
    processor owns. It has the construction and destruction point of the class it stands for and
    draws nothing yet.
*/
namespace tessaroon::placeholder
{

/** The settings page, a content of the overlay dialog. */
class SettingsComponent : public PluginParameters::DialogComponentContent
{
};

} // namespace tessaroon::placeholder
