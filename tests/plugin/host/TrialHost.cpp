/*
 * Drives the built plug-ins the way a host does, for the trials. Host looks up one plug-in's
 * description through its format, and open creates an instance, hands it any saved state, then
 * starts it, which prepares it and launches its audio thread. That thread's run loop processes
 * silent blocks, moves the shared PlayingHead on by each block and records the loudest output
 * sample, which takePeak reads and resets from another thread. Parameter and state calls come from
 * the message thread, with work pumping the message loop between them. runTool and makeSine run
 * external commands, sox for the test audio.
 */
#include "TrialHost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tessaroon::trial
{

namespace
{
    // Ten minutes (600000 ms): how long runTool waits for a tool to exit once its output has been
    // read.
    constexpr int toolTimeoutMs = 600000;
}

void work (int milliseconds)
{
    // Blocks the caller while the message loop dispatches, so that work queued on the message
    // thread can run before the next step of a trial.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

//==============================================================================
juce::Optional<juce::AudioPlayHead::PositionInfo> PlayingHead::getPosition() const
{
    // Quarter notes come from the sample count. At 120 bpm, 120000 samples is 2.5 s and ppq 5.0,
    // so the last bar started at ppq 4.0. The atomic load reads the count that the audio thread
    // advances.
    const auto samples = position.load();
    const double ppq = static_cast<double> (samples) / sampleRate * bpm / 60.0;
    PositionInfo info;
    info.setIsPlaying (true);
    info.setBpm (bpm);
    info.setTimeSignature (TimeSignature { 4, 4 });
    info.setTimeInSamples (samples);
    info.setTimeInSeconds (static_cast<double> (samples) / sampleRate);
    info.setPpqPosition (ppq);
    info.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
    return info;
}

//==============================================================================
RunningInstance::RunningInstance (std::unique_ptr<juce::AudioPluginInstance> created, double bpm, double speedToRun)
    : juce::Thread ("trial audio"), instance (std::move (created)), head (bpm), speed (speedToRun)
{
    // The instance keeps this pointer to head and asks it for the position while processing.
    instance->setPlayHead (&head);
}

RunningInstance::~RunningInstance()
{
    // The audio thread is stopped, with a wait of up to 5 s, before releaseResources, so
    // processBlock is not running while resources are released.
    stopThread (5000);
    instance->releaseResources();
}

void RunningInstance::setState (const juce::MemoryBlock& state)
{
    instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

void RunningInstance::start()
{
    // prepareToPlay comes before the thread starts, so the first processBlock in run already sees
    // the trial rate and block size.
    instance->prepareToPlay (sampleRate, blockSize);
    startThread (juce::Thread::Priority::high);
}

juce::MemoryBlock RunningInstance::getState()
{
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    return state;
}

bool RunningInstance::set (const juce::String& name, float value)
{
    for (auto* parameter : instance->getParameters())
    {
        // The first parameter whose name (truncated to 256 characters) matches gets the value; a
        // later parameter with the same name is never reached.
        if (parameter->getName (256) == name)
        {
            parameter->setValue (value);
            return true;
        }
    }

    return false;
}

bool RunningInstance::trigger (const juce::String& name)
{
    if (! set (name, 1.0f))
        return false;

    // The message loop runs for 100 ms between on and off, which at real-time speed is about nine
    // blocks of 10.7 ms in which the audio thread sees the switch on.
    work (100);
    return set (name, 0.0f);
}

void RunningInstance::run()
{
    // One buffer wide enough for both inputs and outputs, reused for every block and cleared each
    // time, so the plug-in always gets silent input.
    juce::AudioBuffer<float> buffer (std::max (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()),
                                     blockSize);
    juce::MidiBuffer midi;
    // The wall time one block should take: 512 / 48000 s is about 10.67 ms at speed 1, and about
    // 2.67 ms at speed 4.
    const auto blockMs = 1000.0 * blockSize / sampleRate / speed;
    auto due = juce::Time::getMillisecondCounterHiRes();

    while (! threadShouldExit())
    {
        buffer.clear();
        midi.clear();
        instance->processBlock (buffer, midi);
        head.advance (blockSize);
        notePeak (buffer);

        // Deadlines accumulate from the start rather than from now, so after a late block the next
        // blocks run without waiting until the schedule is caught up, instead of the schedule
        // drifting.
        due += blockMs;

        if (const auto ahead = due - juce::Time::getMillisecondCounterHiRes(); ahead > 0.0)
            wait (static_cast<int> (ahead));
    }
}

void RunningInstance::notePeak (const juce::AudioBuffer<float>& buffer) noexcept
{
    float loudest = 0.0f;

    // Only output channels are measured; the stored peak only grows until takePeak swaps it back
    // to zero.
    for (int channel = 0; channel < instance->getTotalNumOutputChannels(); ++channel)
        loudest = std::max (loudest, buffer.getMagnitude (channel, 0, blockSize));

    if (loudest > peak.load())
        peak = loudest;
}

//==============================================================================
Host::Host (const BuiltPlugin& plugin) : format (plugin.makeFormat())
{
    // When the lookup finds nothing, description keeps its empty identifier and isFound returns
    // false.
    if (const auto found = test::describe (*format, plugin))
        description = *found;
}

std::unique_ptr<RunningInstance> Host::open (const juce::MemoryBlock& state, double bpm, double speed)
{
    juce::String error;
    auto created = format->createInstanceFromDescription (description, sampleRate, blockSize, error);

    if (created == nullptr)
    {
        std::printf ("    no instance: %s\n", error.toRawUTF8());
        return nullptr;
    }

    auto running = std::make_unique<RunningInstance> (std::move (created), bpm, speed);

    // An empty block means there is no saved state, and the plug-in keeps its defaults.
    if (! state.isEmpty())
        running->setState (state);

    running->start();
    return running;
}

//==============================================================================
bool runTool (const juce::StringArray& arguments)
{
    juce::ChildProcess process;

    if (! process.start (arguments))
        return false;

    // Output is read until the tool closes it; only then come the timed wait and the exit-code
    // check, and the text is printed only when the exit code is not zero.
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (toolTimeoutMs);

    if (process.getExitCode() != 0)
        std::printf ("%s failed: %s\n", arguments.joinIntoString (" ").toRawUTF8(), output.toRawUTF8());

    return process.getExitCode() == 0;
}

juce::File makeSine (const juce::File& file, double seconds, double rate, int bits)
{
    // The output folder is made first so that sox has somewhere to write the file.
    file.getParentDirectory().createDirectory();
    // With the null input (-n), sox synthesises a 220 Hz sine at volume 0.5 into a two-channel
    // file at the given rate and bit depth.
    runTool ({ "sox", "-n", "-r", juce::String (rate), "-b", juce::String (bits), "-c", "2", file.getFullPathName(), "synth",
               juce::String (seconds), "sine", "220", "vol", "0.5" });
    return file;
}

} // namespace tessaroon::trial
