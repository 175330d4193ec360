// Not a test: what opening one instance of the Tessaroon VST3 costs a host, against an empty
// pass-through VST3 built the same way, side by side in one run.
//
//   scripts/with-display <x-intern-atoms> InstantiationVst3Benchmark [--rounds 20] [--cold 5]
//
// One instantiation: create the instance (48 kHz, 512 samples), prepare, one block, get the
// state, delete. Cold runs start this program again for each instantiation, so that loading and
// scanning the module and everything the plug-in starts once per process count, as for the first
// instance in a host; warm rounds run in this process with both modules loaded, interleaved.
// Figures are medians: wall time, the CPU time of the whole process (every thread, and the child
// processes it waited for) and the wall time of each phase. HOME and TMPDIR point to a fresh
// folder that is removed at the end.

#include "BenchmarkSandbox.h"
#include "InstantiationRounds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>

using namespace tessaroon::test::instantiation;

namespace
{
    juce::String bundleOf (bool tessaroon)
    {
        return tessaroon ? TESSAROON_VST3_BUNDLE : TESSAROON_PASSTHROUGH_VST3_BUNDLE;
    }

    /** Scanning the bundle loads the module (once per process). */
    juce::PluginDescription describe (juce::VST3PluginFormat& format, bool tessaroon)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, juce::File (bundleOf (tessaroon)).getFullPathName());
        return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
    }

    /** The phases after the load, timed by `watch`. */
    Cost instantiate (juce::VST3PluginFormat& format, const juce::PluginDescription& description, Stopwatch watch = {})
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::MemoryBlock state;
        juce::String error;

        if (auto instance = format.createInstanceFromDescription (description, sampleRate, blockSize, error))
        {
            watch.endPhase (construct);
            instance->prepareToPlay (sampleRate, blockSize);
            watch.endPhase (prepare);
            buffer.clear();
            instance->processBlock (buffer, midi);
            watch.endPhase (block);
            instance->getStateInformation (state);
            watch.endPhase (Phase::state);
            instance->releaseResources();
        }
        else
        {
            std::fprintf (stderr, "no instance of %s: %s\n", description.name.toRawUTF8(), error.toRawUTF8());
            return {};
        }

        watch.endPhase (destroy);
        return watch.finish();
    }

    /** Module load, scan and one instantiation, in this process just started. */
    int runOnce (const juce::String& which)
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        juce::VST3PluginFormat format;
        Stopwatch watch;
        const auto description = describe (format, which == "tessaroon");
        watch.endPhase (load);
        const auto cost = instantiate (format, description, watch);
        printForParent (cost);
        return cost.wallSeconds > 0.0 ? 0 : 1;
    }
}

int main (int argc, char** argv)
{
    if (argc == 3 && juce::String (argv[1]) == "--once")
        return runOnce (argv[2]); // HOME and TMPDIR come from the parent's sandbox

    const int rounds = option (argc, argv, "--rounds", 20);
    const int coldRounds = option (argc, argv, "--cold", 5);
    const tessaroon::test::BenchmarkSandbox sandbox ("instantiation-vst3-benchmark");

    Figures coldBase, coldTessaroon;
    measureRounds (coldRounds, [] (bool tessaroon) { return instantiateInNewProcess (tessaroon ? "tessaroon" : "passthrough"); },
                   coldBase, coldTessaroon);
    report ("First instance in a fresh process (module load and scan included)", "pass-through VST3", coldBase,
            "Tessaroon VST3", coldTessaroon);

    const juce::ScopedJuceInitialiser_GUI juce;
    juce::VST3PluginFormat format;
    const juce::PluginDescription descriptions[] { describe (format, false), describe (format, true) };
    const auto instantiateWarm = [&] (bool tessaroon) { return instantiate (format, descriptions[tessaroon ? 1 : 0]); };
    instantiateWarm (false);
    instantiateWarm (true);

    Figures warmBase, warmTessaroon;
    measureRounds (rounds, instantiateWarm, warmBase, warmTessaroon);
    report ("Further instances, modules loaded", "pass-through VST3", warmBase, "Tessaroon VST3", warmTessaroon);
    return 0;
}
