#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class MyPluginProcessor;

/**
    The take cycle's and the recorders' call points in the block processing: every place where
    the block processing hands audio to the running take or reaches a take boundary goes
    through this class.

    For now it stands in for the take cycle and the two recorders: it records no audio. At a
    boundary it takes over the working tempo, time signature, start mode and take length, as
    the take cycle does before it switches recorders; and it counts the boundaries and the
    samples it is handed, so the grid that drives it can be observed.

    Threads: everything on the audio thread, except prepare (message thread, or the first
    running block) and shutdown (the processor's destructor).
*/
class TakeCycle
{
public:
    explicit TakeCycle (MyPluginProcessor& owner);

    /** The recorders' rate, block size and channel count (c). */
    void prepare (int numChannels, int blockSize, double sampleRate);

    /** A take boundary at engine sample boundarySample: the first take of a run (firstStart), a
        completed take, or a take closed by a host loop wrap. [audio] */
    void endTake (bool firstStart, bool playerChangedAtBoundary, juce::int64 boundarySample);
    /** A beat of the running take was counted: the place where a requested restart is tested. [audio] */
    void beatCounted();
    /** The run stopped: close and, as asked, save the running take. [audio] */
    void handleStopped();
    /** Whether the current recorder has written its whole take. [audio] */
    bool currentTakeComplete() const noexcept;

    /** Silence detection on samples [start, start + numSamples) of the recorded input. [audio] */
    void scanForSignal (const juce::AudioBuffer<float>& input, int start, int numSamples);
    /** Appends samples [start, start + numSamples) to the running take, with the loop mixed in
        when withLoop is set. [audio] */
    void write (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& loop, bool withLoop, int start,
                int numSamples);

    /** Stops both recorders, the running take filled up to its length. [message, destructor] */
    void shutdown();

    /** Take boundaries handed over so far. */
    int boundaries = 0;
    /** Engine sample of the last boundary (-1: none). */
    juce::int64 lastBoundarySample = -1;
    /** Samples handed to write so far. */
    juce::int64 samplesWritten = 0;

private:
    MyPluginProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TakeCycle)
};
