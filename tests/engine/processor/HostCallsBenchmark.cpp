// Not a test: the times of the host's calls into the engine that must never wait for file work
// (prepareToPlay, releaseResources, the destructor), measured while takes are recorded and saved
// and a long load runs, and the takes that ended without being saved.
//
//   HostCallsBenchmark [--rounds 20]
//
// Each round makes a processor that saves every 1-bar take, starts a load that takes minutes
// (a file that decodes slowly, or every other round a 5-minute WAV), and runs the host through
// three stretches of random length at random rates and block sizes, with releaseResources and
// prepareToPlay between them; it deletes the processor a little way into the last stretch's
// take in progress, with the last take that ended still on its way to the disk. Blocks run as
// fast as the recorders' writers allow. HOME and TMPDIR point to a fresh folder that is removed
// at the end.

#include "BenchmarkSandbox.h"
#include "ScriptedPlayHead.h"
#include "StallingAudioFormat.h"

#include <engine/processor/MyPluginProcessor.h>
#include <engine/processor/PlayerJobs.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace tessaroon
{

namespace
{
    using Clock = std::chrono::steady_clock;

    constexpr double rates[] { 44100.0, 48000.0, 96000.0 };
    constexpr int blockSizes[] { 64, 256, 480, 1024, 4096 };
    constexpr int stretches = 3;

    /** The times of one kind of call, in milliseconds. */
    struct Times
    {
        std::vector<double> ms;

        template <typename Call>
        void time (Call&& call)
        {
            const auto start = Clock::now();
            call();
            ms.push_back (std::chrono::duration<double, std::milli> (Clock::now() - start).count());
        }

        void print (const char* what)
        {
            std::sort (ms.begin(), ms.end());
            std::printf ("  %-17s %4d calls: median %8.2f ms, worst %8.2f ms\n", what, static_cast<int> (ms.size()),
                         ms.empty() ? 0.0 : ms[ms.size() / 2], ms.empty() ? 0.0 : ms.back());
        }
    };

    struct Totals
    {
        Times prepare, release, destruction;
        int takesEnded = 0;
        int takesSaved = 0;
        int loadsStillRunningAtDeletion = 0;
    };

    /** Five minutes of stereo 16-bit noise at 48 kHz. */
    juce::File writeLongWav (const juce::File& file)
    {
        constexpr double rate = 48000.0;
        constexpr int chunk = 48000;
        juce::Random random (2);
        juce::AudioBuffer<float> audio (2, chunk);
        file.deleteFile();
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (file.createOutputStream().release(), rate, 2, 16, {}, 0));

        for (int second = 0; second < 300 && writer != nullptr; ++second)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < chunk; ++i)
                    audio.setSample (ch, i, 0.5f * (random.nextFloat() - 0.5f));

            writer->writeFromAudioSampleBuffer (audio, 0, chunk);
        }

        return file;
    }

    /** Runs blocks of noise until `samples` samples have run; returns the take boundaries passed. */
    int runStretch (MyPluginProcessor& processor, test::BlockDriver& driver, juce::int64 samples)
    {
        const int before = processor.takeCycle.getBoundaryCount();

        for (juce::int64 run = 0; run < samples; run += driver.blockSize)
            driver.runBlock();

        return processor.takeCycle.getBoundaryCount() - before;
    }

    void runRound (int round, juce::Random& random, const juce::File& longWav, Totals& totals)
    {
        const auto output = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("round" + juce::String (round));
        test::StallTrace trace;
        auto processor = std::make_unique<MyPluginProcessor> (true);
        auto& p = *processor;
        p.formatManager.registerFormat (new test::StallingAudioFormat (trace), false);
        p.autoSaveOnEnd = true;
        p.outputFolder = output.getFullPathName();
        p.getParam (MyPluginProcessor::outputFolderIndex)->notifyValueChanged (true, PluginParameters::ChangeSource::program);

        auto rate = rates[random.nextInt (3)];
        test::BlockDriver driver (p, rate, blockSizes[random.nextInt (5)]);
        driver.keepUpWithJobs = false;

        // A tempo of 0 leaves the bars alone: the takes stay one bar long once the WAV is loaded.
        const auto source = round % 2 == 0 ? test::StallingAudioFormat::writeFile (output.getSiblingFile ("long.stall")) : longWav;
        p.queueJob (new LoadFile (p.playerJobHost(), source, 0, 0.0));
        driver.head.play (0.0);

        for (int stretch = 0; stretch < stretches; ++stretch)
        {
            const auto bar = static_cast<juce::int64> (2.0 * driver.sampleRate);
            const auto length = stretch == stretches - 1 ? bar + bar / 4 : bar + random.nextInt (static_cast<int> (2 * bar));
            totals.takesEnded += std::max (0, runStretch (p, driver, length) - 1);

            if (stretch == stretches - 1)
                break;

            rate = rates[random.nextInt (3)];
            const int blockSize = blockSizes[random.nextInt (5)];
            totals.release.time ([&] { p.releaseResources(); });
            totals.prepare.time ([&] { p.prepareToPlay (rate, blockSize); });
            driver.sampleRate = rate;
            driver.blockSize = blockSize;
        }

        totals.loadsStillRunningAtDeletion += p.jobPool.isIdle() ? 0 : 1;
        totals.destruction.time ([&] { processor.reset(); });
        totals.takesSaved += output.getNumberOfChildFiles (juce::File::findFiles, "*.wav");
        output.deleteRecursively();
    }

    int parseRounds (int argc, char** argv)
    {
        for (int i = 1; i + 1 < argc; i += 2)
            if (juce::String (argv[i]) == "--rounds")
                return std::max (1, juce::String (argv[i + 1]).getIntValue());

        return 20;
    }
}

} // namespace tessaroon

using namespace tessaroon;

int main (int argc, char** argv)
{
    const auto rounds = parseRounds (argc, argv);
    const test::BenchmarkSandbox sandbox ("host-calls-benchmark");
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto longWav = writeLongWav (sandbox.getFolder().getChildFile ("five-minutes.wav"));
    juce::Random random (1);
    Totals totals;

    for (int round = 0; round < rounds; ++round)
        runRound (round, random, longWav, totals);

    std::printf ("%d rounds, a long load running in each:\n", rounds);
    totals.prepare.print ("prepareToPlay");
    totals.release.print ("releaseResources");
    totals.destruction.print ("destruction");
    std::printf ("  takes ended %d, saved %d, lost %d; loads still running at the deletion: %d\n", totals.takesEnded,
                 totals.takesSaved, totals.takesEnded - totals.takesSaved, totals.loadsStillRunningAtDeletion);
    return totals.takesEnded == totals.takesSaved ? 0 : 1;
}
