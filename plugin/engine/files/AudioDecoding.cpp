#include "engine/files/AudioDecoding.h"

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

    /** The most frames the reader is asked for: its claimed length, and for compressed formats
        no more than their bytes can carry. */
    juce::int64 frameLimit (const juce::AudioFormatReader& reader, juce::int64 totalBytes)
    {
        if (isUncompressed (reader) || totalBytes < 0)
            return reader.lengthInSamples;

        return juce::jmin (reader.lengthInSamples, totalBytes * samplesPerCompressedByte / reader.numChannels);
    }

    /** Frames of this piece that the stream's bytes really held. */
    int framesPresent (const juce::AudioFormatReader& reader, const CountingStream& counter, juce::int64 bytesBefore, int asked)
    {
        if (! counter.ranDry || ! isUncompressed (reader))
            return asked;

        const auto bytesPerFrame = static_cast<juce::int64> (reader.numChannels) * reader.bitsPerSample / 8;

        if (bytesPerFrame <= 0)
            return 0;

        return static_cast<int> (juce::jlimit<juce::int64> (0, asked, (counter.delivered - bytesBefore) / bytesPerFrame));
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
    // The pieces end where the bytes do, whatever the header claims.
    std::vector<juce::AudioBuffer<float>> pieces;
    juce::int64 total = 0;

    while (total < limit && ! (counter->ranDry && isUncompressed (*reader)))
    {
        const auto asked = static_cast<int> (juce::jmin<juce::int64> (piece, limit - total));
        const auto bytesBefore = counter->delivered;
        juce::AudioBuffer<float> next (channels, asked);

        if (! reader->read (next.getArrayOfWritePointers(), channels, total, asked))
            break;

        const int present = framesPresent (*reader, *counter, bytesBefore, asked);

        if (present <= 0)
            break;

        next.setSize (channels, present, true);
        total += present;
        pieces.push_back (std::move (next));

        if (total > std::numeric_limits<int>::max())
            return {};
    }

    if (total < 1)
        return {};

    DecodedAudio audio;
    audio.buffer.setSize (channels, static_cast<int> (total));
    int position = 0;

    for (auto& part : pieces)
    {
        for (int channel = 0; channel < channels; ++channel)
            audio.buffer.copyFrom (channel, position, part, channel, 0, part.getNumSamples());

        position += part.getNumSamples();
        part = {};
    }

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
