#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace PluginParameters
{

/** The overlay dialog an editor shows over its view (messages, the MIDI-learn panel, pages). */
class DialogComponent : public juce::Component
{
};

} // namespace PluginParameters
