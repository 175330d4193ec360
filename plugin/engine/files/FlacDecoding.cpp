/*
 * Decodes a FLAC stream into one float buffer with libFLAC's stream decoder. FlacFrames is handed
 * to libFLAC as client data: libFLAC pulls bytes through readBytes, reports the first STREAMINFO
 * to takeMetadata, which sets the rate, depth and channel count, and passes each decoded frame to
 * takeFrame, which scales and appends it. decode checks that the metadata arrived, runs the stream
 * to its end, then joins what was gathered. Whether the stream ended well is read from the state
 * the callbacks left behind, not from libFLAC's return value.
 */
#include "engine/files/FlacDecoding.h"

#include "engine/files/AudioDecoding.h"
#include "engine/files/DecodedFrames.h"

#include <FLAC/stream_decoder.h>

#include <cmath>
#include <memory>
#include <optional>

namespace tessaroon
{

namespace
{
    using DecoderHandle = std::unique_ptr<FLAC__StreamDecoder, decltype (&FLAC__stream_decoder_delete)>;

    /** One decoding: libFLAC pulls the bytes from the stream and hands each decoded frame to
        takeFrame, which appends it. */
    class FlacFrames
    {
    public:
        FlacFrames (juce::InputStream& s, int maxCh) : source (s), maxChannels (maxCh) {}

        DecodedAudio decode()
        {
            // The handle deletes the decoder on every return path below.
            const DecoderHandle decoder (FLAC__stream_decoder_new(), &FLAC__stream_decoder_delete);

            // The seek, tell and length callbacks are null, so the decoder only reads forward;
            // `this` is the client data that each static callback casts back.
            if (decoder == nullptr
                || FLAC__stream_decoder_init_stream (decoder.get(), readBytes, nullptr, nullptr, nullptr, isAtEnd, takeFrame,
                                                     takeMetadata, noteError, this)
                       != FLAC__STREAM_DECODER_INIT_STATUS_OK)
                return DecodedAudio::failure ("the FLAC decoder could not be started");

            // frames stays null unless a STREAMINFO block arrived, since only takeMetadata creates
            // it.
            if (! FLAC__stream_decoder_process_until_end_of_metadata (decoder.get()) || frames == nullptr)
                return DecodedAudio::failure ("it is not FLAC audio that can be read");

            if (! isPlausibleFileRate (sampleRate))
                return DecodedAudio::failure ("its sample rate (" + juce::String (sampleRate) + " Hz) is not one audio files have");

            // Ends at the end of the bytes, at an unrecoverable error or when takeFrame stops it.
            FLAC__stream_decoder_process_until_end_of_stream (decoder.get());

            // Set by append when the gathered frames have no room left; that frame's abort then
            // ended decoding.
            if (tooLong)
                return DecodedAudio::failure ("it is too long to be loaded");

            // Reached when the stream held no frames or none decoded.
            if (frames->getNumFrames() < 1)
                return DecodedAudio::failure ("it holds no audio");

            DecodedAudio audio;
            audio.buffer = frames->join();
            audio.sampleRate = sampleRate;
            audio.bitsPerSample = bitsPerSample;
            return audio;
        }

    private:
        static FLAC__StreamDecoderReadStatus readBytes (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* self)
        {
            auto& source = static_cast<FlacFrames*> (self)->source;
            // One read is capped at 1 << 20 bytes so the count fits read's int: a request for 4
            // MiB reads at most 1,048,576 bytes.
            const int got = source.read (buffer, static_cast<int> (juce::jmin<size_t> (*bytes, 1 << 20)));
            *bytes = static_cast<size_t> (juce::jmax (0, got));
            // A negative read counts as 0 bytes, and either ends the stream.
            return got > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
        }

        static FLAC__bool isAtEnd (const FLAC__StreamDecoder*, void* self)
        {
            return static_cast<FlacFrames*> (self)->source.isExhausted();
        }

        static void takeMetadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* self)
        {
            auto& decoding = *static_cast<FlacFrames*> (self);

            // Only the first STREAMINFO counts, so the channel count cannot change once frames
            // exist.
            if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO || decoding.frames != nullptr)
                return;

            // Rate, channels and depth describe the stream; its total_samples is only a claim.
            const auto& info = metadata->data.stream_info;
            const int channels = static_cast<int> (info.channels);
            decoding.sampleRate = static_cast<double> (info.sample_rate);
            decoding.bitsPerSample = static_cast<int> (info.bits_per_sample);
            // maxChannels 0 keeps every channel; with maxChannels 2, a 6-channel stream keeps 2
            // and a mono stream keeps 1.
            decoding.frames = std::make_unique<DecodedFrames> (decoding.maxChannels > 0 ? juce::jmin (decoding.maxChannels, channels)
                                                                                         : channels);
        }

        static FLAC__StreamDecoderWriteStatus takeFrame (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                         const FLAC__int32* const buffer[], void* self)
        {
            auto& decoding = *static_cast<FlacFrames*> (self);
            // An abort makes process_until_end_of_stream return at once.
            return decoding.append (*frame, buffer) ? FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE
                                                    : FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }

        static void noteError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*)
        {
            // libFLAC finds the next frame itself; what it cannot decode never becomes audio.
        }

        /** Appends one decoded frame; false stops the decoding (no format, or the buffer is full). */
        bool append (const FLAC__Frame& frame, const FLAC__int32* const buffer[])
        {
            // Depths outside 1 to 32 are refused so that the scale below stays a finite power of
            // two.
            if (frames == nullptr || frame.header.bits_per_sample < 1 || frame.header.bits_per_sample > 32)
                return false;

            // 2^(1 - bits): at 16 bits the scale is 1/32768, so -32768 becomes -1.0 and 32767
            // becomes just under 1.0.
            const auto scale = std::ldexp (1.0f, 1 - static_cast<int> (frame.header.bits_per_sample));
            const int channels = frames->getNumChannels();
            const int present = static_cast<int> (frame.header.channels);
            const int length = static_cast<int> (frame.header.blocksize);

            // room may offer fewer frames than the block still needs, so the block is copied in as
            // many passes as it takes.
            for (int done = 0; done < length;)
            {
                const auto room = frames->room (length - done);

                if (room.frames < 1)
                {
                    tooLong = true;
                    return false;
                }

                for (int channel = 0; channel < channels; ++channel)
                {
                    auto* destination = room.channels[channel];

                    // A kept channel the frame does not carry is filled with silence.
                    if (channel >= present)
                    {
                        juce::FloatVectorOperations::clear (destination, room.frames);
                        continue;
                    }

                    const auto* samples = buffer[channel] + done;

                    for (int i = 0; i < room.frames; ++i)
                        destination[i] = static_cast<float> (samples[i]) * scale;
                }

                // The next pass reads the block from offset done.
                frames->commit (room.frames);
                done += room.frames;
            }

            return true;
        }

        juce::InputStream& source;
        const int maxChannels;
        double sampleRate = 0.0;
        int bitsPerSample = 0;
        bool tooLong = false;
        std::unique_ptr<DecodedFrames> frames;
    };
}

// Each call decodes with its own FlacFrames, so no state is shared between calls.
DecodedAudio decodeFlac (juce::InputStream& source, int maxChannels)
{
    return FlacFrames (source, maxChannels).decode();
}

} // namespace tessaroon
