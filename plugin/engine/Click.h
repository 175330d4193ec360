#pragma once

#include <ParamGroups.h>

#include <juce_audio_formats/juce_audio_formats.h>

/**
    The metronome: a parameter group of its own ("Click", child group 1 of the processor's tree),
    so its settings travel with the state and the default settings.

    Threads: the parameters change on the thread of the change; trigger and render run on the
    audio thread.

    Until the metronome is built, trigger and render are placeholders that produce no sound; the
    parameters, their defaults and the call points are final.
*/
class Click : public PluginParameters::ParamGroup
{
public:
    /** Registry indices of the group's parameters. */
    enum ParamIndex
    {
        muteIndex,
        gainIndex,
        startWithPlayIndex,
        fileNameIndex,
        fileContentIndex,
        patternSizeIndex,
        numParams
    };

    static constexpr int patternLength = 100;

    /** formats and pool are the processor's and outlive the group; the built-in sample is
        static data. [message] */
    Click (juce::AudioFormatManager& formats, juce::ThreadPool& pool, const void* builtInSample, int builtInSize);

    void addParameters() override;

    /** A beat at sample offset of the current block. Placeholder: no click is queued yet. [audio] */
    void trigger (int offset);
    /** Mixes the pending clicks into the block. Placeholder: adds nothing yet. [audio] */
    void render (juce::AudioBuffer<float>& buffer);
    /** Drops the pending clicks (a tempo change). [audio] */
    void clearTriggers() noexcept;
    /** The processor's block size and rate; a changed rate needs a new sample. [message] */
    void prepare (int newBlockSize, double newSampleRate);

    std::array<int, patternLength> pattern;
    int patternSize = 4;
    int patternIndex = 0;
    double sampleRate = 0.0;
    int blockSize = 0;
    juce::AudioFormatManager* formatManager;
    juce::ThreadPool* pool;
    bool mute = true;
    float gain = 0.1258925f;
    bool startWithPlay = true;
    juce::String fileName;
    juce::String fileContent;
    const void* builtInSample;
    int builtInSize;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Click)
};
