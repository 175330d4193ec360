#include "engine/player/AudioPlayer.h"

#include "engine/dsp/Rounding.h"
#include "engine/files/AudioDecoding.h"
#include "engine/threads/JobLane.h"

#include <array>
#include <cmath>
#include <limits>

namespace tessaroon
{

namespace
{
    /** Below this the first sample of a start counts as silence: the audio needs no fade-in. */
    constexpr float silence = 0.000001f;

    int playedChannels (const juce::AudioBuffer<float>& buffer) noexcept
    {
        return juce::jmin (2, buffer.getNumChannels());
    }

    /** A file's stream that, once watched, notes every read that delivers less than was asked
        for: a reader asks only for what its header claims, so the file was cut short, or the
        system failed to read it (JUCE's readers fill such a gap with silence and go on). */
    class WatchedFileInput : public juce::InputStream
    {
    public:
        explicit WatchedFileInput (const juce::File& file) : input (file) {}

        const juce::Result& getStatus() const noexcept { return input.getStatus(); }
        void startWatching() noexcept { watching = true; }
        bool readShort() const noexcept { return cameShort; }

        juce::int64 getTotalLength() override { return input.getTotalLength(); }
        bool isExhausted() override { return input.isExhausted(); }
        juce::int64 getPosition() override { return input.getPosition(); }
        bool setPosition (juce::int64 position) override { return input.setPosition (position); }

        int read (void* destination, int bytes) override
        {
            const int got = input.read (destination, bytes);
            cameShort = cameShort || (watching && got < bytes);
            return got;
        }

    private:
        juce::FileInputStream input;
        bool watching = false;
        bool cameShort = false;
    };

    /** Reads all of audio's length from reader, about a second at a time: between two pieces
        the job looks whether it is asked to stop, so an engine going never waits for a long
        loop's opening. */
    juce::Result readPieces (juce::AudioFormatReader& reader, juce::AudioBuffer<float>& audio, const WatchedFileInput& input)
    {
        const int piece = juce::jlimit (4096, 1 << 20, juce::roundToInt (reader.sampleRate));
        const int length = audio.getNumSamples();

        for (int start = 0; start < length; start += piece)
        {
            if (JobLane::stopRequested())
                return AudioPieces::stopped();

            std::array<float*, 2> channels {};

            for (int channel = 0; channel < audio.getNumChannels(); ++channel)
                channels[static_cast<size_t> (channel)] = audio.getWritePointer (channel, start);

            const bool decoded = reader.read (channels.data(), audio.getNumChannels(), start, juce::jmin (piece, length - start));

            if (input.readShort())
                return juce::Result::fail (input.getStatus().failed() ? "it could not be read: " + input.getStatus().getErrorMessage()
                                                                      : juce::String ("it ends before its audio does"));

            if (! decoded)
                return juce::Result::fail ("its audio could not be decoded");
        }

        return juce::Result::ok();
    }
}

AudioPlayer::AudioPlayer (const juce::AudioFormatReader& reader, int blockSizeToUse, double rate, double crossFade)
    : crossFadeSeconds (crossFade),
      sampleRate (rate),
      blockSize (blockSizeToUse),
      numChannels (static_cast<int> (reader.numChannels)),
      tail (2, juce::jmax (0, static_cast<int> (std::floor (rate * crossFade)))),
      fileSampleRate (reader.sampleRate)
{
    // Not cleared: the read writes every sample, and clearing a long loop first would cost about
    // as long as a good part of reading it.
    audio.setSize (juce::jlimit (1, 2, numChannels), static_cast<int> (reader.lengthInSamples));
    tail.clear();
    loopLength = audio.getNumSamples();
}

AudioPlayer::Opened AudioPlayer::open (const juce::File& file, juce::AudioFormatManager& formats, int blockSize, double rate,
                                       double crossFade)
{
    auto input = std::make_unique<WatchedFileInput> (file);

    if (input->getStatus().failed())
        return { nullptr, juce::Result::fail ("it could not be opened: " + input->getStatus().getErrorMessage()) };

    auto& watched = *input;
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (input)));

    if (reader == nullptr)
        return { nullptr, juce::Result::fail ("no audio format reads it") };

    if (reader->numChannels < 1 || reader->lengthInSamples < 1)
        return { nullptr, juce::Result::fail ("it holds no audio") };

    std::unique_ptr<AudioPlayer> player;

    // A loop longer than the memory there is gives no player rather than ending the host.
    try
    {
        if (reader->lengthInSamples <= std::numeric_limits<int>::max())
            player.reset (new AudioPlayer (*reader, blockSize, rate, crossFade));
    }
    catch (const std::bad_alloc&)
    {
    }

    if (player == nullptr)
        return { nullptr, juce::Result::fail ("it is too long to hold in memory") };

    watched.startWatching();

    if (const auto read = readPieces (*reader, player->audio, watched); read.failed())
        return { nullptr, read };

    return { std::move (player), juce::Result::ok() };
}

void AudioPlayer::prepareToPlay (int samplesPerBlock, double rate)
{
    sampleRate = rate;
    blockSize = samplesPerBlock;
    fadeCounter = fadeLength();
}

int AudioPlayer::fadeLength() const noexcept
{
    return juce::jmax (0, static_cast<int> (std::floor (sampleRate.load (std::memory_order_relaxed) * fadeTime)));
}

void AudioPlayer::restartFade() noexcept
{
    fadeCounter = fadeLength();
}

float AudioPlayer::getSample (int channel, int index) const noexcept
{
    return audio.getSample (juce::jmin (channel, audio.getNumChannels() - 1), index);
}

//==============================================================================
void AudioPlayer::readInto (juce::AudioBuffer<float>& destination, int start, int numSamples, juce::int64 from) const noexcept
{
    const auto total = getTotalLength();
    // The part of the run that lies inside the file; before and after it the run is silent.
    const auto first = juce::jlimit<juce::int64> (0, numSamples, -from);
    const auto last = juce::jlimit<juce::int64> (first, numSamples, total - from);

    for (int channel = 0; channel < playedChannels (destination); ++channel)
    {
        destination.clear (channel, start, numSamples);

        if (last > first)
            destination.copyFrom (channel, start + static_cast<int> (first), audio,
                                  juce::jmin (channel, audio.getNumChannels() - 1), static_cast<int> (from + first),
                                  static_cast<int> (last - first));
    }
}

void AudioPlayer::renderBlock (juce::AudioBuffer<float>& destination, int start, int numSamples, bool hostLoopEnd, bool allowTail)
{
    if (numSamples <= 0)
        return;

    const auto from = getNextReadPosition();
    readInto (destination, start, numSamples, from);
    setNextReadPosition (from + numSamples);

    // The samples of the run that lie before the loop end.
    const auto beforeLoopEnd = static_cast<int> (juce::jlimit<juce::int64> (0, numSamples, loopLength.load() - from));

    if (fadeCounter > 0)
        applyFadeIn (destination, start, beforeLoopEnd);
    else if (hostLoopEnd)
        applyHostLoopFadeOut (destination, start, beforeLoopEnd);
    else if (allowTail && tailPending)
        applyTail (destination, start, numSamples, from, beforeLoopEnd);
}

void AudioPlayer::applyFadeIn (juce::AudioBuffer<float>& destination, int start, int beforeLoopEnd) noexcept
{
    const int length = fadeLength();
    int left = juce::jmin (fadeCounter, length);

    const auto silentAt = [&] (int channel) { return std::abs (destination.getSample (channel, start)) < silence; };
    const bool startsFromSilence = silentAt (0) && (playedChannels (destination) < 2 || silentAt (1));

    if (length <= 0 || (left == length && startsFromSilence))
    {
        fadeCounter = 0;
        return;
    }

    for (int k = 0; k < beforeLoopEnd && left > 0; ++k, --left)
    {
        const auto gain = static_cast<float> (length - left) / static_cast<float> (length);

        for (int channel = 0; channel < playedChannels (destination); ++channel)
            destination.setSample (channel, start + k, destination.getSample (channel, start + k) * gain);
    }

    fadeCounter = left;
}

void AudioPlayer::applyHostLoopFadeOut (juce::AudioBuffer<float>& destination, int start, int beforeLoopEnd) const noexcept
{
    const auto wanted = tessaroon::dsp::nearest (fadeTime * sampleRate.load (std::memory_order_relaxed));
    const int count = static_cast<int> (juce::jmin<juce::int64> (wanted, beforeLoopEnd));

    for (int j = 0; j < count; ++j)
    {
        // A fade of one sample silences it.
        const auto gain = count > 1 ? static_cast<float> (count - j) / static_cast<float> (count - 1) : 0.0f;
        const int index = start + beforeLoopEnd - count + j;

        for (int channel = 0; channel < playedChannels (destination); ++channel)
            destination.setSample (channel, index, destination.getSample (channel, index) * gain);
    }
}

void AudioPlayer::applyTail (juce::AudioBuffer<float>& destination, int start, int numSamples, juce::int64 from,
                             int beforeLoopEnd) noexcept
{
    const auto wanted = static_cast<int> (std::floor (crossFadeSeconds * sampleRate.load (std::memory_order_relaxed)));
    // The tail was sized for the rate of its preparation; a later rate change must not read past it.
    const int length = juce::jmin (wanted, tail.getNumSamples());

    if (length <= 0)
        return;

    const auto loopEnd = loopLength.load();
    const auto regionStart = loopEnd - length;

    if (regionStart >= from + numSamples)
    {
        if (tailStarted)
            tailPending = tailStarted = false; // played once

        return;
    }

    if (regionStart >= from)
        tailStarted = true;
    else if (! tailStarted)
        return; // the region began before this run without being played: missed

    for (auto k = juce::jmax<juce::int64> (0, regionStart - from); k < beforeLoopEnd; ++k)
    {
        const auto p = from + k;
        const auto t = static_cast<int> (p - regionStart);
        const auto incoming = static_cast<float> (t) / static_cast<float> (length);
        const auto outgoing = static_cast<float> (loopEnd - p) / static_cast<float> (length);
        const int index = start + static_cast<int> (k);

        for (int channel = 0; channel < playedChannels (destination); ++channel)
            destination.setSample (channel, index,
                                   tail.getSample (channel, t) * incoming + destination.getSample (channel, index) * outgoing);
    }
}

//==============================================================================
bool AudioPlayer::prepareSwitchTo (AudioPlayer& next)
{
    const int length = static_cast<int> (std::floor (crossFadeSeconds * sampleRate.load()));

    if (length < 1)
        return false;

    tail.setSize (2, length, false, false, true);
    tail.clear();

    const auto nextLoopEnd = next.loopLength.load();
    const auto nextTotal = next.getTotalLength();

    // Positions of the next loop beyond its file (or before its start) stay silent.
    for (int i = 0; i < length; ++i)
    {
        const auto position = nextLoopEnd - length + i;

        if (position >= 0 && position < nextTotal)
            for (int channel = 0; channel < 2; ++channel)
                tail.setSample (channel, i, next.getSample (channel, static_cast<int> (position)));
    }

    next.setNextReadPosition (0);
    tailStarted = false;
    tailPending = true;

    return getNextReadPosition() < loopLength.load() - length;
}

} // namespace tessaroon
