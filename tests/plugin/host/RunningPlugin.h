#pragma once

#include "BuiltPlugins.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>

/** The built plug-ins run as a host runs them, for the trials that drive them: found through the
    format's own scan, given a state, prepared, and fed blocks in real time on a thread of their
    own under a transport at 120 bpm in 4/4. */
namespace tessaroon::test
{

/** How the trials run the plug-ins: at 48 kHz in blocks of 512, the transport at 120 bpm. */
constexpr double trialSampleRate = 48000.0;
constexpr int trialBlockSize = 512;
constexpr double trialBpm = 120.0;

/** Lets the message loop run, as a host's does between its calls. [message] */
void work (int milliseconds);

/** A transport from the start at trialBpm in 4/4, moved on by the blocks that ran while it plays. */
class PlayingHead : public juce::AudioPlayHead
{
public:
    explicit PlayingHead (double rateToCount) : rate (rateToCount) {}

    juce::Optional<PositionInfo> getPosition() const override;

    /** [audio] */
    void advance (int samples) noexcept
    {
        if (playing)
            position += samples;
    }

    /** The samples played since the start. [any] */
    juce::int64 getSamplePosition() const noexcept { return position; }

    /** Whether the transport plays; the host's Play and Stop. [any] */
    std::atomic<bool> playing { true };

private:
    const double rate;
    std::atomic<juce::int64> position { 0 };
};

/** An instance as a host runs it: blocks of silent input in real time on a thread of its own. */
class RunningInstance : private juce::Thread
{
public:
    RunningInstance (std::unique_ptr<juce::AudioPluginInstance> created, double rateToRun);
    ~RunningInstance() override;

    /** A host opening a project sets the state before it starts the audio. [message] */
    void setState (const juce::MemoryBlock& state);
    /** [message] */
    void start();
    /** The state, as a project save asks for it. [message] */
    juce::MemoryBlock getState();

    /** Sets the host parameter named `name` on for holdMs and off again, as host automation of a
        switch does; false when there is no such parameter. [message] */
    bool trigger (const juce::String& name, int holdMs = 100);

    /** The loudest output sample since the last call. */
    float takePeak() noexcept { return peak.exchange (0.0f); }
    /** Output channel 0 in the middle of the last block, and the transport's sample there. */
    float getLastLevel() const noexcept { return lastLevel; }
    juce::int64 getLastLevelPosition() const noexcept { return lastLevelPosition; }

    const double rate;
    PlayingHead head;

private:
    void run() override;
    void noteOutput (const juce::AudioBuffer<float>& buffer, juce::int64 position) noexcept;

    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::atomic<float> peak { 0.0f };
    std::atomic<float> lastLevel { 0.0f };
    std::atomic<juce::int64> lastLevelPosition { -1 };
};

class PluginHost;

/** Runs `trial` on a host of each built plug-in, the VST3 then the LV2, after a line that names it
    (or says it was not found). The command line's `--vst3 <bundle>` and `--lv2 <bundle>` name
    another build's plug-ins. [message] */
void forEachBuiltPlugin (int argc, char** argv, const std::function<void (PluginHost&)>& trial);

/** Instances of one built plug-in. */
class PluginHost
{
public:
    explicit PluginHost (const BuiltPlugin& plugin);

    bool isFound() const { return description.fileOrIdentifier.isNotEmpty(); }

    /** A new instance, given `state` unless it is empty, prepared and running at `rate`; nothing
        if it cannot be made. [message] */
    std::unique_ptr<RunningInstance> open (const juce::MemoryBlock& state = {}, double rate = trialSampleRate);

private:
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;
};

} // namespace tessaroon::test
