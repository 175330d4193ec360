#include "engine/files/AudioDecoding.h"

#include "engine/files/DecodedFrames.h"
#include "engine/files/FlacDecoding.h"
#include "engine/files/VorbisDecoding.h"
#include "engine/threads/JobLane.h"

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
}

bool isPlausibleFileRate (double rate) noexcept
{
    return rate >= lowestFileRate && rate <= highestFileRate;
}

//==============================================================================
/** Uncompressed audio read through one buffer of a piece: at most the claimed length, and no more
    than the bytes after the header can hold; a short read ends it at the whole frames its bytes
    held. */
class AudioPieces::Uncompressed
{
public:
    Uncompressed (std::unique_ptr<juce::AudioFormatReader> r, CountingStream& c, int channels)
        : reader (std::move (r)), counter (c), buffer (channels, piece)
    {
        const auto totalBytes = counter.getTotalLength();
        const auto perFrame = bytesPerFrame (*reader);
        limit = perFrame <= 0 ? 0
              : totalBytes < 0 ? reader->lengthInSamples
                               : juce::jmin (reader->lengthInSamples, totalBytes / perFrame);
        limit = juce::jmin (limit, DecodedFrames::maxFrames);
    }

    /** Reads up to maxFrames frames into the buffer; the frames read, 0 at the end. */
    int read (int maxFrames)
    {
        if (ended || total >= limit)
            return 0;

        const auto asked = static_cast<int> (juce::jmin<juce::int64> (piece, maxFrames, limit - total));
        const auto bytesBefore = counter.delivered;

        if (asked < 1 || ! reader->read (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), total, asked))
        {
            ended = true;
            return 0;
        }

        int present = asked;

        if (counter.ranDry)
        {
            // A short read: the frames of this piece that the bytes really held.
            present = static_cast<int> (juce::jlimit<juce::int64> (0, asked, (counter.delivered - bytesBefore) / bytesPerFrame (*reader)));
            ended = true;
        }

        total += present;
        return present;
    }

    const juce::AudioBuffer<float>& getBuffer() const noexcept { return buffer; }
    juce::int64 framesLeftAtMost() const noexcept { return ended ? 0 : limit - total; }

private:
    std::unique_ptr<juce::AudioFormatReader> reader;
    CountingStream& counter;
    juce::AudioBuffer<float> buffer;
    juce::int64 limit = 0, total = 0;
    bool ended = false;
};

AudioPieces::AudioPieces (juce::AudioFormatManager& formats, std::unique_ptr<juce::InputStream> source, int maxChannels)
{
    open (formats, std::move (source), maxChannels);
}

juce::Result AudioPieces::stopped()
{
    return juce::Result::fail ("its loading was stopped");
}

bool AudioPieces::failWhenStopped()
{
    // A decoder asked to stop (the engine is going) gave up part way: what it holds is no file's audio.
    if (JobLane::stopRequested())
        result = stopped();

    return result.failed();
}

AudioPieces::AudioPieces (juce::AudioFormatManager& formats, const juce::File& file, int maxChannels)
{
    if (file.isDirectory() || ! file.existsAsFile())
    {
        takeDecoded (DecodedAudio::failure (file.isDirectory() ? "it is a folder" : "the file does not exist"));
        return;
    }

    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (stream->failedToOpen())
    {
        takeDecoded (DecodedAudio::failure ("it could not be opened (" + stream->getStatus().getErrorMessage() + ")"));
        return;
    }

    open (formats, std::move (stream), maxChannels);
}

AudioPieces::~AudioPieces() = default;

void AudioPieces::takeDecoded (DecodedAudio audio)
{
    result = audio.result;
    sampleRate = audio.sampleRate;
    bitsPerSample = audio.bitsPerSample;
    metadata = audio.metadata;
    decoded = std::move (audio.buffer);
}

void AudioPieces::open (juce::AudioFormatManager& formats, std::unique_ptr<juce::InputStream> source, int maxChannels)
{
    openStream (formats, std::move (source), maxChannels);
    failWhenStopped();
}

void AudioPieces::openStream (juce::AudioFormatManager& formats, std::unique_ptr<juce::InputStream> source, int maxChannels)
{
    if (source == nullptr || source->getTotalLength() == 0)
    {
        takeDecoded (DecodedAudio::failure (source == nullptr ? "it could not be read" : "it is empty"));
        return;
    }

    if (const auto codec = announcedCodec (*source); codec != Codec::other)
    {
        takeDecoded (codec == Codec::flac ? decodeFlac (*source, maxChannels) : decodeVorbis (*source, maxChannels));
        return;
    }

    auto counting = std::make_unique<CountingStream> (std::move (source));
    auto* counter = counting.get();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (counting)));

    if (reader == nullptr || reader->numChannels < 1 || ! isPlausibleFileRate (reader->sampleRate))
    {
        takeDecoded (DecodedAudio::failure (reader == nullptr || reader->numChannels < 1
                                         ? "it is not audio in a format that can be read"
                                         : "its sample rate (" + juce::String (reader->sampleRate) + " Hz) is not one audio files have"));
        return;
    }

    // The header is read: from here on the counter watches the audio data only.
    counter->delivered = 0;
    counter->ranDry = false;

    const int channels = maxChannels > 0 ? juce::jmin (maxChannels, static_cast<int> (reader->numChannels))
                                         : static_cast<int> (reader->numChannels);
    sampleRate = reader->sampleRate;
    bitsPerSample = static_cast<int> (reader->bitsPerSample);
    metadata = reader->metadataValues;

    if (isUncompressed (*reader))
        uncompressed = std::make_unique<Uncompressed> (std::move (reader), *counter, channels);
    else if (decoded = readUntilTheEnd (*reader, *counter, channels); decoded.getNumSamples() < 1)
        result = juce::Result::fail ("it holds no audio that can be read");
}

int AudioPieces::getNumChannels() const noexcept
{
    return uncompressed != nullptr ? uncompressed->getBuffer().getNumChannels() : decoded.getNumChannels();
}

AudioPieces::Piece AudioPieces::next (int maxFrames)
{
    pointers.resize (static_cast<size_t> (juce::jmax (1, getNumChannels())));

    if (failWhenStopped())
        return { pointers.data(), 0 };

    if (uncompressed != nullptr)
    {
        const int frames = uncompressed->read (maxFrames);
        return { uncompressed->getBuffer().getArrayOfReadPointers(), frames };
    }

    const int frames = juce::jlimit (0, decoded.getNumSamples() - position, maxFrames);

    // At the end there is no frame left to point at.
    if (frames == 0)
        return { pointers.data(), 0 };

    for (int channel = 0; channel < decoded.getNumChannels(); ++channel)
        pointers[static_cast<size_t> (channel)] = decoded.getReadPointer (channel, position);

    position += frames;
    return { pointers.data(), frames };
}

juce::AudioBuffer<float> AudioPieces::readRest()
{
    if (uncompressed == nullptr)
    {
        if (position == 0)
            return std::move (decoded);

        juce::AudioBuffer<float> rest (decoded.getNumChannels(), decoded.getNumSamples() - position);

        for (int channel = 0; channel < rest.getNumChannels(); ++channel)
            rest.copyFrom (channel, 0, decoded, channel, position, rest.getNumSamples());

        position = decoded.getNumSamples();
        return rest;
    }

    // The most the bytes can hold: memory not written is never touched, and the buffer shrinks
    // in place to what was read.
    juce::AudioBuffer<float> rest (getNumChannels(), static_cast<int> (uncompressed->framesLeftAtMost()));
    int total = 0;

    for (auto got = next (piece); got.frames > 0; got = next (piece))
    {
        for (int channel = 0; channel < rest.getNumChannels(); ++channel)
            rest.copyFrom (channel, total, got.channels[channel], got.frames);

        total += got.frames;
    }

    rest.setSize (rest.getNumChannels(), total, true, false, true);
    return rest;
}

//==============================================================================
namespace
{
    DecodedAudio decodeAll (AudioPieces& pieces)
    {
        if (pieces.getResult().failed())
            return DecodedAudio::failure (pieces.getResult().getErrorMessage());

        DecodedAudio audio;
        audio.buffer = pieces.readRest();

        if (pieces.getResult().failed())
            return DecodedAudio::failure (pieces.getResult().getErrorMessage());

        if (audio.buffer.getNumSamples() < 1)
            return DecodedAudio::failure ("it holds no audio that can be read");

        audio.sampleRate = pieces.getSampleRate();
        audio.bitsPerSample = pieces.getBitsPerSample();
        audio.metadata = pieces.getMetadata();
        return audio;
    }
}

DecodedAudio decodeAudio (juce::AudioFormatManager& formats, std::unique_ptr<juce::InputStream> source, int maxChannels)
{
    AudioPieces pieces (formats, std::move (source), maxChannels);
    return decodeAll (pieces);
}

DecodedAudio decodeAudioFile (juce::AudioFormatManager& formats, const juce::File& file, int maxChannels)
{
    AudioPieces pieces (formats, file, maxChannels);
    return decodeAll (pieces);
}

} // namespace tessaroon
