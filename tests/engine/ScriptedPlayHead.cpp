#include "ScriptedPlayHead.h"

namespace tessaroon::test
{

juce::Optional<juce::AudioPlayHead::PositionInfo> ScriptedPlayHead::getPosition() const
{
    if (! reportsPosition)
        return {};

    PositionInfo info;
    info.setBpm (bpm);
    info.setTimeSignature (TimeSignature { numerator, denominator });
    info.setIsPlaying (playing);
    info.setIsLooping (looping);
    info.setTimeInSamples (timeInSamples);

    if (reportsPpq)
        info.setPpqPosition (ppq);

    return info;
}

void ScriptedPlayHead::play (double startPpq, double tempo, int num, int den)
{
    ppq = startPpq;
    bpm = tempo;
    numerator = num;
    denominator = den;
    playing = true;
}

void ScriptedPlayHead::stop (double atPpq)
{
    ppq = atPpq;
    playing = false;
}

void ScriptedPlayHead::advance (int numSamples, double sampleRate)
{
    if (! playing)
        return;

    ppq += numSamples * bpm / (60.0 * sampleRate);
    timeInSamples += numSamples;
}

//==============================================================================
BlockDriver::BlockDriver (juce::AudioProcessor& p, double rate, int size)
    : processor (p), sampleRate (rate), blockSize (size)
{
    processor.setPlayHead (&head);
    processor.prepareToPlay (rate, size);
}

float BlockDriver::inputAt (juce::int64 i, int channel)
{
    return 0.25f + static_cast<float> (i % 100000) * 1.0e-6f + static_cast<float> (channel) * 0.5f;
}

juce::AudioBuffer<float>& BlockDriver::runBlock (int numSamples)
{
    const int n = numSamples > 0 ? numSamples : blockSize;
    const int channels = juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    buffer.setSize (channels, n, false, false, true);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < n; ++i)
            buffer.setSample (ch, i, ch < processor.getTotalNumInputChannels() ? inputAt (samplesRun + i, ch) : 9.0f);

    midi.clear();
    processor.processBlock (buffer, midi);
    head.advance (n, sampleRate);
    samplesRun += n;
    return buffer;
}

} // namespace tessaroon::test
