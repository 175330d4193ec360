/*
 * A minimal juce::AudioProcessor with a stereo input and output bus. It leaves the input channels
 * as they are, clears any output channels beyond them and gives fixed, empty answers for programs,
 * state and editor.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tessaroon::test
{

/** JUCE's empty plug-in, the baseline of the benchmarks: stereo in and out, the audio passes
    through untouched, no parameters, no state, no editor. */
class PassThroughProcessor : public juce::AudioProcessor
{
public:
    PassThroughProcessor()
        : AudioProcessor (BusesProperties()
                              .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    const juce::String getName() const override { return "PassThrough"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        // Output channels past the input count carry no input and would keep whatever the buffer
        // held; with both buses stereo the loop runs zero times.
        for (auto ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
            buffer.clear (ch, 0, buffer.getNumSamples());
    }

    double getTailLengthSeconds() const override { return 0.0; }
    // MIDI is reported in and out, and processBlock leaves the MidiBuffer as it is, so incoming
    // events pass through unchanged.
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    // One program, since JUCE expects getNumPrograms to return at least 1.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

} // namespace tessaroon::test
