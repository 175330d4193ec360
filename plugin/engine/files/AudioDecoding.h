#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <optional>

/** Decoding of audio that may come from outside (files a user picks, audio carried in the
    plug-in state) without believing what its header claims: the length is what the bytes
    actually hold, and a rate that no audio file plausibly has is refused. A damaged header can
    therefore neither make a load allocate far more than its data nor spend minutes converting. */
namespace tessaroon
{

/** Audio decoded whole, with what a writer needs to keep its form. */
struct DecodedAudio
{
    juce::AudioBuffer<float> buffer;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    juce::StringPairArray metadata;
};

/** The rates a decoded file may have: from 1 kHz to 768 kHz. Pure; any thread. */
bool isPlausibleFileRate (double rate) noexcept;

/** Decodes source with the formats of formats. At most maxChannels channels are kept (all when
    0). Uncompressed formats (WAV, AIFF) decode exactly the whole frames their bytes hold, whatever
    length the header claims; compressed ones no more than their bytes can plausibly carry
    (4096 samples a byte). Nothing when no format reads the
    stream, it holds no frame, the rate is not plausible or the audio does not fit a buffer, and
    when the job decoding it is asked to stop.
    Memory: the decoded audio twice at most, while its pieces are joined. [job] */
std::optional<DecodedAudio> decodeAudio (juce::AudioFormatManager& formats, std::unique_ptr<juce::InputStream> source,
                                         int maxChannels = 0);

/** decodeAudio on the file's bytes; nothing when the file cannot be opened. [job] */
std::optional<DecodedAudio> decodeAudioFile (juce::AudioFormatManager& formats, const juce::File& file, int maxChannels = 0);

} // namespace tessaroon
