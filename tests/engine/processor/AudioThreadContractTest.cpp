#include "AudioThreadAllocations.h"
#include "AudioThreadFileAccess.h"
#include "AudioThreadLocks.h"
#include "ScriptedPlayHead.h"

#include <engine/processor/AudioThreadScope.h>
#include <engine/processor/MyPluginProcessor.h>
#include <MidiControl.h>
#include <SwitchParam.h>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <thread>
#include <vector>

using namespace tessaroon::test;

namespace tessaroon
{

using P = MyPluginProcessor;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int driverBlockSize = 512;

    /**
        A host automating every parameter it sees, one per block in turn from the last to the
        first, each time between its starting value and another one. The other values keep the
        engine recording takes that count: take and loop lengths of 2 bars (set after the
        one-touch lengths), start with the next bar, both inputs, gains that are not 0 and the
        lowest silence threshold, saves that never overwrite; startButton stays on (the runs stop with the transport).
    */
    class HostAutomation
    {
    public:
        explicit HostAutomation (juce::AudioProcessor& processor) : parameters (processor.getParameters())
        {
            const std::map<juce::String, float> otherValues {
                { "recBars", 2.0f / P::maxBarCount }, { "playBars", 2.0f / P::maxBarCount },
                { "startMode", 1.0f / 20.0f },        { "inputMode", 0.0f },
                { "startButton", 1.0f },              { "recGain", 0.7f },
                { "playGain", 0.7f },                 { "silenceThreshold", 0.0f },
                { "overwrite", 0.0f },
            };

            for (auto* parameter : parameters)
            {
                const float start = parameter->getValue();
                const auto special = otherValues.find (parameter->getName (100));
                values.push_back ({ start, special != otherValues.end() ? special->second : (start < 0.5f ? 1.0f : 0.0f) });
            }
        }

        /** Sets the next parameter. [audio] */
        void next()
        {
            const auto index = values.size() - 1 - step % values.size();
            parameters[static_cast<int> (index)]->setValue (values[index][(step / values.size()) % 2]);
            ++step;
        }

        size_t size() const noexcept { return values.size(); }

    private:
        const juce::Array<juce::AudioProcessorParameter*>& parameters;
        std::vector<std::array<float, 2>> values;
        size_t step = 0;
    };

    /** What the host's transport does at a time of the run: tempo, meter, and whether it plays. */
    struct TransportScene
    {
        double fromSeconds;
        double bpm;
        int numerator;
        bool playing;
    };

    const TransportScene scenes[] {
        { 0.0, 120.0, 4, true },  { 15.0, 100.0, 4, true }, { 25.0, 100.0, 3, true }, { 30.0, 100.0, 3, false },
        { 31.0, 100.0, 3, true }, { 40.0, 120.0, 4, true }, { 50.0, 120.0, 4, false }, { 50.5, 120.0, 4, true },
    };

    const TransportScene& sceneAt (double seconds)
    {
        const auto* current = &scenes[0];

        for (const auto& scene : scenes)
            if (scene.fromSeconds <= seconds)
                current = &scene;

        return *current;
    }

    void follow (ScriptedPlayHead& head, const TransportScene& scene)
    {
        head.bpm = scene.bpm;
        head.numerator = scene.numerator;
        head.playing = scene.playing;
    }

    /** Lets the calling thread take JUCE's listener locks, which every host notification takes (from
        the audio thread too, where the host's automation arrives and MIDI learn sets parameters):
        held only while a listener is added, removed or told, never by file work. */
    void allowHostNotificationLocks (juce::AudioProcessor& processor)
    {
        allowAudioThreadLocks (mutexesLockedBy ([&]
        {
            for (auto* parameter : processor.getParameters())
            {
                parameter->beginChangeGesture();
                parameter->sendValueChangedMessageToListeners (parameter->getValue());
                parameter->endChangeGesture();
            }
        }));
    }
}

TEST (AudioThreadContract, aMinuteOfTakesSwitchesStopsTempoChangesAndAutomationAllocatesNothingOnTheAudioThread)
{
    P processor (true);
    processor.autoSaveOnEnd = true;
    processor.autoLoad = true;
    // One input at the start: automation asks for both at a run's first block.
    processor.inputMode = 1;

    std::int64_t allocations = -1, locks = -1;
    int playerSwitches = 0;
    size_t automatedParameters = 0;

    // The whole run happens on one thread, as a host's audio thread: automation, then the block.
    std::thread audioThread ([&]
    {
        BlockDriver driver (processor, sampleRate, driverBlockSize);
        HostAutomation automation (processor);
        automatedParameters = automation.size();
        int lastPlayer = processor.currentPlayer;

        driver.markAudioThread = true;
        driver.beforeBlock = [&]
        {
            automation.next();

            if (processor.currentPlayer != lastPlayer)
            {
                lastPlayer = processor.currentPlayer;
                ++playerSwitches;
            }
        };

        driver.head.play (0.0);
        allowHostNotificationLocks (processor);
        const auto before = audioThreadAllocations();
        const auto locksBefore = audioThreadLocks();

        while (driver.samplesRun < static_cast<juce::int64> (60.0 * sampleRate))
        {
            follow (driver.head, sceneAt (static_cast<double> (driver.samplesRun) / sampleRate));
            driver.runBlock();
        }

        allocations = audioThreadAllocations() - before;
        locks = audioThreadLocks() - locksBefore;
    });

    audioThread.join();

    EXPECT_EQ (allocations, 0) << "the stacks of the first allocations are printed above";
    EXPECT_EQ (locks, 0) << "the stacks of the first locks are printed above";
    EXPECT_EQ (processor.mailbox.getOverruns(), 0);

    // The run did what it claims.
    EXPECT_GT (automatedParameters, 50u);
    EXPECT_GE (processor.takeCycle.getBoundaryCount(), 10);
    EXPECT_GT (playerSwitches, 2);
    const auto saved = P::defaultOutputFolder().findChildFiles (juce::File::findFiles, true, "*.wav");
    EXPECT_GE (saved.size(), 3);
}

TEST (AudioThreadContract, midiLearnedSwitchesAndBindingsNeitherAllocateNorLockOnTheAudioThread)
{
    using Msg = juce::MidiMessage;
    using PluginParameters::MidiControl;

    P processor (true);
    processor.autoSaveOnEnd = true;
    processor.autoLoad = true;

    // Every switch of the engine on a note of channel 1 and on a controller of channel 2; an
    // on/off, a toggle and a level on controllers of channel 3.
    std::vector<MidiControl*> switchBindings;

    for (int i = 0; i < processor.params.size(); ++i)
    {
        if (std::dynamic_pointer_cast<PluginParameters::SwitchParam> (processor.params[i]) == nullptr)
            continue;

        const int number = static_cast<int> (switchBindings.size());
        auto* onNote = new MidiControl (processor.params[i], false, true, true, false, number, 1);
        processor.addMidiControl (onNote);
        processor.addMidiControl (new MidiControl (processor.params[i], false, true, false, false, number, 2));
        switchBindings.push_back (onNote);
    }

    processor.addMidiControl (new MidiControl (processor.getParam (P::sendToRecIndex), false, true, false, false, 1, 3));
    processor.addMidiControl (new MidiControl (processor.getParam (P::playMuteIndex), false, true, false, true, 2, 3));
    processor.addMidiControl (new MidiControl (processor.getParam (P::recGainIndex), 0.0, 1.0, false, false, 3, 3));

    const int numSwitches = static_cast<int> (switchBindings.size());
    std::int64_t allocations = -1, locks = -1;
    int boundaries = 0;

    std::thread audioThread ([&]
    {
        BlockDriver driver (processor, sampleRate, driverBlockSize);
        driver.head.play (0.0);
        driver.midi.ensureSize (4096);
        driver.markAudioThread = true;
        int block = 0;

        // Each block presses one switch's note and turns one switch's controller up or down; the
        // other bindings follow a slow controller sweep.
        driver.beforeBlock = [&]
        {
            const int number = block % numSwitches;
            driver.midi.addEvent (Msg::noteOn (1, number, 0.8f), 0);
            driver.midi.addEvent (Msg::noteOff (1, number), driverBlockSize / 2);
            driver.midi.addEvent (Msg::controllerEvent (2, number, (block / numSwitches) % 2 == 0 ? 127 : 0), 1);

            for (int controller = 1; controller <= 3; ++controller)
                driver.midi.addEvent (Msg::controllerEvent (3, controller, (block * 7) % 128), 2);
        };

        allowHostNotificationLocks (processor);
        const auto before = audioThreadAllocations();
        const auto locksBefore = audioThreadLocks();

        for (; driver.samplesRun < static_cast<juce::int64> (20.0 * sampleRate); ++block)
        {
            // Between blocks, as the message thread does: a binding learnt from what arrives,
            // then one binding replaced by a copy; the audio thread deletes the old ones.
            if (block % 400 == 100)
                processor.setLearningMidiControl (new MidiControl (processor.getParam (P::playSaveIndex)));

            if (block % 400 == 110)
                processor.learningMidiControl->finished = true;

            if (block % 400 == 200)
            {
                auto*& replaced = switchBindings[static_cast<size_t> (block / 400 % numSwitches)];
                auto* copy = new MidiControl (*replaced);
                processor.removeMidiControl (replaced);
                processor.addMidiControl (copy);
                replaced = copy;
            }

            driver.runBlock();
        }

        allocations = audioThreadAllocations() - before;
        locks = audioThreadLocks() - locksBefore;
        boundaries = processor.takeCycle.getBoundaryCount();
    });

    audioThread.join();

    EXPECT_EQ (allocations, 0) << "the stacks of the first allocations are printed above";
    EXPECT_EQ (locks, 0) << "the stacks of the first locks are printed above";
    EXPECT_EQ (processor.mailbox.getOverruns(), 0);

    // The run did what it claims.
    EXPECT_GT (numSwitches, 20);
    EXPECT_GE (boundaries, 2);
    EXPECT_EQ (processor.learningMidiControl, nullptr);
}

TEST (AudioThreadContract, hostAutomationOfPlayNextAndRecBarsOnTheAudioThreadTouchesNoFile)
{
    P processor (true);
    auto& hostParameters = processor.getParameters();
    std::int64_t automationCalls = -1, spyCalls = -1;
    const auto outputFolder = P::defaultOutputFolder();

    std::thread audioThread ([&]
    {
        const AudioThreadScope marked;
        const auto before = audioThreadFileCalls();

        for (const auto index : { P::playNextIndex, P::playPrevIndex, P::recBarsIndex, P::recBars4Index })
            hostParameters[processor.getParam (index)->index]->setValue (index == P::recBarsIndex ? 3.0f / P::maxBarCount : 1.0f);

        automationCalls = audioThreadFileCalls() - before;

        // The spy sees a file being looked at.
        [[maybe_unused]] const bool exists = outputFolder.exists();
        spyCalls = audioThreadFileCalls() - before - automationCalls;
    });

    audioThread.join();

    EXPECT_EQ (automationCalls, 0);
    EXPECT_GE (spyCalls, 1);
    EXPECT_EQ (processor.recBars, 4);
}

} // namespace tessaroon
