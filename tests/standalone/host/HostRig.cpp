/*
 * Implements the test rig that runs the program's Host and its plug-in offline: the constructor
 * gives the driver the plug-in and an input ramp and points takes at a fresh temporary folder, and
 * the helpers set parameters, play, run blocks and read saved takes back. Parameter changes go
 * through each parameter's notification with a change source, and setTakeBars latches the
 * plug-in's settings after changing the bar count. settle waits on the idle recorder and then on
 * the plug-in's jobs, so it belongs before savedNames or savedLength are read.
 */
#include "host/HostRig.h"

#include "LoopFixtures.h"

#include <gtest/gtest.h>

using namespace PluginParameters;

namespace tessaroon::test
{

float HostRig::input (juce::int64 i, int channel)
{
    // A ramp from 0.25 rising by 1e-6 per sample, with channel c raised by 0.125 times c; sample
    // 1000 on channel 1 is 0.25 + 0.001 + 0.125 = 0.376.
    return 0.25f + static_cast<float> (i) * 1.0e-6f + static_cast<float> (channel) * 0.125f;
}

juce::int64 HostRig::inputIndexOf (float sample)
{
    // Inverts channel 0's ramp: 0.251 gives (0.251 - 0.25) / 1e-6 = 1000, and rounding absorbs the
    // float error.
    return juce::roundToInt ((static_cast<double> (sample) - 0.25) / 1.0e-6);
}

std::unique_ptr<MyPluginProcessor> programPlugin()
{
    return std::make_unique<MyPluginProcessor> (false, MyPluginProcessor::Deployment::program);
}

HostRig::HostRig()
    : host (programPlugin()),
      plugin (host.getPlugin()),
      driver (host, rate, blockSize),
      outputFolder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("output", ""))
{
    driver.engine = &plugin;
    driver.signal = input;
    plugin.bitDepth = 32;
    plugin.crossFadeOn = false;
    plugin.outputFolder = outputFolder.getFullPathName();
    // Setting the field alone announces nothing; the notification passes the new folder through
    // the change path as a program change.
    plugin.getParam (MyPluginProcessor::outputFolderIndex)->notifyValueChanged (true, ChangeSource::program);
}

void HostRig::setTakeBars (int bars)
{
    plugin.recBars = bars;
    // Latching applies the new bar count to the plug-in's settings, which the header asks to
    // happen while stopped.
    plugin.latchSettings();
}

void HostRig::setParam (int index, const juce::var& value)
{
    plugin.getParam (index)->setValueFromVar (value, nullptr, false, ChangeSource::userInterface);
}

void HostRig::setBpm (double bpm)
{
    plugin.bpm = bpm;
    plugin.getParam (MyPluginProcessor::bpmIndex)->notifyValueChanged (true, ChangeSource::program);
}

void HostRig::play()
{
    setParam (MyPluginProcessor::startButtonIndex, true);
    host.getTransport().requestPlaying (true);
}

void HostRig::runUntilSample (juce::int64 total)
{
    while (driver.samplesRun < total)
        driver.runBlock();
}

bool HostRig::settle()
{
    // With two recorders, 1 - currentRecorder picks the one not running a take.
    auto& idle = plugin.takeCycle.getRecorder (1 - plugin.currentRecorder);

    // Generation 0 means it never recorded, so there is nothing to wait for; a close still pending
    // after the 20000 limit makes settle fail.
    if (idle.getGeneration() > 0 && idle.waitUntilClosed (idle.getGeneration(), 20000) == AudioRecorder::Outcome::pending)
        return false;

    return drainJobs (plugin);
}

juce::StringArray HostRig::savedNames() const
{
    juce::StringArray names;

    for (const auto& file : outputFolder.findChildFiles (juce::File::findFiles, true, "*.wav"))
        names.add (file.getFileName());

    // The false argument makes the sort case-sensitive.
    names.sort (false);
    return names;
}

juce::int64 HostRig::savedLength (const juce::String& name) const
{
    const auto files = outputFolder.findChildFiles (juce::File::findFiles, true, name);

    // -1 when the name matches no file or more than one.
    if (files.size() != 1)
        return -1;

    const auto audio = readAudio (files[0]);
    return audio ? audio->audio.getNumSamples() : -1;
}

juce::AudioPlayHead::PositionInfo HostRig::lastPosition()
{
    return *host.getTransport().getPosition();
}

} // namespace tessaroon::test
