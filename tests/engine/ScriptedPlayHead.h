#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>

namespace tessaroon
{
class MyPluginProcessor;
}

namespace tessaroon::test
{

/**
    A play head whose answers a test scripts: a transport at a ppq position, tempo and time
    signature that plays or stands still, moved on by each block the test runs; it can also
    report nothing, report no ppq (as JUCE's LV2 wrapper often does) or no tempo, round its ppq, repeat a
    position or jump.
*/
class ScriptedPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override;

    /** Plays from ppq at the given tempo and time signature. */
    void play (double ppq, double bpm = 120.0, int numerator = 4, int denominator = 4);
    /** Stands still at ppq. */
    void stop (double ppq = 0.0);
    /** Moves the position on by one block of numSamples, as a playing host does. */
    void advance (int numSamples, double sampleRate);

    bool reportsPosition = true;
    bool reportsPpq = true;
    /** Whether the report carries the tempo and time signature (a host without a timebase
        master sends neither). */
    bool reportsTempo = true;
    /** The reported ppq is rounded to a multiple of this, as some hosts do (0: exact). */
    double ppqStep = 0.0;
    /** Whether the report carries the position of the last bar start. */
    bool reportsBarStart = true;
    /** Where the bars of the current time signature are counted from, in quarter notes: a host
        changes its time signature on a bar line and counts its bars on from there. */
    double barOrigin = 0.0;
    double ppq = 0.0;
    double bpm = 120.0;
    int numerator = 4;
    int denominator = 4;
    bool playing = false;
    bool looping = false;
    /** The host's sample position, reported with the ppq. */
    juce::int64 timeInSamples = 0;
};

/**
    Drives a processor block by block: fills the input with a known signal, runs processBlock
    with the scripted play head, and moves the play head on.

    A test runs blocks far faster than real time. For a MyPluginProcessor the driver therefore
    waits after each block until the recorders' writers have caught up as they would in real time
    (unless keepUpWithWriters is cleared): the other recorder's take closed, the running take
    opened and announced by its writer (which in real time happens within milliseconds, long
    before a take ends), its FIFO less than half full; and unless keepUpWithJobs is cleared, until
    the job lanes are idle.
*/
class BlockDriver
{
public:
    BlockDriver (juce::AudioProcessor& processor, double sampleRate, int blockSize);

    /** Runs one block of numSamples (the prepared block size when 0); returns the buffer as
        the processor left it. */
    juce::AudioBuffer<float>& runBlock (int numSamples = 0);

    /** Runs blocks until the condition holds after one, at most maxSamples; true when it held. */
    bool runUntil (const std::function<bool()>& condition, juce::int64 maxSamples);

    /** Input of every channel at sample index i of the run (a ramp that never repeats within a
        test and never crosses zero). */
    static float inputAt (juce::int64 i, int channel);

    juce::AudioProcessor& processor;
    /** The engine whose recorders and jobs each block waits for: the processor itself when it is
        one, else (a processor that hosts the engine) whatever the test sets. */
    MyPluginProcessor* engine;
    ScriptedPlayHead head;
    /** The input at sample index i of the run and a channel; inputAt unless a test sets another. */
    std::function<float (juce::int64, int)> signal = inputAt;
    /** Whether each block waits for the recorders' writers; off for a test that holds a writer
        back, as a stalling disk does. */
    bool keepUpWithWriters = true;
    /** Whether each block waits for the processor's job lanes to run everything queued. */
    bool keepUpWithJobs = true;
    /** Runs on the block's thread just before processBlock, where a host applies its automation. */
    std::function<void()> beforeBlock;
    /** Whether beforeBlock and processBlock run with the thread marked as the audio thread, as
        they do in a host (AudioThreadScope); the waiting for writers and jobs runs unmarked. */
    bool markAudioThread = false;
    double sampleRate;
    int blockSize;
    juce::int64 samplesRun = 0;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;

private:
    /** The longest each block waits for the writers, and for the jobs. */
    static constexpr int keepUpTimeoutMs = 10000;

    void keepUpWithRecorders();
    void waitForWriters();

    /** Per recorder, the newest take whose writer is known to have opened and announced it. */
    std::array<juce::int64, 2> announcedTakes {};
};

} // namespace tessaroon::test
