#include "ScriptedPlayHead.h"

#include <engine/processor/AudioThreadScope.h>
#include <engine/processor/MyPluginProcessor.h>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <thread>

namespace tessaroon::test
{

juce::Optional<juce::AudioPlayHead::PositionInfo> ScriptedPlayHead::getPosition() const
{
    if (! reportsPosition)
        return {};

    PositionInfo info;
    info.setIsPlaying (playing);
    info.setIsLooping (looping);
    info.setTimeInSamples (timeInSamples);

    if (reportsTempo)
    {
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { numerator, denominator });
    }

    if (reportsPpq)
        info.setPpqPosition (ppqStep > 0.0 ? std::round (ppq / ppqStep) * ppqStep : ppq);

    if (reportsBarStart && reportsPpq && numerator > 0 && denominator > 0)
    {
        // A bar line the position reached only within the last block's rounding counts as passed.
        const double barLength = numerator * 4.0 / denominator;
        const double bars = std::floor ((ppq - barOrigin) / barLength + 1.0e-9);
        info.setPpqPositionOfLastBarStart (barOrigin + bars * barLength);
    }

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
    : processor (p), engine (dynamic_cast<MyPluginProcessor*> (&p)), sampleRate (rate), blockSize (size)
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
            buffer.setSample (ch, i, ch < processor.getTotalNumInputChannels() ? signal (samplesRun + i, ch) : 9.0f);

    midi.clear();

    {
        std::optional<AudioThreadScope> audioThread;

        if (markAudioThread)
            audioThread.emplace();

        if (beforeBlock)
            beforeBlock();

        processor.processBlock (buffer, midi);
    }

    head.advance (n, sampleRate);
    samplesRun += n;
    keepUpWithRecorders();
    return buffer;
}

bool BlockDriver::runUntil (const std::function<bool()>& condition, juce::int64 maxSamples)
{
    for (const auto end = samplesRun + maxSamples; samplesRun < end;)
    {
        runBlock();

        if (condition())
            return true;
    }

    return false;
}

void BlockDriver::keepUpWithRecorders()
{
    if (engine == nullptr)
        return;

    if (keepUpWithWriters)
        waitForWriters();

    for (const auto deadline = juce::Time::getMillisecondCounter() + keepUpTimeoutMs;
         keepUpWithJobs && ! engine->jobsIdle() && juce::Time::getMillisecondCounter() < deadline;)
        std::this_thread::yield();
}

void BlockDriver::waitForWriters()
{
    constexpr int timeoutMs = keepUpTimeoutMs;
    auto& cycle = engine->takeCycle;
    const int runningIndex = engine->currentRecorder;
    const auto& running = cycle.getRecorder (runningIndex);
    auto& other = cycle.getRecorder (1 - runningIndex);
    const int halfFifo = static_cast<int> (2.0 * sampleRate);

    // The other take closes by itself once its writer has written it.
    if (other.getGeneration() > 0)
    {
        EXPECT_NE (other.waitUntilClosed (other.getGeneration(), timeoutMs), AudioRecorder::Outcome::pending);
    }

    const auto deadline = juce::Time::getMillisecondCounter() + timeoutMs;
    const auto beforeDeadline = [deadline] { return juce::Time::getMillisecondCounter() < deadline; };

    // The writer announces a take (to the waveform views) as it opens the take's file, before it
    // takes any of its frames: once the take is open and the FIFO empty, the announcement is done.
    // Waiting for that once per take keeps the announcements in the order of the takes, as real
    // time does; a writer late by a whole take would otherwise announce it after the next one.
    auto& announced = announcedTakes[(size_t) runningIndex];
    const auto generation = running.getGeneration();

    if (generation > announced)
    {
        const auto announcing = [&] { return running.getState() == AudioRecorder::State::open || running.getQueuedFrames() > 0; };

        while (announcing() && beforeDeadline())
            std::this_thread::yield();

        EXPECT_FALSE (announcing()) << "the writer did not open take " << generation << " in time";
        announced = generation;
    }

    while (running.getQueuedFrames() > halfFifo && beforeDeadline())
        std::this_thread::yield();
}

} // namespace tessaroon::test
