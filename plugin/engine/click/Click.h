#pragma once

#include <ParamGroups.h>

#include "engine/files/AudioDecoding.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

namespace tessaroon
{

/**
    The metronome: a parameter group ("Click") that plays a short sample on the beats.

    Threads:
    - [audio] trigger and render. The audio thread owns the sample that plays and the pending
      clicks (a fixed array: nothing allocates). It swaps in a newly loaded sample with a try-lock,
      so it never waits for a load.
    - [job] loadSample, on the engine's pool: reads and converts the next sample without the lock,
      then takes the lock only to hand it over.
    - [message/host] parameter changes and bulk loads queue a load; other threads ask for the
      pending clicks to be dropped through an atomic flag (requestTriggersCleared).
    `fileName` and `fileContent` are written by the change path, state loads, resets and the load
    job, and read by the load job and state saving, always under `contentLock` (their parameters
    take it for every write; neither is automatable, so the audio thread never waits for it).
*/
class Click : public PluginParameters::ParamGroup
{
public:
    enum ParamIndex { muteIndex, gainIndex, startWithPlayIndex, fileNameIndex, fileContentIndex, patternSizeIndex };

    static constexpr int patternLength = 100;
    /** Clicks that can sound at once; more are dropped. A click lasts far less than a beat. */
    static constexpr int maxTriggers = 32;
    /** The largest sound file whose bytes the state carries. */
    static constexpr size_t maxContentBytes = 32 * 1024 * 1024;
    /** The channels of a sound that play: left, and right when it has one. */
    static constexpr int maxChannels = 2;

    Click (juce::AudioFormatManager& formats, juce::ThreadPool& jobPool, const void* builtInSampleData, int builtInSampleSize);
    ~Click() override;

    void addParameters() override;
    /** A new file name loads its sound. */
    void parameterChanged (int paramIndex, int source) override;
    /** A bulk load (state, default settings) loads the sound it names. */
    void afterBulkChange() override;
    /** Saves under `contentLock`, so the state never sees a half-written `fileContent`. */
    void saveToXml (juce::XmlElement* parentElement, bool ownElement, bool recursive, int mode) override;
    void applyLoadedValues (bool force, bool setChanged, bool recursive) override;
    void applyLoadedValuesSilently (bool recursive) override;

    /** Takes the host's block size and, when the rate changed, converts the sound to it. [message] */
    void prepare (double newSampleRate, int newBlockSize);

    /** A beat at this offset of the current block: queues a click when the pattern asks for one. [audio] */
    void trigger (int offset);
    /** Mixes the pending clicks into the block's first two channels. [audio] */
    void render (juce::AudioBuffer<float>& buffer);
    /** Asks the audio thread to drop every pending click (a tempo latch). [any thread] */
    void requestTriggersCleared() noexcept { clearRequested = true; }

    /** Reads the chosen file, the sound carried in the state or the built-in click, and converts
        it to the current rate. [job] */
    void loadSample();
    /** Queues loadSample on the pool. [any thread] */
    void queueLoad();

    /** Length in frames of the sample that plays. [audio] */
    int getSampleLength() const noexcept { return sample->getNumSamples(); }
    int getNumPendingClicks() const noexcept { return numTriggers; }

    int pattern[patternLength];
    int patternSize = 4;
    int patternIndex = 0;
    std::atomic<double> sampleRate { 0.0 };
    int blockSize = 0;
    juce::AudioFormatManager* formatManager;
    juce::ThreadPool* pool;
    std::atomic<bool> loading { false };
    bool mute = true;
    float gain = 0.1258925f;
    bool startWithPlay = true;
    juce::String fileName;
    juce::String fileContent;
    const void* builtInSample;
    int builtInSize;

    /** Guards `fileContent` between the load job and state saving. */
    juce::CriticalSection contentLock;

private:
    class LoadClick;

    /** The chosen file's audio (refreshing fileContent from it), else the carried bytes', else
        the built-in click's; nothing when the source does not decode. [job] */
    std::optional<DecodedAudio> decodeSource();
    void finishLoad();
    /** Swaps in a newly loaded sample, dropping the pending clicks of the old one. [audio] */
    void adoptLoadedSample();
    void mixTrigger (int& position, juce::AudioBuffer<float>& buffer);

    /** Pending clicks: -o starts at offset o of this block; p >= 0 has played p samples. [audio] */
    std::array<int, maxTriggers> triggers {};
    int numTriggers = 0;
    std::atomic<bool> clearRequested { false };

    /** The sample that plays; only the audio thread touches it. */
    std::unique_ptr<juce::AudioBuffer<float>> sample;
    /** The next sample and its ready flag, handed over under `lock`. */
    std::unique_ptr<juce::AudioBuffer<float>> nextSample;
    bool sampleReady = false;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Click)
};

} // namespace tessaroon
