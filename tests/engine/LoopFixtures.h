#pragma once

#include "ScriptedPlayHead.h"

#include <engine/processor/MyPluginProcessor.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <optional>
#include <thread>
#include <vector>

/** Audio fixtures for the loop player's tests: generated files, reading them back, and running a
    processor while collecting what its loop played. */
namespace tessaroon::test
{

/** A buffer of `channels` channels whose sample i is value (i) in every channel. */
juce::AudioBuffer<float> makeAudio (int channels, int length, const std::function<float (int)>& value);

/** A file or folder at path below the test's own documents folder. */
inline juce::File documents (const juce::String& path)
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile (path);
}

/** A ramp from 0 (silent first sample), different at every sample of a test. */
inline float ramp (int i) { return static_cast<float> (i) * 1.0e-6f; }

/** Writes audio to file in format (WAV when none), 32-bit float for WAV unless bits is given;
    returns the file. */
juce::File writeAudio (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits = 32,
                       juce::AudioFormat* format = nullptr);

/** An audio file read back whole. */
struct AudioFile
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
};

/** Reads any audio file the processor's formats know, or nothing. */
std::optional<AudioFile> readAudio (const juce::File& file);

/** Runs numSamples samples through the driver in its blocks and returns channel `channel` of what
    the loop player rendered (the processor's playerBuffer). */
std::vector<float> collectLoop (BlockDriver& driver, MyPluginProcessor& processor, juce::int64 numSamples, int channel = 0);

/** Waits until the processor's job pool has nothing left (jobs may queue more jobs). */
bool drainJobs (MyPluginProcessor& processor, int timeoutMs = 20000);

/** Records a take of `length` samples of `value` on recorder `recorderIndex` of the prepared
    processor, as the take cycle does, and waits until the recorder has closed it: a real take with
    its own generation, which the hand-over to the player then names. */
void recordTake (MyPluginProcessor& processor, int recorderIndex, int length, float value);

/** Loads file on the calling thread as the LoadFile job would, with the given bars and tempo. */
void loadInto (MyPluginProcessor& processor, const juce::File& file, int bars, double bpm = 0.0, int undoable = 1);

/** Holds the processor's lock on another thread, as a long load does, until release(). */
class LockHolder
{
public:
    explicit LockHolder (MyPluginProcessor& processor)
        : thread ([this, &processor]
                  {
                      const juce::ScopedLock sl (processor.lock);
                      held.signal();
                      released.wait (20000);
                  })
    {
    }

    ~LockHolder() { release(); }

    bool waitUntilHeld() { return held.wait (20000); }

    void release()
    {
        released.signal();

        if (thread.joinable())
            thread.join();
    }

private:
    juce::WaitableEvent held, released;
    std::thread thread;
};

/** Sets a parameter of the processor as the editor does, so that the engine reacts to it. */
void set (MyPluginProcessor& processor, int paramIndex, const juce::var& value);

/** Triggers a switch parameter of the processor as the editor does. */
void trigger (MyPluginProcessor& processor, int paramIndex);

/** Holds a job lane's (or pool's) one thread until opened, as a disk that does not answer holds a
    save, so that a test sees what is queued behind it. It lets go on its own after 30 s. */
class GateJob : public juce::ThreadPoolJob
{
public:
    explicit GateJob (juce::WaitableEvent& opened) : juce::ThreadPoolJob ("GateJob"), gate (opened) {}

    JobStatus runJob() override
    {
        gate.wait (30000);
        return jobHasFinished;
    }

private:
    juce::WaitableEvent& gate;
};

} // namespace tessaroon::test
