// Not a test: how long deleting an instance of a built plug-in takes while its player loads a
// 30-minute WAV, the deletion caught in each step of the load: the decode, the resampling and the
// opening of the loaded copy.
//
//   scripts/with-display build/tests/x-intern-atoms build/tests/plugin/host/TeardownTrial
//       [--vst3 <bundle>] [--lv2 <bundle>]   (the plug-ins of another build)
//
// Each instance records 1-bar takes as the transport plays (120 bpm, blocks in real time) and
// loads the file with the automatable switch "playNext" (the output folder's only audio file). The
// step is read from the instance's working folder: while the copy of the idle slot is written the
// load decodes (and resamples, for a file at 44.1 kHz); once it is there the player opens it. The
// deletion comes a second into the decode or the resampling, a tenth of a second into the opening,
// and a second after the start for an instance that loads nothing, for comparison.
// HOME and TMPDIR point to a fresh folder; sox makes the audio.

#include "BenchmarkSandbox.h"
#include "RunningPlugin.h"

#include <unistd.h>

#include <cstdio>

using namespace tessaroon::test;

namespace
{
    constexpr int rounds = 3;
    constexpr int stepTimeoutMs = 120000;

    /** One step of a load, the file that leads to it and how far into it the deletion comes; no
        file for an instance that loads nothing, whose deletion the others' are measured against. */
    struct Step
    {
        const char* name;
        const juce::File* source;
        bool copyWritten; ///< the step begins once the copy is there (else while it is written)
        int intoMs;
    };

    /** The working folder of the one instance alive. */
    juce::File workingFolder()
    {
        const auto temporary = juce::File::getSpecialLocation (juce::File::tempDirectory);

        for (const auto& entry : juce::RangedDirectoryIterator (temporary, false, "Tessaroon*", juce::File::findDirectories))
            if (! entry.getFile().getFileName().contains ("-removed"))
                return entry.getFile();

        return {};
    }

    /** Whether the idle slot of a fresh instance (slot 1) is at `step`: its copy being written, or
        written. */
    bool isAt (const Step& step)
    {
        if (step.source == nullptr)
            return true;

        const auto slot = workingFolder().getChildFile ("player1");

        if (step.copyWritten)
            return slot.getChildFile ("playing.wav").existsAsFile();

        for (const auto& entry : juce::RangedDirectoryIterator (slot, false, "*", juce::File::findFiles))
            if (entry.getFile().getFileName() != "playing.wav" && entry.getFileSize() > 0)
                return true;

        return false;
    }

    /** The deletion's time in milliseconds, or a negative number when the step never came. */
    double deletionDuring (PluginHost& host, const Step& step)
    {
        auto instance = host.open();

        if (instance == nullptr || (step.source != nullptr && ! instance->trigger ("playNext")))
            return -1.0;

        const auto started = juce::Time::getMillisecondCounterHiRes();

        while (! isAt (step))
        {
            if (juce::Time::getMillisecondCounterHiRes() - started > stepTimeoutMs)
                return -2.0;

            juce::Thread::sleep (2);
        }

        work (step.intoMs);

        if (! isAt (step))
            return -3.0;

        const auto deleting = juce::Time::getMillisecondCounterHiRes();
        instance.reset();
        return juce::Time::getMillisecondCounterHiRes() - deleting;
    }

    /** A stereo sine at half scale, 24-bit WAV, made by sox. */
    juce::File writeSine (const juce::File& file, double seconds, double rate)
    {
        file.getParentDirectory().createDirectory();
        juce::ChildProcess sox;

        if (! sox.start ({ "sox", "-n", "-r", juce::String (rate), "-b", "24", "-c", "2", file.getFullPathName(), "synth",
                           juce::String (seconds), "sine", "220", "vol", "0.5" })
            || ! sox.waitForProcessToFinish (600000) || sox.getExitCode() != 0)
            std::printf ("sox could not make %s\n", file.getFullPathName().toRawUTF8());

        return file;
    }

    /** Puts a link to source as the output folder's only file. */
    void offer (const juce::File& outputFolder, const juce::File& source)
    {
        for (const auto& entry : juce::RangedDirectoryIterator (outputFolder, false, "*", juce::File::findFiles))
            entry.getFile().deleteFile();

        ::link (source.getFullPathName().toRawUTF8(), outputFolder.getChildFile (source.getFileName()).getFullPathName().toRawUTF8());
    }
}

int main (int argc, char** argv)
{
    const BenchmarkSandbox sandbox ("teardown-trial");
    const juce::ScopedJuceInitialiser_GUI juce;

    const auto outputFolder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Documents/Tessaroon/Recordings");
    outputFolder.createDirectory();
    const auto sources = sandbox.getFolder().getChildFile ("sources");
    const auto atRate = writeSine (sources.getChildFile ("thirty minutes 48k.wav"), 1800.0, trialSampleRate);
    const auto toResample = writeSine (sources.getChildFile ("thirty minutes 44k.wav"), 1800.0, 44100.0);

    const Step steps[] {
        { "no load", nullptr, false, 1000 },
        { "decode (48 kHz)", &atRate, false, 1000 },
        { "resampling (44.1 kHz)", &toResample, false, 1000 },
        { "opening (48 kHz)", &atRate, true, 100 },
    };

    forEachBuiltPlugin (argc, argv, [&] (PluginHost& host)
    {
        std::printf ("  deletion during a load of a 30-minute WAV, ms\n");

        for (const auto& step : steps)
        {
            if (step.source != nullptr)
                offer (outputFolder, *step.source);

            juce::String times;

            for (int round = 0; round < rounds; ++round)
            {
                const auto ms = deletionDuring (host, step);
                times << (ms >= 0.0 ? juce::String (ms, 0) : "(step not caught: " + juce::String (ms, 0) + ")") << " ";
            }

            std::printf ("  %-24s %s\n", step.name, times.toRawUTF8());
            std::fflush (stdout);
        }
    });

    return 0;
}
