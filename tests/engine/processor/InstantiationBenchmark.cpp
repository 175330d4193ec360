// Not a test: what one instance of the engine costs a host, against an empty pass-through
// processor built the same way, side by side in one run.
//
//   InstantiationBenchmark [--rounds 40] [--cold 5]
//
// One instantiation: construct, prepare (48 kHz, 512 samples), one block with a stopped play
// head, get the state, delete. Warm rounds run in this process, interleaved (the pass-through,
// then the engine), once JUCE's one-off start-up has passed. Cold runs start this program again
// for a single instantiation in a fresh process, as the first instance in a host: whatever the
// engine starts once per process (the window system, fonts) counts there. Each figure is the
// median of its rounds: wall time, the CPU time of the whole process (all its threads and the
// child processes it waited for) and the wall time of each phase. HOME and TMPDIR point to a
// fresh folder that is removed at the end.

#include "BenchmarkSandbox.h"
#include "InstantiationRounds.h"
#include "PassThroughProcessor.h"
#include "ScriptedPlayHead.h"

#include <engine/processor/MyPluginProcessor.h>

using namespace tessaroon;
using namespace tessaroon::test::instantiation;

namespace
{
    std::unique_ptr<juce::AudioProcessor> make (bool engine)
    {
        if (engine)
            return std::make_unique<MyPluginProcessor> (true);

        return std::make_unique<test::PassThroughProcessor>();
    }

    Cost instantiate (bool engine)
    {
        test::ScriptedPlayHead head;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::MemoryBlock state;
        Stopwatch watch;

        {
            auto processor = make (engine);
            watch.endPhase (construct);
            processor->setPlayHead (&head);
            processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
            processor->prepareToPlay (sampleRate, blockSize);
            watch.endPhase (prepare);
            buffer.clear();
            processor->processBlock (buffer, midi);
            watch.endPhase (block);
            processor->getStateInformation (state);
            watch.endPhase (Phase::state);
            processor->releaseResources();
        }

        watch.endPhase (destroy);
        return watch.finish();
    }
}

int main (int argc, char** argv)
{
    if (argc == 3 && juce::String (argv[1]) == "--once")
    {
        // HOME and TMPDIR come from the parent's sandbox.
        const juce::ScopedJuceInitialiser_GUI juce;
        printForParent (instantiate (juce::String (argv[2]) == "engine"));
        return 0;
    }

    const int rounds = option (argc, argv, "--rounds", 40);
    const int coldRounds = option (argc, argv, "--cold", 5);
    const test::BenchmarkSandbox sandbox ("instantiation-benchmark");

    Figures coldBase, coldEngine;
    measureRounds (coldRounds, [] (bool engine) { return instantiateInNewProcess (engine ? "engine" : "passthrough"); },
                   coldBase, coldEngine);
    report ("First instance in a fresh process", "pass-through", coldBase, "Tessaroon", coldEngine);

    const juce::ScopedJuceInitialiser_GUI juce;
    instantiate (false);
    instantiate (true);
    Figures warmBase, warmEngine;
    measureRounds (rounds, instantiate, warmBase, warmEngine);
    report ("Further instances in the same process", "pass-through", warmBase, "Tessaroon", warmEngine);
    return 0;
}
