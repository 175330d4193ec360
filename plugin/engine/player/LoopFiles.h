#pragma once

#include "engine/files/CheckedWavWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

/** File work of the loop player: writing WAV files safely, the audio files a folder offers for
    stepping through, and the name a loaded file is shown under. [job, message; never audio] */
namespace tessaroon
{

/** The bit depth a WAV is written with: `bits` when the WAV writer supports it (8, 16, 24, 32),
    else 24. */
int writableWavBitDepth (int bits) noexcept;

/** Writes the first numSamples samples of every channel of buffer to target as WAV (a bit depth
    the WAV writer does not support is written as 24). The audio goes to a temporary file in
    target's folder that replaces target only once every byte of it is on disk, so a failed
    write leaves whatever target held and no partial file; the folder is created when missing.
    The reason, with the OS's words, when target does not hold the audio. */
juce::Result writeWavReplacing (const juce::File& target, const juce::AudioBuffer<float>& buffer, int numSamples,
                                const WavEncoding& encoding);

/** As writeWavReplacing, for audio of numChannels channels that `write` hands the writer itself,
    e.g. piece by piece as it is converted. A failure that write returns leaves target as it was
    and is the result. */
juce::Result writeWavReplacingWith (const juce::File& target, int numChannels, const WavEncoding& encoding,
                                   const std::function<juce::Result (CheckedWavWriter&)>& write);

/** As writeWavReplacing, for the first numSamples samples that reader gives, with the reader's
    rate, channels, bit depth and metadata. */
juce::Result copyAudioReplacing (juce::AudioFormatReader& reader, const juce::File& target, juce::int64 numSamples,
                                 int qualityOption);

/** The audio files in folder (not its sub-folders) that the player steps through: names ending in
    .wav, .mp3, .flac, .aiff or .ogg in any case, sorted by name naturally and ignoring case. */
juce::Array<juce::File> steppableAudioFiles (const juce::File& folder);

/** The file one step (direction -1 or +1) from current in files, wrapping at both ends; the first
    file when current is not among them; none for an empty list. */
juce::File stepThrough (const juce::Array<juce::File>& files, const juce::File& current, int direction);

/** The name the player shows for audio loaded from source: its full path, or "" for none and for
    the instance's own files in the temporary folder (takes and undo files). */
juce::String playerFileNameFor (const juce::File& source);

} // namespace tessaroon
