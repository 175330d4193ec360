#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace PluginParameters
{

/** The panel that learns and edits one MIDI-learn binding, shown in the overlay dialog. */
class MidiControlComponent : public juce::Component
{
};

} // namespace PluginParameters
