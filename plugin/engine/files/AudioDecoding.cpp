#include "engine/files/AudioDecoding.h"

#include "engine/processor/JobLane.h"

#include <limits>
#include <vector>

namespace tessaroon
{

namespace
{
    constexpr double lowestFileRate = 1000.0;
    constexpr double highestFileRate = 768000.0;
    /** Frames decoded per step: small enough that a piece past the data costs little. */
    constexpr int piece = 16384;
    /** The most samples a byte of compressed audio is believed to carry: far above what even
        digital silence compresses to, far below what a damaged length field can claim. */
    constexpr juce::int64 samplesPerCompressedByte = 4096;

    /** Passes a stream through and notes how many bytes it gave and whether it ran dry. */
    class CountingStream : public juce::InputStream
    {
    public:
        explicit CountingStream (std::unique_ptr<juce::InputStream> s) : source (std::move (s)) {}

        juce::int64 getTotalLength() override { return source->getTotalLength(); }
        bool isExhausted() override { return source->isExhausted(); }
        juce::int64 getPosition() override { return source->getPosition(); }
        bool setPosition (juce::int64 position) override { return source->setPosition (position); }

        int read (void* destination, int maxBytes) override
        {
            const int got = source->read (destination, maxBytes);
            delivered += juce::jmax (0, got);

            if (got < maxBytes)
                ranDry = true;

            return got;
        }

        juce::int64 delivered = 0;
        bool ranDry = false;

    private:
        std::unique_ptr<juce::InputStream> source;
    };

    /** Formats whose frames all take the same number of bytes, so bytes tell frames exactly. */
    bool isUncompressed (const juce::AudioFormatReader& reader)
    {
        return reader.getFormatName().startsWithIgnoreCase ("WAV") || reader.getFormatName().startsWithIgnoreCase ("AIFF");
    }

    juce::int64 bytesPerFrame (const juce::AudioFormatReader& reader)
    {
        return static_cast<juce::int64> (reader.numChannels) * reader.bitsPerSample / 8;
    }

    /** The most frames the reader is asked for: its claimed length, and no more than the bytes can
        hold (uncompressed) or plausibly carry (compressed). */
    juce::int64 frameLimit (const juce::AudioFormatReader& reader, juce::int64 totalBytes)
    {
        if (totalBytes < 0)
            return reader.lengthInSamples;

        if (isUncompressed (reader))
            return bytesPerFrame (reader) > 0 ? juce::jmin (reader.lengthInSamples, totalBytes / bytesPerFrame (reader)) : 0;

        return juce::jmin (reader.lengthInSamples, totalBytes * samplesPerCompressedByte / reader.numChannels);
    }

    /** The pieces one after another in one buffer; each piece is released once copied. */
    juce::AudioBuffer<float> join (std::vector<juce::AudioBuffer<float>>& pieces, int channels, int total)
    {
        juce::AudioBuffer<float> joined (channels, total);
        int position = 0;

        for (auto& part : pieces)
        {
            for (int channel = 0; channel < channels; ++channel)
                joined.copyFrom (channel, position, part, channel, 0, part.getNumSamples());

            position += part.getNumSamples();
            part = {};
        }

        return joined;
    }

    /** Frames of this piece that the stream's bytes really held. */
    int framesPresent (const juce::AudioFormatReader& reader, const CountingStream& counter, juce::int64 bytesBefore, int asked)
    {
        if (! counter.ranDry || ! isUncompressed (reader))
            return asked;

        if (bytesPerFrame (reader) <= 0)
            return 0;

        return static_cast<int> (juce::jlimit<juce::int64> (0, asked, (counter.delivered - bytesBefore) / bytesPerFrame (reader)));
    }
}

bool isPlausibleFileRate (double rate) noexcept
{
    return rate >= lowestFileRate && rate <= highestFileRate;
}

std::optional<DecodedAudio> decodeAudio (juce::AudioFormatManager& formats, std::unique_ptr<juce::InputStream> source,
                                         int maxChannels)
{
    if (source == nullptr)
        return {};

    auto counting = std::make_unique<CountingStream> (std::move (source));
    auto* counter = counting.get();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (counting)));

    if (reader == nullptr || reader->numChannels < 1 || ! isPlausibleFileRate (reader->sampleRate))
        return {};

    // The header is read: from here on the counter watches the audio data only.
    counter->delivered = 0;
    counter->ranDry = false;

    const auto limit = frameLimit (*reader, counter->getTotalLength());
    const int channels = maxChannels > 0 ? juce::jmin (maxChannels, static_cast<int> (reader->numChannels))
                                         : static_cast<int> (reader->numChannels);
    if (limit < 1 || limit > std::numeric_limits<int>::max())
        return {};

    // Uncompressed audio goes straight into one buffer of the frames its bytes can hold; for
    // compressed audio that bound is loose, so it is gathered in pieces and joined at the end.
    const bool direct = isUncompressed (*reader);
    DecodedAudio audio;
    audio.buffer.setSize (channels, direct ? static_cast<int> (limit) : 0);
    std::vector<juce::AudioBuffer<float>> pieces;
    int total = 0;

    while (total < limit && ! (counter->ranDry && direct))
    {
        // A long decode stops between pieces when its job is asked to (the engine is going).
        if (JobLane::stopRequested())
            return {};

        const auto asked = static_cast<int> (juce::jmin<juce::int64> (piece, limit - total));
        const auto bytesBefore = counter->delivered;

        if (! direct)
            pieces.emplace_back (channels, asked);

        auto& target = direct ? audio.buffer : pieces.back();
        const int offset = direct ? total : 0;
        std::vector<float*> destinations;

        for (int channel = 0; channel < channels; ++channel)
            destinations.push_back (target.getWritePointer (channel, offset));

        if (! reader->read (destinations.data(), channels, total, asked))
        {
            // Nothing of this piece counts: it must not be joined.
            if (! direct)
                pieces.pop_back();

            break;
        }

        const int present = framesPresent (*reader, *counter, bytesBefore, asked);
        total += present;

        if (! direct)
            pieces.back().setSize (channels, present, true, false, true);

        if (present < asked)
            break;
    }

    if (total < 1)
        return {};

    if (direct)
        audio.buffer.setSize (channels, total, true, false, true);
    else
        audio.buffer = join (pieces, channels, total);

    audio.sampleRate = reader->sampleRate;
    audio.bitsPerSample = static_cast<int> (reader->bitsPerSample);
    audio.metadata = reader->metadataValues;
    return audio;
}

std::optional<DecodedAudio> decodeAudioFile (juce::AudioFormatManager& formats, const juce::File& file, int maxChannels)
{
    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (stream->failedToOpen())
        return {};

    return decodeAudio (formats, std::move (stream), maxChannels);
}

} // namespace tessaroon
