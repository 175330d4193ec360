#pragma once

#include "ScriptedPlayHead.h"

#include <standalone/host/Host.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

namespace tessaroon::test
{

/**
    The program's Host with its plug-in, run offline on the message thread as the acceptance
    asks: 48 kHz, 256-sample blocks, a non-silent input. Takes are written as 32-bit float
    without a crossfade into an output folder of the rig's own, so that their lengths and
    contents can be checked. Each block waits for the plug-in's writers and jobs as real time
    would (BlockDriver). The transport stands until a test plays it.
*/
class HostRig
{
public:
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 256;
    static constexpr juce::int64 oneBar = 96000;

    HostRig();

    /** The plug-in's take length in bars, set while stopped. */
    void setTakeBars (int bars);
    /** Sets a plug-in parameter through the change path, as the editor does. */
    void setParam (int index, const juce::var& value);
    /** Sets the plug-in's tempo as the editor's tempo buttons do: the variable, then its
        notification through the change path. */
    void setBpm (double bpm);

    /** startButton on through the change path, and the transport running. */
    void play();

    /** Runs blocks until at least `total` samples have run since the rig began. */
    void runUntilSample (juce::int64 total);
    /** Waits until the recorder not running a take has closed its last one and the plug-in's
        jobs are done. */
    bool settle();

    /** The saved takes' names, sorted, and their lengths in frames. */
    juce::StringArray savedNames() const;
    juce::int64 savedLength (const juce::String& name) const;

    /** The input at sample index i of the run: a ramp that never repeats within a test, so a
        recorded sample tells where in the run it was taken (channel 0: inputIndexOf). */
    static float input (juce::int64 i, int channel);
    static juce::int64 inputIndexOf (float sample);

    /** The position the play head reported for the block that ran last. */
    juce::AudioPlayHead::PositionInfo lastPosition();

    standalone::Host host;
    MyPluginProcessor& plugin;
    BlockDriver driver;
    juce::File outputFolder;
};

/** A new plug-in for the program, its tree not yet registered. */
std::unique_ptr<MyPluginProcessor> programPlugin();

} // namespace tessaroon::test
