#pragma once

#include "RecorderRig.h"
#include "ScriptedPlayHead.h"

#include <engine/processor/MyPluginProcessor.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

namespace tessaroon::test
{

/**
    A processor recording takes from a scripted host at 48 kHz and 120 bpm in 4/4, where one bar
    is 96000 samples, into an output folder of its own. Takes are written as 32-bit float without
    a crossfade unless a test asks otherwise, so that what a take holds can be compared with the
    input sample for sample. The host stands still until play.
*/
class TakeRig
{
public:
    static constexpr double rate = 48000.0;
    static constexpr juce::int64 oneBar = test::oneBar;

    explicit TakeRig (int blockSize = 480);

    /** Sets a parameter as the editor does, so that the engine reacts to it. */
    void set (int paramIndex, const juce::var& value);

    /** Takes of `bars` bars from now on (while stopped). */
    void setTakeBars (int bars);

    /** The host plays from ppq. */
    void play (double ppq = 0.0) { driver.head.play (ppq); }

    /** Runs blocks until `count` take boundaries have passed (the first take's start counts). */
    bool runToBoundary (int count);

    /** Runs blocks until at least `total` samples have run. */
    void runUntilSample (juce::int64 total);

    /** The host stops; the next block notices. */
    void stopHost();

    /** Waits until the job pool has run every queued job, StopRecorder included. */
    bool waitForJobs();

    /** Waits until every take job asked for so far (closes and saves) has run, whatever the
        player's lane is doing. */
    bool waitForTakeJobs();

    /** Waits until recorder `index` has closed its newest take. */
    bool waitForRecorder (int index);

    /** The file of recorder `index`'s newest take and what it holds. */
    juce::File takeFile (int index) const;
    std::optional<juce::AudioBuffer<float>> readTake (int index) const { return readWav (takeFile (index)); }

    /** The names of the WAV files in the output folder, sorted, and what one of them holds. */
    juce::StringArray savedNames() const;
    std::optional<juce::AudioBuffer<float>> readSaved (const juce::String& name) const;

    MyPluginProcessor processor { true };
    BlockDriver driver;
    juce::File outputFolder;
};

/** The names of the WAV files in folder, sorted. */
juce::StringArray savedWavNames (const juce::File& folder);

/** Expects folder to hold exactly `count` saved takes of one bar, "loop000(1)-120.wav" on, each
    the driver's input of its bar from the run's first sample. */
void expectOneBarTakesSaved (const juce::File& folder, int count);

/** Expects samples [from, to) of every channel of audio to be the driver's input from sample index
    firstInput on, times gain. */
void expectInput (const juce::AudioBuffer<float>& audio, int from, int to, juce::int64 firstInput, float gain = 1.0f);

/** Expects samples [from, to) of every channel of audio to be silent. */
void expectSilence (const juce::AudioBuffer<float>& audio, int from, int to);

} // namespace tessaroon::test
