/*
 * Sets up a processor to write exact 32-bit takes into a fresh temporary folder and drives it
 * through the rig's BlockDriver, with waits that give up after 30 s. The free functions compare
 * saved WAV files and buffers with the driver's input ramp, sample for sample.
 */
#include "TakeRig.h"

#include "LoopFixtures.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

namespace tessaroon::test
{

namespace
{
    constexpr int waitTimeoutMs = 30000;
}

// driver holds processor by reference, so processor must stay declared before driver in TakeRig to
// be built first.
TakeRig::TakeRig (int blockSize)
    : driver (processor, rate, blockSize),
      outputFolder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("output", ""))
{
    processor.bitDepth = 32;
    processor.crossFadeOn = false;
    processor.outputFolder = outputFolder.getFullPathName();
    // Announces the new folder as a program change would, after the field is set.
    processor.getParam (MyPluginProcessor::outputFolderIndex)->notifyValueChanged (true, PluginParameters::ChangeSource::program);
}

void TakeRig::set (int paramIndex, const juce::var& value)
{
    test::set (processor, paramIndex, value);
}

void TakeRig::setTakeBars (int bars)
{
    processor.recBars = bars;
    processor.latchSettings();
}

bool TakeRig::runToBoundary (int count)
{
    const auto& cycle = processor.takeCycle;
    // Gives up after 20 bars for each boundary plus 20 more: count 2 allows 60 bars, which is
    // 5,760,000 samples.
    return driver.runUntil ([&] { return cycle.getBoundaryCount() >= count; }, (count + 1) * 20 * oneBar);
}

void TakeRig::runUntilSample (juce::int64 total)
{
    // Runs whole blocks only, so it may overshoot: with 480-sample blocks, a total of 1000 stops
    // at 1440.
    while (driver.samplesRun < total)
        driver.runBlock();
}

void TakeRig::stopHost()
{
    // Stops at the current ppq, so the host stops without a jump; the block after lets the
    // processor see the stop.
    driver.head.stop (driver.head.ppq);
    driver.runBlock();
}

bool TakeRig::waitForJobs()
{
    return pumpUntil ([this] { return processor.jobsIdle(); }, waitTimeoutMs);
}

bool TakeRig::waitForTakeJobs()
{
    // A request may still wait in the mailbox for the courier, with the take lane idle: it goes
    // onto its lane first, ahead of the mark.
    processor.deliverRequests();
    return processor.takeLane.queueMark().wait (waitTimeoutMs);
}

bool TakeRig::waitForRecorder (int index)
{
    auto& recorder = processor.takeCycle.getRecorder (index);
    // Waits on the newest take's generation; the result is false only when that take is still
    // pending after 30 s.
    return recorder.waitUntilClosed (recorder.getGeneration(), waitTimeoutMs) != AudioRecorder::Outcome::pending;
}

juce::File TakeRig::takeFile (int index) const
{
    return processor.takeCycle.getRecorder (index).getFile();
}

juce::StringArray TakeRig::savedNames() const
{
    return savedWavNames (outputFolder);
}

std::optional<juce::AudioBuffer<float>> TakeRig::readSaved (const juce::String& name) const
{
    return readWav (outputFolder.getChildFile (name));
}

//==============================================================================
juce::StringArray savedWavNames (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.wav"))
        names.add (file.getFileName());

    // The sort is case-sensitive.
    names.sort (false);
    return names;
}

void expectOneBarTakesSaved (const juce::File& folder, int count)
{
    const auto names = savedWavNames (folder);
    // On failure, gtest's ASSERT ends only this helper, not the calling test.
    ASSERT_EQ (names.size(), count) << names.joinIntoString (", ");

    for (int take = 0; take < count; ++take)
    {
        // Take 7 is named loop007(1)-120.wav, and take k holds the input from sample k × 96000 on.
        const auto name = "loop" + juce::String (take).paddedLeft ('0', 3) + "(1)-120.wav";
        const auto audio = readWav (folder.getChildFile (name));
        ASSERT_TRUE (audio.has_value()) << name;
        ASSERT_EQ (audio->getNumSamples(), TakeRig::oneBar) << name;
        expectInput (*audio, 0, static_cast<int> (TakeRig::oneBar), take * TakeRig::oneBar);
    }
}

void expectInput (const juce::AudioBuffer<float>& audio, int from, int to, juce::int64 firstInput, float gain)
{
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = from; i < to; ++i)
            ASSERT_EQ (audio.getSample (c, i), gain * BlockDriver::inputAt (firstInput + i - from, c))
                << "channel " << c << " sample " << i;
}

void expectSilence (const juce::AudioBuffer<float>& audio, int from, int to)
{
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = from; i < to; ++i)
            ASSERT_EQ (audio.getSample (c, i), 0.0f) << "channel " << c << " sample " << i;
}

} // namespace tessaroon::test
