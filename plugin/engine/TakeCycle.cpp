/*
 * At each take boundary the processor's working time signature, tempo, start mode and bar count
 * are copied into its latched values, and the boundary count and sample are stored; write only
 * totals the samples it is handed, and the other call points do nothing.
 */
#include "TakeCycle.h"

#include "MyPluginProcessor.h"

TakeCycle::TakeCycle (MyPluginProcessor& owner) : processor (owner)
{
}

void TakeCycle::prepare (int numChannels, int blockSize, double sampleRate)
{
    juce::ignoreUnused (numChannels, blockSize, sampleRate);
}

void TakeCycle::endTake (bool firstStart, bool playerChangedAtBoundary, juce::int64 boundarySample)
{
    juce::ignoreUnused (firstStart, playerChangedAtBoundary);

    processor.latchTimeSignature();
    processor.latchBpm();
    processor.latchedStartMode = processor.startMode;
    // The take length is latched from recBars here, so a change to recBars reaches takeBars only
    // at the next boundary.
    processor.takeBars = processor.recBars;

    ++boundaries;
    lastBoundarySample = boundarySample;
}

void TakeCycle::beatCounted()
{
}

void TakeCycle::handleStopped()
{
}

bool TakeCycle::currentTakeComplete() const noexcept
{
    return false;
}

void TakeCycle::scanForSignal (const juce::AudioBuffer<float>& input, int start, int numSamples)
{
    juce::ignoreUnused (input, start, numSamples);
}

void TakeCycle::write (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& loop, bool withLoop,
                       int start, int numSamples)
{
    juce::ignoreUnused (input, loop, withLoop, start);
    // Counted whether or not withLoop is set.
    samplesWritten += numSamples;
}

void TakeCycle::shutdown()
{
}
