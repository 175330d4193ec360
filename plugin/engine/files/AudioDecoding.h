#pragma once

#include "engine/files/DecodedAudio.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

/** Decoding of audio that may come from outside (files a user picks, audio carried in the
    plug-in state) without believing what its header claims: the length is what the bytes
    actually hold, and a rate that no audio file plausibly has is refused. A damaged header can
    therefore neither make a load allocate far more than its data nor spend minutes converting. */
namespace tessaroon
{

/** The rates a decoded file may have: from 1 kHz to 768 kHz. Pure; any thread. */
bool isPlausibleFileRate (double rate) noexcept;

/**
    Audio from outside opened for reading in pieces, for work that passes it on as it comes
    (conversion, writing) and so never holds it whole. WAV and AIFF are read from the stream one
    piece at a time, to exactly the whole frames their bytes hold; other formats are decoded whole
    by decodeAudio when opened and handed out from memory.

    [job] One thread.
*/
class AudioPieces
{
public:
    /** Opens source, keeping at most maxChannels channels (all when 0). */
    AudioPieces (juce::AudioFormatManager& formats, std::unique_ptr<juce::InputStream> source, int maxChannels = 0);
    /** Opens the file's bytes; a file that is missing or cannot be opened gives the reason, with
        the system's for the latter. */
    AudioPieces (juce::AudioFormatManager& formats, const juce::File& file, int maxChannels = 0);
    ~AudioPieces();

    /** Ok when the audio can be read; else why not, worded as DecodedAudio's. */
    const juce::Result& getResult() const noexcept { return result; }
    int getNumChannels() const noexcept;
    double getSampleRate() const noexcept { return sampleRate; }
    int getBitsPerSample() const noexcept { return bitsPerSample; }
    const juce::StringPairArray& getMetadata() const noexcept { return metadata; }

    /** Up to maxFrames frames of every channel. */
    struct Piece
    {
        const float* const* channels; ///< valid until the next call
        int frames;                   ///< 0 once the audio has ended
    };

    /** The next piece, from where the last one ended. A job asked to stop gets no more: the
        result then says the loading was stopped. */
    Piece next (int maxFrames);

    /** Every frame not yet handed out, in one buffer. */
    juce::AudioBuffer<float> readRest();

    /** Why a load gives up when its job is asked to stop (the engine is going). */
    static juce::Result stopped();

private:
    class Uncompressed;

    void open (juce::AudioFormatManager& formats, std::unique_ptr<juce::InputStream> source, int maxChannels);
    void openStream (juce::AudioFormatManager& formats, std::unique_ptr<juce::InputStream> source, int maxChannels);
    /** Fails the result when the running job is asked to stop; true when the result has failed. */
    bool failWhenStopped();
    void takeDecoded (DecodedAudio audio);

    juce::Result result = juce::Result::ok();
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    juce::StringPairArray metadata;
    std::unique_ptr<Uncompressed> uncompressed;
    juce::AudioBuffer<float> decoded; ///< the audio of other formats, whole
    int position = 0;                 ///< in decoded
    std::vector<const float*> pointers;

    JUCE_DECLARE_NON_COPYABLE (AudioPieces)
};

/** Decodes source, keeping at most maxChannels channels (all when 0). FLAC and Ogg Vorbis are
    decoded by their libraries to the frames the stream really holds; other formats by the reader
    of formats that accepts them: uncompressed ones (WAV, AIFF) to exactly the whole frames their
    bytes hold, compressed ones (MP3) until their reader has no more, whatever length any header
    claims. Memory grows with the frames decoded; the peak is about twice the decoded audio for
    compressed formats, while its pieces are joined, and once for uncompressed ones.
    A failure (empty or unreadable bytes, no format that reads them, a rate that is not plausible,
    no frame, more frames than a buffer holds) gives no audio and the reason, and so does a
    decoding whose job is asked to stop: it stops between its steps. [job] */
DecodedAudio decodeAudio (juce::AudioFormatManager& formats, std::unique_ptr<juce::InputStream> source, int maxChannels = 0);

/** decodeAudio on the file's bytes; a file that is missing or cannot be opened gives the reason,
    with the system's for the latter. [job] */
DecodedAudio decodeAudioFile (juce::AudioFormatManager& formats, const juce::File& file, int maxChannels = 0);

} // namespace tessaroon
