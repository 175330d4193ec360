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
// median of its rounds: wall time, and the CPU time of the whole process (all its threads and
// the child processes it waited for). HOME and TMPDIR point to a fresh folder that is removed at
// the end.

#include "BenchmarkSandbox.h"
#include "PassThroughProcessor.h"
#include "ScriptedPlayHead.h"

#include <engine/processor/MyPluginProcessor.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include <sys/resource.h>

namespace tessaroon
{

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    using Factory = std::function<std::unique_ptr<juce::AudioProcessor>()>;

    struct Cost
    {
        double wallSeconds = 0.0;
        double cpuSeconds = 0.0;
    };

    /** CPU time of the process so far: every thread, and the children it waited for. */
    double processCpuSeconds()
    {
        const auto seconds = [] (int who) {
            rusage usage {};
            getrusage (who, &usage);
            return static_cast<double> (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                   + 1.0e-6 * static_cast<double> (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
        };

        return seconds (RUSAGE_SELF) + seconds (RUSAGE_CHILDREN);
    }

    /** The phases of one instantiation, as a host goes through them. */
    enum Phase { construct, prepare, block, state, destroy, numPhases };
    const char* const phaseNames[numPhases] { "construct", "prepare", "one block", "get state", "delete" };

    struct Instantiation
    {
        Cost total;
        double phaseWallSeconds[numPhases] {};
    };

    Instantiation instantiate (const Factory& make)
    {
        test::ScriptedPlayHead head;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::MemoryBlock state;
        Instantiation result;

        const auto cpuBefore = processCpuSeconds();
        const auto before = std::chrono::steady_clock::now();
        auto phaseStart = before;
        const auto endPhase = [&] (Phase phase) {
            const auto now = std::chrono::steady_clock::now();
            result.phaseWallSeconds[phase] = std::chrono::duration<double> (now - phaseStart).count();
            phaseStart = now;
        };

        {
            auto processor = make();
            endPhase (construct);
            processor->setPlayHead (&head);
            processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
            processor->prepareToPlay (sampleRate, blockSize);
            endPhase (prepare);
            buffer.clear();
            processor->processBlock (buffer, midi);
            endPhase (block);
            processor->getStateInformation (state);
            endPhase (Phase::state);
            processor->releaseResources();
        }

        endPhase (destroy);
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - before;
        result.total = { wall.count(), processCpuSeconds() - cpuBefore };
        return result;
    }

    const Factory passThrough = [] { return std::make_unique<test::PassThroughProcessor>(); };
    const Factory engine = [] { return std::make_unique<MyPluginProcessor> (true); };

    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    }

    struct Figures
    {
        std::vector<double> wall, cpu;
        std::vector<double> phases[numPhases];

        void add (const Cost& cost)
        {
            wall.push_back (cost.wallSeconds);
            cpu.push_back (cost.cpuSeconds);
        }

        void add (const Instantiation& instantiation)
        {
            add (instantiation.total);

            for (int p = 0; p < numPhases; ++p)
                phases[p].push_back (instantiation.phaseWallSeconds[p]);
        }
    };

    void report (const char* what, const Figures& base, const Figures& tested)
    {
        const auto baseWall = median (base.wall), testedWall = median (tested.wall);
        const auto baseCpu = median (base.cpu), testedCpu = median (tested.cpu);
        std::printf ("%s (%zu rounds each, medians):\n"
                     "  pass-through  %8.3f ms wall  %8.3f ms CPU\n"
                     "  Tessaroon     %8.3f ms wall  %8.3f ms CPU\n"
                     "  ratio         %8.2f x wall   %8.2f x CPU\n",
                     what, base.wall.size(), 1000.0 * baseWall, 1000.0 * baseCpu, 1000.0 * testedWall, 1000.0 * testedCpu,
                     testedWall / baseWall, baseCpu > 0.0 ? testedCpu / baseCpu : 0.0);

        if (! tested.phases[0].empty())
        {
            std::printf ("  Tessaroon's phases (wall):");

            for (int p = 0; p < numPhases; ++p)
                std::printf (" %s %.3f ms%s", phaseNames[p], 1000.0 * median (tested.phases[p]), p + 1 < numPhases ? "," : "\n");
        }

        std::fflush (stdout);
    }

    /** One instantiation in a fresh process: this program again, with --once. */
    Cost instantiateInNewProcess (const char* which)
    {
        juce::ChildProcess child;
        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();

        if (! child.start (juce::StringArray { self, "--once", which }, juce::ChildProcess::wantStdOut))
            return {};

        const auto output = juce::StringArray::fromTokens (child.readAllProcessOutput(), false);
        child.waitForProcessToFinish (60000);
        return output.size() >= 2 ? Cost { output[0].getDoubleValue(), output[1].getDoubleValue() } : Cost {};
    }

    int runOnce (const juce::String& which)
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        const auto cost = instantiate (which == "engine" ? engine : passThrough).total;
        std::printf ("%.9f %.9f\n", cost.wallSeconds, cost.cpuSeconds);
        return 0;
    }

    int option (int argc, char** argv, const char* name, int fallback)
    {
        for (int i = 1; i + 1 < argc; ++i)
            if (juce::String (argv[i]) == name)
                return std::max (1, juce::String (argv[i + 1]).getIntValue());

        return fallback;
    }
}

} // namespace tessaroon

using namespace tessaroon;

int main (int argc, char** argv)
{
    if (argc == 3 && juce::String (argv[1]) == "--once")
        return runOnce (argv[2]); // HOME and TMPDIR come from the parent's sandbox

    const int rounds = option (argc, argv, "--rounds", 40);
    const int coldRounds = option (argc, argv, "--cold", 5);
    const test::BenchmarkSandbox sandbox ("instantiation-benchmark");

    Figures coldBase, coldEngine;

    for (int i = 0; i < coldRounds; ++i)
    {
        coldBase.add (instantiateInNewProcess ("passthrough"));
        coldEngine.add (instantiateInNewProcess ("engine"));
    }

    report ("First instance in a fresh process", coldBase, coldEngine);

    const juce::ScopedJuceInitialiser_GUI juce;
    instantiate (passThrough);
    instantiate (engine);
    Figures warmBase, warmEngine;

    for (int i = 0; i < rounds; ++i)
    {
        warmBase.add (instantiate (passThrough));
        warmEngine.add (instantiate (engine));
    }

    report ("Further instances in the same process", warmBase, warmEngine);
    return 0;
}
