// Not a test: what opening one instance of the Tessaroon VST3 costs a host, against an empty
// pass-through VST3 built the same way, side by side in one run.
//
//   scripts/with-display <x-intern-atoms> InstantiationVst3Benchmark [--rounds 20] [--cold 5]
//
// One instantiation: create the instance (48 kHz, 512 samples), prepare, one block, get the
// state, delete. Cold runs start this program again for each instantiation, so that loading the
// module and everything the plug-in starts once per process count, as for the first instance in
// a host; warm rounds run in this process with both modules loaded, interleaved. Figures are
// medians: wall time, and the CPU time of the whole process (every thread, and the child
// processes it waited for). HOME and TMPDIR point to a fresh folder that is removed at the end.

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/resource.h>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    struct Cost
    {
        double wallSeconds = 0.0;
        double cpuSeconds = 0.0;
    };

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

    juce::String bundleOf (const juce::String& which)
    {
        return which == "tessaroon" ? TESSAROON_VST3_BUNDLE : TESSAROON_PASSTHROUGH_VST3_BUNDLE;
    }

    /** Scanning the bundle loads the module (once per process). */
    juce::PluginDescription describe (juce::VST3PluginFormat& format, const juce::String& which)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, juce::File (bundleOf (which)).getFullPathName());
        return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
    }

    Cost instantiate (juce::VST3PluginFormat& format, const juce::PluginDescription& description)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::MemoryBlock state;
        juce::String error;

        const auto cpuBefore = processCpuSeconds();
        const auto before = std::chrono::steady_clock::now();

        if (auto instance = format.createInstanceFromDescription (description, sampleRate, blockSize, error))
        {
            instance->prepareToPlay (sampleRate, blockSize);
            buffer.clear();
            instance->processBlock (buffer, midi);
            instance->getStateInformation (state);
            instance->releaseResources();
        }
        else
        {
            std::fprintf (stderr, "no instance of %s: %s\n", description.name.toRawUTF8(), error.toRawUTF8());
        }

        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - before;
        return { wall.count(), processCpuSeconds() - cpuBefore };
    }

    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    }

    struct Figures
    {
        std::vector<double> wall, cpu;

        void add (const Cost& cost)
        {
            wall.push_back (cost.wallSeconds);
            cpu.push_back (cost.cpuSeconds);
        }
    };

    void report (const char* what, const Figures& base, const Figures& tested)
    {
        const auto baseWall = median (base.wall), testedWall = median (tested.wall);
        const auto baseCpu = median (base.cpu), testedCpu = median (tested.cpu);
        std::printf ("%s (%zu rounds each, medians):\n"
                     "  pass-through VST3  %8.3f ms wall  %8.3f ms CPU\n"
                     "  Tessaroon VST3     %8.3f ms wall  %8.3f ms CPU\n"
                     "  ratio              %8.2f x wall   %8.2f x CPU\n",
                     what, base.wall.size(), 1000.0 * baseWall, 1000.0 * baseCpu, 1000.0 * testedWall, 1000.0 * testedCpu,
                     testedWall / baseWall, baseCpu > 0.0 ? testedCpu / baseCpu : 0.0);
        std::fflush (stdout);
    }

    /** Module load, scan and one instantiation in a fresh process: this program with --once. */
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
        juce::VST3PluginFormat format;
        const auto cpuBefore = processCpuSeconds();
        const auto before = std::chrono::steady_clock::now();
        const auto description = describe (format, which);
        const auto cost = instantiate (format, description);
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - before;
        std::printf ("%.9f %.9f\n", wall.count(), processCpuSeconds() - cpuBefore);
        return cost.wallSeconds > 0.0 ? 0 : 1;
    }

    int option (int argc, char** argv, const char* name, int fallback)
    {
        for (int i = 1; i + 1 < argc; ++i)
            if (juce::String (argv[i]) == name)
                return std::max (1, juce::String (argv[i + 1]).getIntValue());

        return fallback;
    }

    /** A private HOME and TMPDIR, removed at the end; the children inherit them. */
    struct Sandbox
    {
        Sandbox() : root (juce::File::createTempFile ("instantiation-vst3-benchmark"))
        {
            root.getChildFile ("home").createDirectory();
            root.getChildFile ("tmp").createDirectory();
            setenv ("HOME", root.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
            setenv ("TMPDIR", root.getChildFile ("tmp").getFullPathName().toRawUTF8(), 1);
        }

        ~Sandbox() { root.deleteRecursively(); }

        const juce::File root;
    };
}

int main (int argc, char** argv)
{
    if (argc == 3 && juce::String (argv[1]) == "--once")
        return runOnce (argv[2]);

    const int rounds = option (argc, argv, "--rounds", 20);
    const int coldRounds = option (argc, argv, "--cold", 5);
    const Sandbox sandbox;

    Figures coldBase, coldEngine;

    for (int i = 0; i < coldRounds; ++i)
    {
        coldBase.add (instantiateInNewProcess ("passthrough"));
        coldEngine.add (instantiateInNewProcess ("tessaroon"));
    }

    report ("First instance in a fresh process (module load and scan included)", coldBase, coldEngine);

    const juce::ScopedJuceInitialiser_GUI juce;
    juce::VST3PluginFormat format;
    const auto base = describe (format, "passthrough");
    const auto engine = describe (format, "tessaroon");
    instantiate (format, base);
    instantiate (format, engine);
    Figures warmBase, warmEngine;

    for (int i = 0; i < rounds; ++i)
    {
        warmBase.add (instantiate (format, base));
        warmEngine.add (instantiate (format, engine));
    }

    report ("Further instances, modules loaded", warmBase, warmEngine);
    return 0;
}
