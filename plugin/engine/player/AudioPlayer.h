#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cmath>
#include <memory>

namespace tessaroon
{

/**
    One player slot's loop: the audio of the slot's "playing.wav", held in memory and played from
    a read position, with a fade-in after every start or jump, a fade-out before the host's loop
    point and, once, a crossfade of its loop end into the loop that is about to replace it.

    The audio is read whole when the player is built, so playing it never touches the disk.

    Threads:
    - built, and prepared for a switch (prepareSwitchTo), on job threads under the processor's
      lock, before or while the audio thread plays it;
    - read position, fades and renderBlock on the audio thread only;
    - loopLength may be set by any thread (parameter reactions) and is atomic; the rates are
      atomic because prepareToPlay runs on the message thread while jobs may read them;
    - the tail and its two flags belong to whoever holds the processor's lock: a job fills them,
      the audio thread plays them only in runs during which it holds that lock (allowTail).
*/
class AudioPlayer
{
public:
    /** A player built by open, or why there is none. */
    struct Opened
    {
        std::unique_ptr<AudioPlayer> player;
        juce::Result result { juce::Result::ok() };
    };

    /** A player on file, its audio (the first two channels) read into memory a second at a time.
        None when no registered format reads the file, when it is empty or too long for memory,
        when it reads short (the system fails to read it, or it ends before the length its header
        gives), or when the job is asked to stop (the engine is going) between two pieces. [job] */
    static Opened open (const juce::File& file, juce::AudioFormatManager& formats, int blockSize, double sampleRate,
                        double crossFadeSeconds);

    /** Takes the host's block size and rate; the player fades in when it next plays. [message,
        while no block runs] */
    void prepareToPlay (int samplesPerBlock, double rate);

    /** The next run starts with a fade-in over fadeTime. [audio, or a job before the player is
        handed over] */
    void restartFade() noexcept;

    /** Renders numSamples samples from the read position into channels 0 and 1 (0 only for a
        one-channel buffer) of destination from start, with the fades; the read position moves
        on by numSamples. hostLoopEnd: the host's loop point falls in this block. allowTail: the
        caller holds the processor's lock, so the tail crossfade may play. [audio] */
    void renderBlock (juce::AudioBuffer<float>& destination, int start, int numSamples, bool hostLoopEnd, bool allowTail);

    /** Fills this player's tail with the last samples of next's loop and arms the crossfade; next
        is rewound to 0. Returns whether this player has not yet entered its own final crossfade
        region. [job, under the processor's lock] */
    bool prepareSwitchTo (AudioPlayer& next);

    void setNextReadPosition (juce::int64 position) noexcept { readPosition.store (position, std::memory_order_relaxed); }
    juce::int64 getNextReadPosition() const noexcept { return readPosition.load (std::memory_order_relaxed); }
    /** The number of samples in the file. */
    juce::int64 getTotalLength() const noexcept { return audio.getNumSamples(); }
    /** The sample rate of the file the player was built from. */
    double getFileSampleRate() const noexcept { return fileSampleRate; }
    /** Whether the audio plays at its own speed at `rate`: a WAV names its rate in whole hertz. */
    bool holdsAudioAt (double rate) const noexcept { return std::abs (fileSampleRate - rate) < 1.0; }
    /** Sample i of channel c of the file (c beyond the file's channels reads its last one). */
    float getSample (int channel, int index) const noexcept;

    /** Fade length in samples at the current rate: floor (rate · fadeTime). */
    int fadeLength() const noexcept;

    int fadeCounter = 0;           ///< samples left in the running fade-in; 0: none [audio]
    double fadeTime = 0.01;        ///< fade length in seconds
    double crossFadeSeconds = 0.05;
    std::atomic<double> sampleRate { 0.0 };
    std::atomic<int> blockSize { 0 };
    std::atomic<juce::int64> loopLength { 0 };
    int numChannels = 0;           ///< channels of the file
    bool tailPending = false;      ///< the crossfade plays at the end of this loop [under lock]
    bool tailStarted = false;      ///< the crossfade has begun [under lock]
    bool fromTake = false;         ///< a take with too little signal: deleted, not kept, when replaced

private:
    /** Sizes the audio for reader's length (its first two channels), unread. */
    AudioPlayer (const juce::AudioFormatReader& reader, int blockSize, double sampleRate, double crossFadeSeconds);

    void readInto (juce::AudioBuffer<float>& destination, int start, int numSamples, juce::int64 from) const noexcept;
    void applyFadeIn (juce::AudioBuffer<float>& destination, int start, int beforeLoopEnd) noexcept;
    void applyHostLoopFadeOut (juce::AudioBuffer<float>& destination, int start, int beforeLoopEnd) const noexcept;
    void applyTail (juce::AudioBuffer<float>& destination, int start, int numSamples, juce::int64 from, int beforeLoopEnd) noexcept;

    juce::AudioBuffer<float> audio;
    /** The last samples of the next loop (at least two channels). */
    juce::AudioBuffer<float> tail;
    double fileSampleRate = 0.0;
    std::atomic<juce::int64> readPosition { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioPlayer)
};

} // namespace tessaroon
