#pragma once

#include "BuiltPlugins.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>

/** What the trials share to drive the built plug-ins as a host does: instances running blocks on
    an audio thread of their own under a play head that plays, the message loop, and audio files
    made with sox. */
namespace tessaroon::trial
{

using test::BuiltPlugin;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** Lets the message loop run, as a host's does between its calls. [message] */
void work (int milliseconds);

/** A transport playing from the start in 4/4 at `bpm`, moved on by the blocks that ran. */
class PlayingHead : public juce::AudioPlayHead
{
public:
    explicit PlayingHead (double bpmToPlay) : bpm (bpmToPlay) {}

    juce::Optional<PositionInfo> getPosition() const override;

    /** [audio] */
    void advance (int samples) noexcept { position += samples; }

private:
    const double bpm;
    std::atomic<juce::int64> position { 0 };
};

/** An instance as a host runs it: blocks of silent input on a thread of its own, `speed` times
    faster than real time, under a head playing at `bpm`. */
class RunningInstance : private juce::Thread
{
public:
    RunningInstance (std::unique_ptr<juce::AudioPluginInstance> created, double bpm, double speed);
    ~RunningInstance() override;

    /** A host opening a project sets the state before it starts the audio. [message] */
    void setState (const juce::MemoryBlock& state);
    /** [message] */
    void start();
    /** The state, as a project save asks for it. [message] */
    juce::MemoryBlock getState();

    /** Sets the host parameter named `name` on for a few blocks and off again, as host automation
        of a switch does; false when there is no such parameter. [message] */
    bool trigger (const juce::String& name);
    /** Sets the host parameter named `name` to `value` (0..1); false when there is none. [message] */
    bool set (const juce::String& name, float value);

    /** The loudest output sample since the last call. */
    float takePeak() noexcept { return peak.exchange (0.0f); }

private:
    void run() override;
    void notePeak (const juce::AudioBuffer<float>& buffer) noexcept;

    std::unique_ptr<juce::AudioPluginInstance> instance;
    PlayingHead head;
    const double speed;
    std::atomic<float> peak { 0.0f };
};

/** Instances of one built plug-in. */
class Host
{
public:
    explicit Host (const BuiltPlugin& plugin);

    bool isFound() const { return description.fileOrIdentifier.isNotEmpty(); }

    /** A new instance, given `state` unless it is empty, prepared and running; nothing if it
        cannot be made. [message] */
    std::unique_ptr<RunningInstance> open (const juce::MemoryBlock& state = {}, double bpm = 120.0, double speed = 1.0);

private:
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;
};

/** Runs a tool with the arguments; false when it failed, which it prints. */
bool runTool (const juce::StringArray& arguments);

/** A stereo sine of `seconds` at half scale made by sox, in the format the file's extension names. */
juce::File makeSine (const juce::File& file, double seconds, double rate, int bits);

} // namespace tessaroon::trial
