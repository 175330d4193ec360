#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

/** File work of the loop player: writing WAV files safely, the audio files a folder offers for
    stepping through, and the name a loaded file is shown under. [job, message; never audio] */
namespace tessaroon
{

/** The bit depth a WAV is written with: `bits` when the WAV writer supports it (8, 16, 24, 32),
    else 24. */
int writableWavBitDepth (int bits) noexcept;

/** What a WAV is written with. */
struct WavEncoding
{
    double sampleRate = 44100.0;
    int bitsPerSample = 24;        ///< an unsupported depth is written as 24
    juce::StringPairArray metadata;
    int qualityOption = 0;
};

/** Writes the first numSamples samples of every channel of buffer to target as WAV. The audio
    goes to a temporary file in target's folder that then replaces target, so a failed write leaves
    whatever target held; the folder is created when missing. True when target holds the audio. */
bool writeWavReplacing (const juce::File& target, const juce::AudioBuffer<float>& buffer, int numSamples,
                        const WavEncoding& encoding);

/** As writeWavReplacing, for audio of numChannels channels that `write` hands the WAV writer
    itself, e.g. piece by piece as it is converted. True when write succeeded and target holds
    the audio. */
bool writeWavReplacingWith (const juce::File& target, int numChannels, const WavEncoding& encoding,
                            const std::function<bool (juce::AudioFormatWriter&)>& write);

/** As writeWavReplacing, for the first numSamples samples that reader gives, with the reader's
    rate, channels, bit depth and metadata. */
bool copyAudioReplacing (juce::AudioFormatReader& reader, const juce::File& target, juce::int64 numSamples,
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
