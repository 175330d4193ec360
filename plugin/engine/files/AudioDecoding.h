#pragma once

#include "engine/files/DecodedAudio.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/** Decoding of audio that may come from outside (files a user picks, audio carried in the
    plug-in state) without believing what its header claims: the length is what the bytes
    actually hold, and a rate that no audio file plausibly has is refused. A damaged header can
    therefore neither make a load allocate far more than its data nor spend minutes converting. */
namespace tessaroon
{

/** The rates a decoded file may have: from 1 kHz to 768 kHz. Pure; any thread. */
bool isPlausibleFileRate (double rate) noexcept;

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
