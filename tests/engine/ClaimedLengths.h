#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** Compressed audio whose header lies about its length: encoded by JUCE's writers (or lame), then
    the field a reader takes the length from is patched, the rest left valid. */
namespace tessaroon::test
{

/** audio as format writes it, in memory. */
juce::MemoryBlock encodeAudio (juce::AudioFormat& format, const juce::AudioBuffer<float>& audio, double rate, int bits);

/** audio as lame encodes it at 128 kbit/s, by way of a WAV in folder; empty when lame did not run. */
juce::MemoryBlock encodeMp3 (const juce::AudioBuffer<float>& audio, double rate, const juce::File& folder);

/** The compressed formats whose claimed length can be patched. */
enum class Claimant { flac, ogg, mp3 };

/** Makes the bytes of a stream of that format claim `samples` samples: FLAC's STREAMINFO
    total-samples field; for Ogg the granule position of the last page, with the page's checksum
    made anew; for MP3 the frame count of the Xing or Info header (1152 samples a frame, so the
    claim is rounded to whole frames). False when the field is not found. */
bool claimLength (Claimant format, juce::MemoryBlock& bytes, juce::int64 samples);

} // namespace tessaroon::test
