/*
 * Runs a built plug-in as a host does. PluginHost finds it through its format and opens
 * RunningInstance objects; each one sets any given state, prepares the instance, then processes
 * blocks on its own high-priority thread, paced to real time. After each block the thread advances
 * PlayingHead, and getPosition derives ppq and the bar start from that atomic sample count, so the
 * transport moves only while playing is set. Output levels go into atomics that the message thread
 * reads, while trigger and work run on the message thread and let its loop run.
 */
#include "RunningPlugin.h"

#include <cmath>
#include <cstdio>

namespace tessaroon::test
{

void work (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> PlayingHead::getPosition() const
{
    const auto samples = position.load();
    // Ppq comes from the sample count alone: at 48 kHz and 120 bpm, sample 96000 is 2 s, which is
    // ppq 4.0, the start of the second bar.
    const double ppq = static_cast<double> (samples) / rate * trialBpm / 60.0;
    PositionInfo info;
    info.setIsPlaying (playing);
    info.setBpm (trialBpm);
    info.setTimeSignature (TimeSignature { 4, 4 });
    info.setTimeInSamples (samples);
    info.setTimeInSeconds (static_cast<double> (samples) / rate);
    info.setPpqPosition (ppq);
    // A 4/4 bar is four quarters, so the bar start rounds ppq down to a multiple of 4; ppq 5.5
    // gives 4.0.
    info.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
    return info;
}

//==============================================================================
RunningInstance::RunningInstance (std::unique_ptr<juce::AudioPluginInstance> created, double rateToRun)
    : juce::Thread ("trial audio"), rate (rateToRun), head (rateToRun), instance (std::move (created))
{
    instance->setPlayHead (&head);
}

RunningInstance::~RunningInstance()
{
    // The audio thread is asked to stop and waited for, up to 5 s, before the instance releases
    // its resources.
    stopThread (5000);
    instance->releaseResources();
}

void RunningInstance::setState (const juce::MemoryBlock& state)
{
    instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

void RunningInstance::start()
{
    // The instance is prepared before the thread starts, so the first processBlock already has the
    // rate and block size.
    instance->prepareToPlay (rate, trialBlockSize);
    startThread (juce::Thread::Priority::high);
}

juce::MemoryBlock RunningInstance::getState()
{
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    return state;
}

bool RunningInstance::trigger (const juce::String& name, int holdMs)
{
    for (auto* parameter : instance->getParameters())
    {
        if (parameter->getName (256) == name)
        {
            // Holding the switch on for holdMs, with the message loop running, gives the audio
            // blocks time to see it before it goes off.
            parameter->setValue (1.0f);
            work (holdMs);
            parameter->setValue (0.0f);
            return true;
        }
    }

    return false;
}

void RunningInstance::run()
{
    constexpr int blockSize = trialBlockSize;
    juce::AudioBuffer<float> buffer (std::max (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;
    const auto blockMs = 1000.0 * blockSize / rate;
    // Deadlines add up from the start, one block (512 samples at 48 kHz, about 10.67 ms) each, so
    // after a late block the loop skips its waits until it is back on schedule instead of
    // drifting.
    auto due = juce::Time::getMillisecondCounterHiRes();

    while (! threadShouldExit())
    {
        buffer.clear();
        midi.clear();
        // The position is read before processBlock and advance, so noteOutput ties the output to
        // the block's own first sample.
        const auto position = head.getSamplePosition();
        instance->processBlock (buffer, midi);
        head.advance (blockSize);
        noteOutput (buffer, position);

        due += blockMs;

        if (const auto ahead = due - juce::Time::getMillisecondCounterHiRes(); ahead > 0.0)
            wait (static_cast<int> (ahead));
    }
}

void RunningInstance::noteOutput (const juce::AudioBuffer<float>& buffer, juce::int64 position) noexcept
{
    float loudest = 0.0f;

    for (int channel = 0; channel < instance->getTotalNumOutputChannels(); ++channel)
        loudest = std::max (loudest, buffer.getMagnitude (channel, 0, buffer.getNumSamples()));

    if (loudest > peak.load())
        peak = loudest;

    const int middle = buffer.getNumSamples() / 2;
    // Only channel 0 is sampled, at index 256 of a 512-sample block, so the position stored is the
    // block's first sample plus 256.
    lastLevel = buffer.getSample (0, middle);
    lastLevelPosition = position + middle;
}

//==============================================================================
PluginHost::PluginHost (const BuiltPlugin& plugin) : format (plugin.makeFormat())
{
    // When the format's scan does not find the plug-in, the default description keeps an empty
    // fileOrIdentifier, which makes isFound false.
    if (const auto found = describe (*format, plugin))
        description = *found;
}

std::unique_ptr<RunningInstance> PluginHost::open (const juce::MemoryBlock& state, double rate)
{
    juce::String error;
    auto created = format->createInstanceFromDescription (description, rate, trialBlockSize, error);

    if (created == nullptr)
    {
        std::printf ("    no instance: %s\n", error.toRawUTF8());
        return nullptr;
    }

    auto running = std::make_unique<RunningInstance> (std::move (created), rate);

    // An empty state leaves the plug-in's defaults, and any state is set before start, as when a
    // project is opened.
    if (! state.isEmpty())
        running->setState (state);

    running->start();
    return running;
}

//==============================================================================
void forEachBuiltPlugin (int argc, char** argv, const std::function<void (PluginHost&)>& trial)
{
    for (const auto& plugin : builtPlugins (argc, argv))
    {
        std::printf ("%s (%s)\n", plugin.name, plugin.identifier.toRawUTF8());
        PluginHost host (plugin);

        if (host.isFound())
            trial (host);
        else
            std::printf ("  not found\n");

        std::fflush (stdout);
    }
}

} // namespace tessaroon::test
