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
// 4. The same load, and the host opens a project (sets a state carrying another loop's audio)
//    while it decodes: does the next state carry that project's loop, or the FLAC?
// 4b. The same load, a second step asked for behind it, and the project opened while the step
//    waits: does the next state carry that project's loop, or name the stepped file?
// 5. A 30 s loop plays and a short one is loaded, to switch in at the loop's boundary; the host
//    opens a project naming a file that is missing meanwhile: does the next state name that file?
// 6. A state carries a 96 KB loop (its file gone) under a 150 KB limit, and the next instance runs
//    at 96 kHz, where the loop's working copy is larger than the limit: is the text kept?
// 7. For a minute, the state is asked for every few milliseconds while files are loaded, loads
//    undone and projects opened: how many states hold no loop at all?
//
//   --trips 1,4,7   runs only the trips named.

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
    /** How long a project change is given to settle: past a 10-minute FLAC's decode, or a loop
        boundary. */
    constexpr int settleMs = 15000;
    constexpr int saveEveryMs = 2;
    constexpr int changeEveryMs = 500;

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
            otherLoop = makeSine (sources.getChildFile ("other loop.wav"), 2.0, trialSampleRate, 16);
            goneLoop = makeSine (sources.getChildFile ("gone loop.wav"), 30.0, trialSampleRate, 24);
            halfSecond = makeSine (sources.getChildFile ("half a second.wav"), 0.5, trialSampleRate, 16);
            otherHalf = makeSine (sources.getChildFile ("another half second.wav"), 0.5, trialSampleRate, 16);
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
        juce::File longLoop, shortLoop, longDecode, otherLoop, goneLoop, halfSecond, otherHalf;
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

    /** The state of an instance that loaded `source` (its audio carried when small enough),
        whose file is gone afterwards. */
    juce::MemoryBlock stateOfAGoneFile (PluginHost& host, const Scene& scene, const juce::File& source)
    {
        const auto file = scene.offer (source);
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

    bool sameLoop (const StoredLoop& a, const StoredLoop& b)
    {
        return a.found && b.found && a.name == b.name && a.content == b.content;
    }

    void stateDuringAUsersLoad (PluginHost& host, const Scene& scene, const juce::MemoryBlock& s0, const juce::MemoryBlock& s1)
    {
        std::printf ("  4. a project opened while the user's load of a long file decodes\n");
        auto b = host.open (s0);

        if (b == nullptr)
            return;

        // Stopped, a load takes over as soon as it is decoded.
        work (workMs);
        b->head.playing = false;
        const auto loaded = scene.offer (scene.longDecode);
        b->trigger ("playNext");
        work (1000);
        const bool decoding = storedLoop (b->getState()).name != loaded.getFullPathName();
        b->setState (s1);
        work (settleMs);
        const auto after = storedLoop (b->getState());
        b->head.playing = true;
        b->takePeak();
        work (workMs);
        std::printf ("    B gets S0 (a 2 s text loop), stopped; playNext loads a 10-minute FLAC; 1 s later (%s) the host sets S1 (%s, its file gone)\n"
                     "    %d s later B's state %s: S1's text byte for byte: %s; names the FLAC: %s; output peak once playing %.3f\n",
                     decoding ? "still decoding" : "already loaded", describe (storedLoop (s1)).toRawUTF8(), settleMs / 1000,
                     describe (after).toRawUTF8(), yesNo (after.found && after.content == storedLoop (s1).content),
                     after.name == loaded.getFullPathName() ? "yes" : "no", b->takePeak());
    }

    void stateWhileAStepWaits (PluginHost& host, const Scene& scene, const juce::MemoryBlock& s0, const juce::MemoryBlock& s1)
    {
        std::printf ("  4b. a project opened while the user's second step waits behind a long load\n");
        auto b = host.open (s0);

        if (b == nullptr)
            return;

        work (workMs);
        b->head.playing = false;
        scene.offer (scene.longDecode);
        b->trigger ("playNext");
        work (500);
        const auto stepped = scene.offer (scene.halfSecond);
        b->trigger ("playNext");
        work (500);
        b->setState (s1);
        work (settleMs);
        const auto after = storedLoop (b->getState());
        std::printf ("    %d s later B's state %s: S1's text byte for byte: %s; names the stepped file: %s\n", settleMs / 1000,
                     describe (after).toRawUTF8(), yesNo (after.found && after.content == storedLoop (s1).content),
                     after.name == stepped.getFullPathName() ? "yes" : "no");
    }

    void missingFileWhileASwitchWaits (PluginHost& host, const Scene& scene, const juce::MemoryBlock& naming)
    {
        std::printf ("  5. a project naming a missing file opened while a loaded loop waits for the boundary\n");
        auto b = host.open();

        if (b == nullptr)
            return;

        stateAfterPlayNext (*b, scene.offer (scene.longLoop));
        const auto waiting = scene.offer (scene.shortLoop);
        b->trigger ("playNext");
        work (1000);
        const auto before = storedLoop (b->getState());
        b->setState (naming);
        work (playTimeoutMs); // past the boundary of the 15-bar loop the state sets

        const auto after = storedLoop (b->getState());
        std::printf ("    B plays the 30 s loop; playNext loads a 2 s loop, which waits for the boundary (B's state %s);\n"
                     "    the host sets S (%s); %d s later B's state %s\n"
                     "    names S's missing file: %s; names the 2 s loop: %s\n",
                     describe (before).toRawUTF8(), describe (storedLoop (naming)).toRawUTF8(), playTimeoutMs / 1000,
                     describe (after).toRawUTF8(), yesNo (sameLoop (after, storedLoop (naming))),
                     after.name == waiting.getFullPathName() ? "yes" : "no");
    }

    void textLoopAtAHigherRate (PluginHost& host, const Scene& scene)
    {
        std::printf ("  6. a state's 96 KB text loop, its file gone, under a 150 KB limit at 96 kHz\n");
        // The limit comes with the default settings of the instance that saves the loop, and
        // stays in its state.
        const auto defaults = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                  .getChildFile ("Documents/Tessaroon/Plugin/DefaultSettings.xml");
        defaults.getParentDirectory().createDirectory();
        defaults.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Tessaroon savePlayerThreshold=\"150\"/>\n");
        const auto s0 = stateOfAGoneFile (host, scene, scene.halfSecond);
        defaults.deleteFile();
        const auto given = storedLoop (s0);

        for (const double rate : { 48000.0, 96000.0 })
        {
            if (auto b = host.open (s0, rate))
            {
                work (workMs);
                const auto kept = storedLoop (b->getState());
                std::printf ("    at %.0f kHz, %d ms after S0 (%s): state %s; S0's text byte for byte: %s; output peak %.3f\n",
                             rate / 1000.0, workMs, describe (given).toRawUTF8(), describe (kept).toRawUTF8(),
                             yesNo (kept.found && kept.content == given.content), b->takePeak());
            }
        }
    }

    void savesWhileLoopsComeAndGo (PluginHost& host, const Scene& scene, const juce::MemoryBlock& text, const juce::MemoryBlock& named)
    {
        std::printf ("  7. a minute of states asked for %d ms after each other while loads and projects come and go\n", saveEveryMs);
        auto b = host.open (text);

        if (b == nullptr)
            return;

        work (workMs);
        scene.offer (scene.halfSecond);
        scene.otherHalf.copyFileTo (scene.outputFolder.getChildFile (scene.otherHalf.getFileName()));

        int saves = 0, noLoop = 0, noState = 0, change = 0;
        double slowestMs = 0.0;
        const auto started = juce::Time::getMillisecondCounterHiRes();
        auto nextChange = started + changeEveryMs;

        for (auto now = started; now - started < 60000.0; now = juce::Time::getMillisecondCounterHiRes())
        {
            const auto loop = storedLoop (b->getState());
            slowestMs = std::max (slowestMs, juce::Time::getMillisecondCounterHiRes() - now);
            ++saves;
            noState += loop.found ? 0 : 1;
            noLoop += loop.found && loop.name.isEmpty() && loop.content.isEmpty() ? 1 : 0;

            // In turn: a file loaded, a project carrying a text loop, an undo, a project naming a file.
            if (now >= nextChange)
            {
                const auto turn = change++ % 4;

                if (turn == 1 || turn == 3)
                    b->setState (turn == 1 ? text : named);
                else
                    b->trigger (turn == 0 ? "playNext" : "playUndo");

                nextChange += changeEveryMs;
            }

            work (saveEveryMs);
        }

        std::printf ("    %d states in 60 s while %d files were loaded, %d undos pressed and %d projects opened: %d held no loop,\n"
                     "    %d no plug-in state; the slowest getStateInformation took %.0f ms\n",
                     saves, (change + 3) / 4, (change + 1) / 4, change / 2, noLoop, noState, slowestMs);
    }

    void runTrips (PluginHost& host, const Scene& scene, const juce::String& trips)
    {
        const auto runs = [&] (const char* trip) { return trips.isEmpty() || juce::StringArray::fromTokens (trips, ",", {}).contains (trip); };

        if (runs ("1"))
            missingFile (host, scene);

        const auto carrying = stateOfAGoneFile (host, scene, scene.shortLoop);

        if (runs ("2"))
            fullWorkingFolder (host, scene, carrying);

        if (runs ("3"))
            saveDuringALoad (host, scene, carrying);

        if (runs ("4"))
            stateDuringAUsersLoad (host, scene, carrying, stateOfAGoneFile (host, scene, scene.otherLoop));

        if (runs ("4b"))
            stateWhileAStepWaits (host, scene, carrying, stateOfAGoneFile (host, scene, scene.otherLoop));

        if (runs ("5"))
            missingFileWhileASwitchWaits (host, scene, stateOfAGoneFile (host, scene, scene.goneLoop));

        if (runs ("6"))
            textLoopAtAHigherRate (host, scene);

        if (runs ("7"))
        {
            // Short loops: the loop boundary comes every bar, and a state carries little text.
            const auto text = stateOfAGoneFile (host, scene, scene.halfSecond);
            juce::MemoryBlock naming;

            if (auto a = host.open())
                naming = stateAfterPlayNext (*a, scene.offer (scene.otherHalf));

            savesWhileLoopsComeAndGo (host, scene, text, naming);
        }
    }
}

int main (int argc, char** argv)
{
    const tessaroon::test::BenchmarkSandbox sandbox ("state-round-trip-trial");
    const juce::ScopedJuceInitialiser_GUI juce;
    const Scene scene (sandbox.getFolder());

    const auto trips = tessaroon::test::commandLineOption (argc, argv, "--trips", "");
    tessaroon::test::forEachBuiltPlugin (argc, argv, [&] (PluginHost& host) { runTrips (host, scene, trips); });
    return 0;
}
