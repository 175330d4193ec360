// Not a test: which loop the built plug-ins play after Undo and Redo while the transport plays,
// pressed as a musician presses them (sometimes twice within one loop cycle), with figures for
// each plug-in format.
//
//   scripts/with-display build/tests/x-intern-atoms build/tests/plugin/host/UndoHistoryTrial
//       [--vst3 <bundle>] [--lv2 <bundle>]   (the plug-ins of another build)
//
// Every loop is two bars (4 s at 120 bpm) of one constant level, loop k at k / 100, so the loop
// that plays is read off the output in the middle of a loop cycle. Loops go into the player
// through the automatable switch "playNext", which steps through the output folder
// (<HOME>/Documents/Tessaroon/Recordings); Undo and Redo are the switches "playUndo" and
// "playRedo", set as host automation. Loops are loaded with the transport stopped (each takes
// over at once), then the transport plays. HOME and TMPDIR point to a fresh folder.
//
// 1. Loops 1 to 5 loaded, three undos (each heard after the next boundary), a new loop (90)
//    loaded, then Redo: which loop plays?
// 2. Loops 1 to 3 loaded; Undo, then "playNext" (loop 4) before the boundary; then Undo: which?
// 3. Loops 1 to 51 loaded (the history full with 1 to 50); two quick Undos within one cycle:
//    which plays; then one more Undo; then Undo and Redo within one cycle.

#include "BenchmarkSandbox.h"
#include "RunningPlugin.h"
#include "StoredState.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace
{
    using tessaroon::test::PluginHost;
    using tessaroon::test::RunningInstance;
    using tessaroon::test::work;

    using tessaroon::test::trialSampleRate;
    constexpr juce::int64 beat = 24000;
    /** One loop cycle: two bars. */
    constexpr juce::int64 cycle = 8 * beat;
    constexpr int pollMs = 20;
    constexpr int timeoutMs = 30000;

    /** The output folder "playNext" steps through, holding loops at their levels. */
    class Loops
    {
    public:
        Loops() : folder (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Documents/Tessaroon/Recordings"))
        {
        }

        /** The output folder holds loops `numbers` and nothing else. */
        void offer (std::initializer_list<int> numbers) { offer (std::vector<int> (numbers)); }

        void offer (const std::vector<int>& numbers)
        {
            folder.deleteRecursively();
            folder.createDirectory();

            for (const int k : numbers)
                write (k);
        }

        juce::File file (int k) const { return folder.getChildFile ("loop " + juce::String (k).paddedLeft ('0', 2) + ".wav"); }

    private:
        /** A 16-bit mono WAV of one cycle at level k / 100, written by hand: the host's JUCE has
            no audio formats. */
        void write (int k)
        {
            const auto frames = static_cast<juce::uint32> (cycle);
            const auto sample = static_cast<juce::int16> (std::lround (32767.0 * k / 100.0));
            juce::MemoryOutputStream wav;
            wav.write ("RIFF", 4);
            wav.writeInt (static_cast<int> (36 + 2 * frames));
            wav.write ("WAVEfmt ", 8);
            wav.writeInt (16);
            wav.writeShort (1); // PCM
            wav.writeShort (1); // one channel
            wav.writeInt (static_cast<int> (trialSampleRate));
            wav.writeInt (static_cast<int> (2 * trialSampleRate));
            wav.writeShort (2);
            wav.writeShort (16);
            wav.write ("data", 4);
            wav.writeInt (static_cast<int> (2 * frames));

            for (juce::uint32 i = 0; i < frames; ++i)
                wav.writeShort (sample);

            const auto target = file (k);

            if (! target.replaceWithData (wav.getData(), wav.getDataSize()))
                std::printf ("    could not write %s\n", target.getFullPathName().toRawUTF8());
        }

        const juce::File folder;
    };

    /** The file the plug-in's state names as its loop. */
    juce::String namedLoop (RunningInstance& instance)
    {
        const auto xml = tessaroon::test::storedPluginXml (instance.getState());
        return xml != nullptr ? xml->getStringAttribute ("playerFileName") : juce::String();
    }

    /** An instance of the plug-in with the transport stopped, and where its run began. */
    class Session
    {
    public:
        Session (PluginHost& host, Loops& offered) : instance (host.open()), loops (offered)
        {
            if (instance != nullptr)
                instance->head.playing = false;
        }

        bool isOpen() const noexcept { return instance != nullptr; }

        /** Loads loops 1 … count with "playNext" while stopped: each takes over at once. */
        void loadStopped (int count)
        {
            std::vector<int> numbers;

            for (int k = 1; k <= count; ++k)
                numbers.push_back (k);

            loops.offer (numbers);

            for (int k = 1; k <= count; ++k)
            {
                press ("playNext");
                const auto wanted = loops.file (k).getFullPathName();

                for (int waited = 0; namedLoop (*instance) != wanted && waited < timeoutMs; waited += pollMs)
                    work (pollMs);
            }
        }

        /** The transport plays: the run begins at the next beat. */
        void play()
        {
            const auto at = instance->head.getSamplePosition();
            runStart = (at + beat - 1) / beat * beat;
            instance->head.playing = true;
        }

        /** Host automation of a switch, released for a few blocks before anything else: a
            release and the next press in one block would reach the plug-in as no change. */
        void press (const char* name)
        {
            if (! instance->trigger (name))
                std::printf ("    no host parameter \"%s\"\n", name);

            work (pollMs * 3);
        }

        /** Waits until the transport is early in a loop cycle (a quarter second in), so that
            presses that follow land within that cycle. */
        void waitForCycleStart()
        {
            waitUntil (nextBoundary() + beat / 2);
        }

        /** The loop heard in the middle of the cycle after the next loop boundary: its number,
            or -1 for none that is one of the loops. */
        int playsAfterBoundary()
        {
            waitUntil (nextBoundary() + cycle / 2);
            const auto level = instance->getLastLevel() * 100.0f;
            const auto k = static_cast<int> (std::lround (level));
            return std::abs (level - static_cast<float> (k)) < 0.01f ? k : -1;
        }

    private:
        juce::int64 nextBoundary() const
        {
            const auto at = instance->head.getSamplePosition();
            return runStart + ((at - runStart) / cycle + 1) * cycle;
        }

        void waitUntil (juce::int64 position)
        {
            for (int waited = 0; instance->getLastLevelPosition() < position && waited < timeoutMs; waited += pollMs)
                work (pollMs);
        }

        std::unique_ptr<RunningInstance> instance;
        Loops& loops;
        juce::int64 runStart = 0;
    };

    void redoAfterANewLoad (PluginHost& host, Loops& loops)
    {
        Session session (host, loops);

        if (! session.isOpen())
            return;

        session.loadStopped (5);
        session.play();
        const int before = session.playsAfterBoundary();
        juce::String undone;

        for (int i = 0; i < 3; ++i)
        {
            session.press ("playUndo");
            undone << (i > 0 ? ", " : "") << session.playsAfterBoundary();
        }

        loops.offer ({ 90 });
        session.press ("playNext");
        const int loaded = session.playsAfterBoundary();
        session.press ("playRedo");
        const int after = session.playsAfterBoundary();
        std::printf ("  1. loops 1-5 loaded, loop %d plays; three undos: %s; a new load: %d; Redo: loop %d plays (%s)\n", before,
                     undone.toRawUTF8(), loaded, after, after == 90 ? "the new load plays on" : "NOT the new load");
    }

    void undoThenALoadBeforeTheBoundary (PluginHost& host, Loops& loops)
    {
        Session session (host, loops);

        if (! session.isOpen())
            return;

        session.loadStopped (3);
        loops.offer ({ 1, 2, 3, 4 });
        session.play();
        const int before = session.playsAfterBoundary();
        session.waitForCycleStart();
        session.press ("playUndo");
        session.press ("playNext");
        const int loaded = session.playsAfterBoundary();
        session.press ("playUndo");
        const int after = session.playsAfterBoundary();
        std::printf ("  2. loops 1-3 loaded, loop %d plays; Undo, then playNext before the boundary: loop %d plays; Undo: loop %d plays (%s)\n",
                     before, loaded, after, after == 3 ? "the loop the load replaced" : "NOT the loop the load replaced");
    }

    void quickUndosOnAFullHistory (PluginHost& host, Loops& loops)
    {
        Session session (host, loops);

        if (! session.isOpen())
            return;

        session.loadStopped (51);
        session.play();
        const int before = session.playsAfterBoundary();
        session.waitForCycleStart();
        session.press ("playUndo");
        session.press ("playUndo");
        const int twice = session.playsAfterBoundary();
        session.press ("playUndo");
        const int thrice = session.playsAfterBoundary();
        session.waitForCycleStart();
        session.press ("playUndo");
        session.press ("playRedo");
        const int undoRedo = session.playsAfterBoundary();
        std::printf ("  3. loops 1-51 loaded (50 kept), loop %d plays; two quick Undos within one cycle: loop %d plays (%s);\n"
                     "     one more Undo: loop %d; Undo and Redo within one cycle: loop %d plays (%s)\n",
                     before, twice, twice == 49 ? "as expected" : "NOT loop 49", thrice, undoRedo,
                     undoRedo == thrice ? "the same loop plays on" : "NOT the loop that played");
    }

}

int main (int argc, char** argv)
{
    const tessaroon::test::BenchmarkSandbox sandbox ("undo-history-trial");
    const juce::ScopedJuceInitialiser_GUI juce;
    Loops loops;

    tessaroon::test::forEachBuiltPlugin (argc, argv, [&] (PluginHost& host)
    {
        redoAfterANewLoad (host, loops);
        undoThenALoadBeforeTheBoundary (host, loops);
        quickUndosOnAFullHistory (host, loops);
    });

    return 0;
}
