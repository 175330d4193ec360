#include "engine/files/AudioDecoding.h"

#include "engine/files/DecodedFrames.h"
#include "engine/files/FlacDecoding.h"
#include "engine/files/VorbisDecoding.h"
#include "engine/processor/JobLane.h"

#include <limits>
#include <vector>

namespace tessaroon
{

namespace
{
    constexpr double lowestFileRate = 1000.0;
    constexpr double highestFileRate = 768000.0;
    /** Frames read into one buffer per step from an uncompressed file. */
    constexpr int piece = 16384;
    /** Frames asked of other readers per step: every block JUCE's MP3 decoder makes is a multiple
        of it, so a step that finds the stream's end holds no decoded frame. */
    constexpr int readerStep = 32;
    /** Frames a decoder may still deliver once its bytes ran out: what it had decoded ahead. */
    constexpr int framesAfterTheBytes = 8192;
    /** The frames of the longest block JUCE's MP3 decoder makes. */
    constexpr int mp3Block = 1152;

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

    enum class Codec { flac, vorbis, other };

    /** The codec the stream's first bytes announce; the stream is left where it was. A FLAC
        stream may come after an ID3v2 tag, which libFLAC skips itself. */
    Codec announcedCodec (juce::InputStream& source)
    {
        const auto start = source.getPosition();
        char head[10] {};
        juce::int64 at = start;

        if (source.read (head, 10) == 10 && std::memcmp (head, "ID3", 3) == 0)
        {
            // The tag's size: four bytes of seven bits each, after the header of ten bytes.
            const auto size = ((head[6] & 0x7f) << 21) | ((head[7] & 0x7f) << 14) | ((head[8] & 0x7f) << 7) | (head[9] & 0x7f);
            const bool footer = (head[5] & 0x10) != 0;
            at = start + 10 + size + (footer ? 10 : 0);
        }

        char magic[4] {};
        const bool readMagic = source.setPosition (at) && source.read (magic, 4) == 4;
        source.setPosition (start);

        if (readMagic && std::memcmp (magic, "fLaC", 4) == 0)
            return Codec::flac;

        if (readMagic && at == start && std::memcmp (magic, "OggS", 4) == 0)
            return Codec::vorbis;

        return Codec::other;
    }

    /** Formats whose frames all take the same number of bytes, so bytes tell frames exactly. */
    bool isUncompressed (const juce::AudioFormatReader& reader)
    {
        return reader.getFormatName().startsWithIgnoreCase ("WAV") || reader.getFormatName().startsWithIgnoreCase ("AIFF");
    }

    juce::int64 bytesPerFrame (const juce::AudioFormatReader& reader)
    {
        return static_cast<juce::int64> (reader.numChannels) * reader.bitsPerSample / 8;
    }

    std::vector<float*> writePointers (juce::AudioBuffer<float>& buffer, int channels, int offset)
    {
        std::vector<float*> pointers;

        for (int channel = 0; channel < channels; ++channel)
            pointers.push_back (buffer.getWritePointer (channel, offset));

        return pointers;
    }

    /** Uncompressed audio, straight into one buffer of the frames its bytes can hold: the
        claimed length, and no more than the bytes after the header. Nothing when none is there. */
    juce::AudioBuffer<float> readUncompressed (juce::AudioFormatReader& reader, CountingStream& counter, int channels)
    {
        const auto totalBytes = counter.getTotalLength();
        const auto perFrame = bytesPerFrame (reader);
        const auto limit = perFrame <= 0 ? 0
                         : totalBytes < 0 ? reader.lengthInSamples
                                          : juce::jmin (reader.lengthInSamples, totalBytes / perFrame);

        if (limit < 1 || limit > DecodedFrames::maxFrames)
            return {};

        juce::AudioBuffer<float> buffer (channels, static_cast<int> (limit));
        int total = 0;

        while (total < limit && ! counter.ranDry && ! JobLane::stopRequested())
        {
            const auto asked = static_cast<int> (juce::jmin<juce::int64> (piece, limit - total));
            const auto bytesBefore = counter.delivered;

            if (! reader.read (writePointers (buffer, channels, total).data(), channels, total, asked))
                break;

            // A short read: the frames of this piece that the bytes really held.
            total += counter.ranDry ? static_cast<int> (juce::jlimit<juce::int64> (0, asked, (counter.delivered - bytesBefore) / perFrame))
                                    : asked;
        }

        buffer.setSize (channels, total, true, false, true);
        return buffer;
    }

    /** The frames before the silence, exact zeros in every channel, that ends buffer from `from`
        on, and no more than maxTrim frames of it. */
    int lengthBeforeTrailingSilence (const juce::AudioBuffer<float>& buffer, int from, int maxTrim)
    {
        int end = buffer.getNumSamples();
        const int limit = juce::jmax (from, end - maxTrim);

        const auto silentAt = [&buffer] (int frame)
        {
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                if (buffer.getSample (channel, frame) != 0.0f)
                    return false;

            return true;
        };

        while (end > limit && silentAt (end - 1))
            --end;

        return end;
    }

    /** Compressed audio from a reader, until it has no more frames: its claimed length is never
        used. JUCE's MP3 reader hands out one block of silence of its own once its bytes are used
        up; the exact silence that ends what came after the bytes ran out, up to such a block,
        is left out. */
    juce::AudioBuffer<float> readUntilTheEnd (juce::AudioFormatReader& reader, CountingStream& counter, int channels)
    {
        DecodedFrames frames (channels);
        juce::int64 dryFrom = -1;

        while (dryFrom < 0 || frames.getNumFrames() - dryFrom <= framesAfterTheBytes)
        {
            const auto room = frames.room (readerStep);

            if (room.frames < readerStep)
                return {};

            const auto before = frames.getNumFrames();

            if (! reader.read (room.channels, channels, before, room.frames))
                break;

            frames.commit (room.frames);

            if (counter.ranDry && dryFrom < 0)
                dryFrom = before;
        }

        auto buffer = frames.join();

        if (dryFrom >= 0)
            buffer.setSize (channels, lengthBeforeTrailingSilence (buffer, static_cast<int> (dryFrom), mp3Block), true, false, true);

        return buffer;
    }

    /** Decodes source whole with the decoder its bytes call for. */
    DecodedAudio decodeWhole (juce::AudioFormatManager& formats, std::unique_ptr<juce::InputStream> source, int maxChannels)
    {
        if (source == nullptr)
            return DecodedAudio::failure ("it could not be read");

        if (source->getTotalLength() == 0)
            return DecodedAudio::failure ("it is empty");

        switch (announcedCodec (*source))
        {
            case Codec::flac: return decodeFlac (*source, maxChannels);
            case Codec::vorbis: return decodeVorbis (*source, maxChannels);
            case Codec::other: break;
        }

        auto counting = std::make_unique<CountingStream> (std::move (source));
        auto* counter = counting.get();
        const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (counting)));

        if (reader == nullptr || reader->numChannels < 1)
            return DecodedAudio::failure ("it is not audio in a format that can be read");

        if (! isPlausibleFileRate (reader->sampleRate))
            return DecodedAudio::failure ("its sample rate (" + juce::String (reader->sampleRate) + " Hz) is not one audio files have");

        // The header is read: from here on the counter watches the audio data only.
        counter->delivered = 0;
        counter->ranDry = false;

        const int channels = maxChannels > 0 ? juce::jmin (maxChannels, static_cast<int> (reader->numChannels))
                                             : static_cast<int> (reader->numChannels);
        DecodedAudio audio;
        audio.buffer = isUncompressed (*reader) ? readUncompressed (*reader, *counter, channels)
                                                : readUntilTheEnd (*reader, *counter, channels);

        if (audio.buffer.getNumSamples() < 1)
            return DecodedAudio::failure ("it holds no audio that can be read");

        audio.sampleRate = reader->sampleRate;
        audio.bitsPerSample = static_cast<int> (reader->bitsPerSample);
        audio.metadata = reader->metadataValues;
        return audio;
    }
}

bool isPlausibleFileRate (double rate) noexcept
{
    return rate >= lowestFileRate && rate <= highestFileRate;
}

DecodedAudio decodeAudio (juce::AudioFormatManager& formats, std::unique_ptr<juce::InputStream> source, int maxChannels)
{
    auto audio = decodeWhole (formats, std::move (source), maxChannels);

    // A decoder asked to stop (the engine is going) gave up part way: what it holds is no file's audio.
    if (JobLane::stopRequested())
        return DecodedAudio::failure ("its loading was stopped");

    return audio;
}

DecodedAudio decodeAudioFile (juce::AudioFormatManager& formats, const juce::File& file, int maxChannels)
{
    if (file.isDirectory())
        return DecodedAudio::failure ("it is a folder");

    if (! file.existsAsFile())
        return DecodedAudio::failure ("the file does not exist");

    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (stream->failedToOpen())
        return DecodedAudio::failure ("it could not be opened (" + stream->getStatus().getErrorMessage() + ")");

    return decodeAudio (formats, std::move (stream), maxChannels);
}

} // namespace tessaroon
