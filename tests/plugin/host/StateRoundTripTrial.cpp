// Not a test: the player's loop through the state a host keeps for the built plug-ins, in three
// round trips a project goes through, with figures for each plug-in format.
//
//   scripts/with-display build/tests/x-intern-atoms build/tests/plugin/host/StateRoundTripTrial
//       [--vst3 <bundle>] [--lv2 <bundle>]   (the plug-ins of another build)
//
// The instances are driven as a host drives them: the state set first, then prepared, blocks of
// silence running in real time on a thread of their own under a play head that plays (120 bpm,
// 4/4), the state asked for on the message thread as a project save does. A file goes into the
// player through the automatable switch "playNext": the player steps to the next audio file of
// the output folder, <HOME>/Documents/Tessaroon/Recordings. HOME and TMPDIR point to a fresh
// folder; sox makes the audio.
//
// 1. A state names a loop file too large to be carried in it, and the file is missing when the
//    next instance gets that state: does that instance's state still name it, and does a third
//    one play it once the file is back?
// 2. A state carries the loop's audio (its file gone), and the next instance's temporary folder,
//    a 64 KB tmpfs (mounting it needs root), cannot take the working copy: is that reported, and
//    does the instance's state carry the same name and text byte for byte?
// 3. The loop plays from a state's audio only, and a 10-minute FLAC at 44.1 kHz is loaded: of the
//    states asked for every 100 ms while it decodes, how many carry the loop that plays, how many
//    none; do the ones after name the new file?

#include "BenchmarkSandbox.h"
#include "RunningPlugin.h"
#include "StderrCapture.h"
#include "StoredState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace
{
    using tessaroon::test::PluginHost;
    using tessaroon::test::RunningInstance;
    using tessaroon::test::work;

    using tessaroon::test::trialSampleRate;
    /** How long a host lets an instance work after setting its state before asking for it again. */
    constexpr int workMs = 3000;
    constexpr int pollMs = 100;
    constexpr int loadTimeoutMs = 120000;
    /** Longer than the 15-bar cycle of the 30 s loop: a loop loaded while the transport plays
        starts at the next boundary of the cycle. */
    constexpr int playTimeoutMs = 45000;
    constexpr float silence = 1.0e-4f;

    /** The player's loop as a state names and carries it. */
    struct StoredLoop
    {
        bool found = false;
        juce::String name;
        juce::String content;
    };

    StoredLoop storedLoop (const juce::MemoryBlock& hostState)
    {
        // Empty attributes are left out.
        const auto xml = tessaroon::test::storedPluginXml (hostState);

        if (xml == nullptr)
            return {};

        return { true, xml->getStringAttribute ("playerFileName"), xml->getStringAttribute ("playerFileContent") };
    }

    /** Asks for the state every pollMs until `done` holds for it; the last one asked for. */
    juce::MemoryBlock stateOnceLoaded (RunningInstance& instance, const std::function<bool (const StoredLoop&)>& done)
    {
        auto state = instance.getState();

        for (int waited = 0; ! done (storedLoop (state)) && waited < loadTimeoutMs; waited += pollMs)
        {
            work (pollMs);
            state = instance.getState();
        }

        return state;
    }

    /** Loads `file`, the only audio file of the output folder, with "playNext"; the state once
        it names the file. */
    juce::MemoryBlock stateAfterPlayNext (RunningInstance& instance, const juce::File& file)
    {
        if (! instance.trigger ("playNext"))
            std::printf ("    no host parameter \"playNext\"\n");

        return stateOnceLoaded (instance, [&] (const StoredLoop& loop) { return loop.name == file.getFullPathName(); });
    }

    /** How long the instance took until its output was not silent, from now; -1 when it stayed
        silent for playTimeoutMs. */
    double msUntilPlaying (RunningInstance& instance)
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        instance.takePeak();

        while (instance.takePeak() <= silence)
        {
            if (juce::Time::getMillisecondCounterHiRes() - started > playTimeoutMs)
                return -1.0;

            work (pollMs);
        }

        return juce::Time::getMillisecondCounterHiRes() - started;
    }

    /** Runs sox with the arguments; false when it failed. */
    bool runTool (const juce::StringArray& arguments)
    {
        juce::ChildProcess process;

        if (! process.start (arguments))
            return false;

        const auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (loadTimeoutMs);

        if (process.getExitCode() != 0)
            std::printf ("%s failed: %s\n", arguments.joinIntoString (" ").toRawUTF8(), output.toRawUTF8());

        return process.getExitCode() == 0;
    }

    /** A stereo sine of `seconds` at half scale, in the format the file's extension names. */
    juce::File makeSine (const juce::File& file, double seconds, double rate, int bits)
    {
        file.getParentDirectory().createDirectory();
        runTool ({ "sox", "-n", "-r", juce::String (rate), "-b", juce::String (bits), "-c", "2", file.getFullPathName(),
                   "synth", juce::String (seconds), "sine", "220", "vol", "0.5" });
        return file;
    }

    /** Runs `run` and returns the lines the plug-ins logged meanwhile that tell of a failure,
        once each. [message] */
    juce::String logOf (const std::function<void()>& run)
    {
        const tessaroon::test::StderrCapture errors;
        run();
        juce::StringArray lines;

        for (const auto& line : juce::StringArray::fromLines (errors.text()))
            if (line.contains ("not loaded") || line.contains ("could not"))
                lines.addIfNotAlreadyThere (line.trim());

        return lines.isEmpty() ? juce::String ("(none)") : lines.joinIntoString (" | ");
    }

    const char* yesNo (bool yes)
    {
        return yes ? "yes" : "NO";
    }

    juce::String describe (const StoredLoop& loop)
    {
        if (! loop.found)
            return "no state of the plug-in";

        return "name \"" + loop.name + "\", text " + juce::String (loop.content.length()) + " chars";
    }

    /** A tmpfs of 64 KB mounted on a folder of its own for as long as it lives, as TMPDIR. */
    class SmallTemporaryFolder
    {
    public:
        explicit SmallTemporaryFolder (const juce::File& where) : folder (where), previous (std::getenv ("TMPDIR"))
        {
            folder.createDirectory();
            mounted = runTool ({ "mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", folder.getFullPathName() });

            if (mounted)
                setenv ("TMPDIR", folder.getFullPathName().toRawUTF8(), 1);
        }

        ~SmallTemporaryFolder()
        {
            setenv ("TMPDIR", previous.toRawUTF8(), 1);

            if (mounted)
                runTool ({ "umount", folder.getFullPathName() });
        }

        bool isMounted() const noexcept { return mounted; }

        /** What the folder holds: files and their bytes. */
        juce::String contents() const
        {
            int files = 0;
            juce::int64 bytes = 0;

            for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
            {
                ++files;
                bytes += entry.getFileSize();
            }

            return juce::String (files) + " files, " + juce::String (bytes) + " bytes";
        }

    private:
        const juce::File folder;
        const juce::String previous;
        bool mounted = false;

        JUCE_DECLARE_NON_COPYABLE (SmallTemporaryFolder)
    };

    /** The folders and audio files of the trial. */
    struct Scene
    {
        explicit Scene (const juce::File& root)
            : sources (root.getChildFile ("sources")), away (root.getChildFile ("away")), tiny (root.getChildFile ("tiny")),
              outputFolder (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Documents/Tessaroon/Recordings"))
        {
            outputFolder.createDirectory();
            away.createDirectory();
            longLoop = makeSine (sources.getChildFile ("long loop.wav"), 30.0, trialSampleRate, 24);
            shortLoop = makeSine (sources.getChildFile ("short loop.wav"), 2.0, trialSampleRate, 24);
            longDecode = makeSine (sources.getChildFile ("ten minutes.flac"), 600.0, 44100.0, 16);
        }

        /** Puts a copy of source as the output folder's only file. */
        juce::File offer (const juce::File& source) const
        {
            for (const auto& entry : juce::RangedDirectoryIterator (outputFolder, false, "*", juce::File::findFiles))
                entry.getFile().deleteFile();

            const auto file = outputFolder.getChildFile (source.getFileName());
            source.copyFileTo (file);
            return file;
        }

        const juce::File sources, away, tiny, outputFolder;
        juce::File longLoop, shortLoop, longDecode;
    };

    //==============================================================================
    void missingFile (PluginHost& host, const Scene& scene)
    {
        std::printf ("  1. a state naming a loop file that is missing\n");
        const auto file = scene.offer (scene.longLoop);
        const auto named = [&] (const StoredLoop& loop) { return loop.name == file.getFullPathName(); };

        juce::MemoryBlock s0;
        float peakA = 0.0f;

        if (auto a = host.open())
        {
            s0 = stateAfterPlayNext (*a, file);
            a->takePeak();
            work (1000);
            peakA = a->takePeak();
        }

        std::printf ("    A loads it (%lld bytes) by playNext: S0 %s; A's output peak %.3f\n",
                     static_cast<long long> (file.getSize()), describe (storedLoop (s0)).toRawUTF8(), peakA);

        const auto moved = scene.away.getChildFile (file.getFileName());
        file.moveFileTo (moved);
        juce::MemoryBlock s1;
        float peakB = 0.0f;

        const auto logB = logOf ([&]
        {
            if (auto b = host.open (s0))
            {
                work (workMs);
                peakB = b->takePeak();
                s1 = b->getState();
            }
        });

        std::printf ("    file moved away; B gets S0, %d ms: S1 %s; names the file: %s; B's output peak %.3f\n"
                     "    B's log: %s\n",
                     workMs, describe (storedLoop (s1)).toRawUTF8(), yesNo (named (storedLoop (s1))), peakB, logB.toRawUTF8());

        moved.moveFileTo (file);

        const auto logC = logOf ([&]
        {
            if (auto c = host.open (s1))
            {
                const auto played = msUntilPlaying (*c);
                const auto when = played >= 0.0 ? juce::String (played / 1000.0, 1) + " s after the state"
                                                : "silent for " + juce::String (playTimeoutMs / 1000) + " s";
                std::printf ("    file back; C gets S1: plays: %s (%s); C's state %s\n", yesNo (played >= 0.0), when.toRawUTF8(),
                             describe (storedLoop (c->getState())).toRawUTF8());
            }
        });

        std::printf ("    C's log: %s\n", logC.toRawUTF8());
    }

    /** A state carrying the short loop's audio and naming its file, which is gone afterwards. */
    juce::MemoryBlock stateCarryingAGoneFile (PluginHost& host, const Scene& scene)
    {
        const auto file = scene.offer (scene.shortLoop);
        juce::MemoryBlock state;

        if (auto a = host.open())
            state = stateAfterPlayNext (*a, file);

        file.deleteFile();
        return state;
    }

    void fullWorkingFolder (PluginHost& host, const Scene& scene, const juce::MemoryBlock& s0)
    {
        std::printf ("  2. a state carrying the loop's audio while the temporary folder is full\n");
        const auto given = storedLoop (s0);
        std::printf ("    A loads a 2 s loop by playNext: S0 %s; its file deleted\n", describe (given).toRawUTF8());

        juce::MemoryBlock s1;
        juce::String held;
        bool mounted = false;

        // The capture's file goes to the temporary folder of the moment: it comes first.
        const auto log = logOf ([&]
        {
            const SmallTemporaryFolder tiny (scene.tiny);
            mounted = tiny.isMounted();

            if (auto b = mounted ? host.open (s0) : nullptr)
            {
                work (workMs);
                s1 = b->getState();
                held = tiny.contents();
            }
        });

        if (! mounted)
        {
            std::printf ("    skipped: no tmpfs could be mounted (root only)\n");
            return;
        }

        const auto kept = storedLoop (s1);
        std::printf ("    B with TMPDIR on a 64 KB tmpfs (holding %s) gets S0, %d ms: S1 %s\n"
                     "    same name: %s; same text byte for byte: %s\n"
                     "    B's log: %s\n",
                     held.toRawUTF8(), workMs, describe (kept).toRawUTF8(), yesNo (kept.found && kept.name == given.name),
                     yesNo (kept.found && kept.content == given.content), log.toRawUTF8());
    }

    /** The states asked for during and after a load, sorted by what they carry. */
    struct StatesSeen
    {
        int old = 0, empty = 0, other = 0, after = 0, afterNamingTheNewFile = 0;
        double loadMs = 0.0, slowestStateMs = 0.0;
    };

    StatesSeen watchLoad (RunningInstance& instance, const StoredLoop& playing, const juce::File& loaded)
    {
        StatesSeen seen;
        const auto started = juce::Time::getMillisecondCounterHiRes();
        instance.trigger ("playNext");

        for (int afterMs = 0; afterMs < 1000 && juce::Time::getMillisecondCounterHiRes() - started < loadTimeoutMs;)
        {
            const auto asked = juce::Time::getMillisecondCounterHiRes();
            const auto state = instance.getState();
            const auto now = juce::Time::getMillisecondCounterHiRes();
            seen.slowestStateMs = std::max (seen.slowestStateMs, now - asked);
            const auto loop = storedLoop (state);

            if (seen.after > 0 || loop.name == loaded.getFullPathName())
            {
                if (seen.after++ == 0)
                    seen.loadMs = now - started;

                seen.afterNamingTheNewFile += loop.name == loaded.getFullPathName() ? 1 : 0;
                afterMs += pollMs;
            }
            else if (loop.name == playing.name && loop.content == playing.content)
            {
                ++seen.old;
            }
            else if (loop.content.isEmpty())
            {
                ++seen.empty;
            }
            else
            {
                ++seen.other;
            }

            work (pollMs);
        }

        return seen;
    }

    void saveDuringALoad (PluginHost& host, const Scene& scene, const juce::MemoryBlock& s0)
    {
        std::printf ("  3. states saved while a load decodes\n");
        auto b = host.open (s0);

        if (b == nullptr)
            return;

        work (workMs);
        const auto playing = storedLoop (b->getState());
        std::printf ("    B gets S0 (its file gone), %d ms, plays (output peak %.3f); its state %s\n", workMs, b->takePeak(),
                     describe (playing).toRawUTF8());

        const auto loaded = scene.offer (scene.longDecode);
        const auto seen = watchLoad (*b, playing, loaded);
        std::printf ("    playNext loads a 10-minute 44.1 kHz FLAC; states every %d ms until it is named, %.1f s after the trigger:\n"
                     "    during the load %d states: %d the loop that plays byte for byte, %d without audio, %d other;\n"
                     "    after it %d states, %d naming the new file; the slowest getStateInformation took %.0f ms\n",
                     pollMs, seen.loadMs / 1000.0, seen.old + seen.empty + seen.other, seen.old, seen.empty, seen.other, seen.after,
                     seen.afterNamingTheNewFile, seen.slowestStateMs);
    }

    void runTrips (PluginHost& host, const Scene& scene)
    {
        missingFile (host, scene);
        const auto carrying = stateCarryingAGoneFile (host, scene);
        fullWorkingFolder (host, scene, carrying);
        saveDuringALoad (host, scene, carrying);
    }
}

int main (int argc, char** argv)
{
    const tessaroon::test::BenchmarkSandbox sandbox ("state-round-trip-trial");
    const juce::ScopedJuceInitialiser_GUI juce;
    const Scene scene (sandbox.getFolder());

    tessaroon::test::forEachBuiltPlugin (argc, argv, [&] (PluginHost& host) { runTrips (host, scene); });
    return 0;
}
