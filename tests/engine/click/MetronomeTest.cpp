// The metronome and MIDI learn inside the running processor: clicks land on the host's beats,
// the click's parameters reach the host and the state, and learned MIDI drives parameters.

#include "ScriptedPlayHead.h"
#include "TestSupport.h"

#include <engine/processor/MyPluginProcessor.h>

#include <gtest/gtest.h>

using namespace tessaroon::test;
using namespace PluginParameters;

namespace tessaroon
{

using P = MyPluginProcessor;

namespace
{
    // Polls every millisecond, for at most ten seconds, until the click's sample has loaded and
    // the processor's jobs are idle. It returns false only if loading is still under way at the
    // deadline, so a test fails instead of hanging.
    bool waitForClickLoad (P& processor)
    {
        const auto end = juce::Time::getMillisecondCounter() + 10000;
        while ((processor.click->loading || ! processor.jobsIdle()) && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (1);
        return ! processor.click->loading;
    }
}

// Collects, in the processor's order, every parameter whose name starts with "Click_". The
// comparison fixes both the set and the order.
TEST (Metronome, theClickGroupsParametersReachTheHost)
{
    P processor (true);
    juce::StringArray clickNames;

    for (int i = 0; i < processor.getNumParameters(); ++i)
        if (processor.getParameterName (i).startsWith ("Click_"))
            clickNames.add (processor.getParameterName (i));

    EXPECT_EQ (clickNames, juce::StringArray ({ "Click_mute", "Click_gain", "Click_startWithPlay" }));
}

// Clears pattern step 5 and mute, saves the state, and checks that the XML holds Click/pattern
// with v5 equal to "0". A fresh processor restored from it must then get step 5 back as 0, step 4
// still 1, and mute off.
TEST (Metronome, thePatternTravelsInTheState)
{
    P source (true);
    source.click->pattern[5] = 0;
    source.click->mute = false;
    juce::MemoryBlock state;
    source.getStateInformation (state);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    ASSERT_NE (xml, nullptr);
    // The check for a missing Click element lets the assertion report null instead of
    // dereferencing it.
    auto* pattern = xml->getChildByName ("Click") != nullptr ? xml->getChildByName ("Click")->getChildByName ("pattern") : nullptr;
    ASSERT_NE (pattern, nullptr);
    EXPECT_EQ (pattern->getStringAttribute ("v5"), "0");

    P restored (true);
    restored.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_EQ (restored.click->pattern[5], 0);
    EXPECT_EQ (restored.click->pattern[4], 1);
    EXPECT_FALSE (restored.click->mute);
    // Restoring the state may queue a sample load, and the test requires it to finish within the
    // wait.
    ASSERT_TRUE (waitForClickLoad (restored)) << "the bulk load queued a sample load";
}

TEST (Metronome, clicksLandOnTheHostsBeats)
{
    P processor (true);
    processor.click->mute = false;
    BlockDriver driver (processor, 48000.0, 512);
    // Playback starts only after the sample has loaded, so the click at sample 0 can sound.
    ASSERT_TRUE (waitForClickLoad (processor));
    driver.head.play (0.0, 120.0);

    // 120 bpm at 48 kHz: a beat every 24000 samples, the first at sample 0.
    std::vector<float> clickOnly;
    // 150 blocks of 512 samples make 76800 samples: beats at 0, 24000 and 48000, with each one's
    // following 24000 samples in range.
    for (int block = 0; block < 150; ++block)
    {
        const auto start = driver.samplesRun;
        const auto& out = driver.runBlock();
        for (int i = 0; i < out.getNumSamples(); ++i)
            clickOnly.push_back (out.getSample (0, i) - BlockDriver::inputAt (start + i, 0));
    }

    // True when any sample in [from, to) has a magnitude above 1e-3.
    const auto soundsAround = [&] (size_t from, size_t to)
    {
        float peak = 0.0f;
        for (auto i = from; i < to; ++i)
            peak = juce::jmax (peak, std::abs (clickOnly[i]));
        return peak > 1.0e-3f;
    };

    for (size_t beat : { 0u, 24000u, 48000u })
    {
        // 2008 samples is the built-in click's length at 48 kHz: 1845 samples at 44.1 kHz,
        // converted and rounded.
        EXPECT_TRUE (soundsAround (beat, beat + 2008)) << "a click at sample " << beat;
        EXPECT_FALSE (soundsAround (beat + 2008, beat + 24000)) << "silence after the click at " << beat;
    }
}

// A MIDI control for controller 20 is attached to the click's first parameter. A controller 20
// value 0 on channel 3 at sample 10 must leave mute off and be removed from the buffer. The
// note-on at sample 20 must pass through at the same position.
TEST (Metronome, learnedMidiDrivesTheClickAndIsRemovedFromTheOutput)
{
    P processor (true);
    BlockDriver driver (processor, 48000.0, 256);
    processor.click->addMidiControl (new MidiControl (processor.click->getParam (0), false, true, false, false, 20, 0));

    // The audio is silent, so only the MIDI handling is under test.
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (3, 20, 0), 10);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 20);

    processor.processBlock (buffer, midi);

    EXPECT_FALSE (processor.click->mute);
    ASSERT_EQ (midi.getNumEvents(), 1);
    EXPECT_TRUE ((*midi.begin()).getMessage().isNoteOn());
    EXPECT_EQ ((*midi.begin()).samplePosition, 20);
}

} // namespace tessaroon
