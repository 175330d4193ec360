#pragma once

#include "Param.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>

namespace PluginParameters
{

/**
    One MIDI-learn binding: a parameter driven by a note or a controller on one channel
    (1 to 16) or on every channel (0).
*/
class MidiControl
{
public:
    MidiControl (std::shared_ptr<Param> boundParam, const juce::var& minimum = false, const juce::var& maximum = true,
                 bool note = false, bool isToggle = false, int controlNumber = 0, int midiChannel = 0);

    /** Copies the binding's parameter, values, kind, number and channel. */
    MidiControl (const MidiControl& other);

    /** The binding's element, named after the parameter's ID. */
    std::unique_ptr<juce::XmlElement> toXml() const;

    /** Takes kind, number and channel from a note or controller message; ignores others. [audio] */
    void learnFromMessage (const juce::MidiMessage& message);

    /** Drives the bound parameter from a note or controller message that selected this binding.
        A bound switch fires only on a note-on or on a controller crossing 64 upwards, so a key
        press or a turned knob triggers it once. [audio] */
    void apply (const juce::MidiMessage& message);

    /** Whether a number and a channel select one of the processor's lookup lists. */
    static bool isValidAddress (int controlNumber, int midiChannel) noexcept;

    std::shared_ptr<Param> param;
    juce::var minValue;
    juce::var maxValue;
    bool isNote = false;
    bool toggle = false;
    signed char number = 0;
    signed char channel = 0;
    bool updated = false;
    /** Set by the panel when learning ends; the audio thread then deletes the learning binding. */
    std::atomic<bool> finished { false };

private:
    /** The last controller value this binding saw, for a switch's rising edge. [audio] */
    int lastControllerValue = 0;

    MidiControl& operator= (const MidiControl&) = delete;
    JUCE_LEAK_DETECTOR (MidiControl)
};

} // namespace PluginParameters
