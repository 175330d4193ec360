#include "engine/files/VorbisDecoding.h"

#include "engine/files/AudioDecoding.h"
#include "engine/files/DecodedFrames.h"

// The header's own callback tables are not used here.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

namespace tessaroon
{

namespace
{
    /** Frames asked of the decoder at a time. */
    constexpr int stepFrames = 4096;

    size_t readBytes (void* destination, size_t size, size_t count, void* source)
    {
        if (size == 0)
            return 0;

        const auto wanted = static_cast<int> (juce::jmin<size_t> (size * count, 1 << 20));
        const int got = static_cast<juce::InputStream*> (source)->read (destination, wanted);
        return static_cast<size_t> (juce::jmax (0, got)) / size;
    }

    /** An open decoder, cleared when it goes. */
    class VorbisFile
    {
    public:
        explicit VorbisFile (juce::InputStream& source)
        {
            // Without seek and tell the file is read as a stream: the end, with its claimed
            // length, is never looked at before the audio comes.
            const ov_callbacks callbacks { readBytes, nullptr, nullptr, nullptr };
            opened = ov_open_callbacks (&source, &file, nullptr, 0, callbacks) == 0;
        }

        ~VorbisFile()
        {
            if (opened)
                ov_clear (&file);
        }

        bool isOpen() const noexcept { return opened; }
        OggVorbis_File& get() noexcept { return file; }

    private:
        OggVorbis_File file {};
        bool opened = false;

        JUCE_DECLARE_NON_COPYABLE (VorbisFile)
    };

    /** Decodes until the packets end; false when the buffer is full. */
    bool decodeAll (OggVorbis_File& file, const vorbis_info& first, DecodedFrames& frames)
    {
        for (;;)
        {
            const auto room = frames.room (stepFrames);

            if (room.frames < 1)
                return false;

            float** pcm = nullptr;
            int link = 0;
            const long got = ov_read_float (&file, &pcm, room.frames, &link);

            if (got == OV_HOLE)
                continue; // pages were missing: the audio goes on after the gap

            if (got <= 0)
                return true;

            const auto* info = ov_info (&file, link);

            if (info == nullptr || info->channels != first.channels || info->rate != first.rate)
                return true;

            for (int channel = 0; channel < frames.getNumChannels(); ++channel)
                juce::FloatVectorOperations::copy (room.channels[channel], pcm[channel], static_cast<int> (got));

            frames.commit (static_cast<int> (got));
        }
    }
}

DecodedAudio decodeVorbis (juce::InputStream& source, int maxChannels)
{
    VorbisFile file (source);
    const auto* info = file.isOpen() ? ov_info (&file.get(), -1) : nullptr;

    if (info == nullptr || info->channels < 1)
        return DecodedAudio::failure ("it is not Ogg Vorbis audio that can be read");

    const auto rate = static_cast<double> (info->rate);

    if (! isPlausibleFileRate (rate))
        return DecodedAudio::failure ("its sample rate (" + juce::String (rate) + " Hz) is not one audio files have");

    DecodedFrames frames (maxChannels > 0 ? juce::jmin (maxChannels, info->channels) : info->channels);

    if (! decodeAll (file.get(), *info, frames))
        return DecodedAudio::failure ("it is too long to be loaded");

    if (frames.getNumFrames() < 1)
        return DecodedAudio::failure ("it holds no audio");

    DecodedAudio audio;
    audio.buffer = frames.join();
    audio.sampleRate = rate;
    audio.bitsPerSample = 16; // what Vorbis is written back as
    return audio;
}

} // namespace tessaroon
