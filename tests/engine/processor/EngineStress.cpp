// Stress run of the engine as hosts drive it, meant for the sanitizer build:
//   cmake --build --preset asan --target EngineStress
//   build-asan/tests/engine/EngineStress [seconds per phase, default 120]
// 1. Automation: processors at rates from 22.05 to 192 kHz and blocks of 1 to 8192 samples get
//    every automatable parameter set to random values over its full range on the block's thread,
//    as a host applies automation, with the transport, prepareToPlay and releaseResources changing
//    between blocks. Every WAV the engine left in the output folder must be whole.
// 2. Lifecycle: processors record 1-bar takes with saving at the end of each take, half of them
//    while a long file loads into the player, and are deleted at a random point. Every take that
//    ended before the deletion must be in the output folder, whole and exactly one bar long.
// It prints the takes saved and lost, the engine's complaints in the log, and the worst times of
// prepareToPlay, releaseResources and the destructor. Exit status 1 when a take was lost or
// damaged.

#include "BenchmarkSandbox.h"
#include "LoopFixtures.h"
#include "ScriptedPlayHead.h"

#include <engine/processor/MyPluginProcessor.h>
#include <engine/processor/PlayerJobs.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <random>

namespace tessaroon
{

namespace
{
    using Clock = std::chrono::steady_clock;

    constexpr std::array<double, 7> rates { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

    /** Counts what the engine logs about takes and files it could not keep. */
    class ComplaintLog : public juce::Logger
    {
    public:
        ComplaintLog() { juce::Logger::setCurrentLogger (this); }
        ~ComplaintLog() override { juce::Logger::setCurrentLogger (nullptr); }

        void logMessage (const juce::String& message) override
        {
            const juce::ScopedLock scope (lock);

            if (message.containsIgnoreCase ("not saved") || message.containsIgnoreCase ("dropped")
                || message.containsIgnoreCase ("lost") || message.containsIgnoreCase ("damaged"))
            {
                if (complaints.size() < 20)
                    complaints.add (message);

                ++count;
            }
        }

        int count = 0;
        juce::StringArray complaints;

    private:
        juce::CriticalSection lock;
    };

    /** The worst time of one kind of call, in milliseconds. */
    struct Worst
    {
        template <typename Call>
        void time (Call&& call)
        {
            const auto start = Clock::now();
            call();
            worstMs = std::max (worstMs, std::chrono::duration<double, std::milli> (Clock::now() - start).count());
        }

        double worstMs = 0.0;
    };

    struct Figures
    {
        Worst prepare, release, destruction;
        int takesEnded = 0, takesSaved = 0, takesLost = 0, filesDamaged = 0, processors = 0;
    };

    /** Whether a WAV holds what its header says: opens, and its data fills the file. */
    bool isWhole (const juce::File& file, juce::int64& lengthInSamples)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

        if (reader == nullptr)
            return false;

        lengthInSamples = reader->lengthInSamples;
        const auto dataBytes = lengthInSamples * reader->numChannels * (reader->bitsPerSample / 8);
        return file.getSize() >= dataBytes + 44;
    }

    juce::Array<juce::File> savedTakes (const juce::File& folder)
    {
        return folder.findChildFiles (juce::File::findFiles, true, "*.wav");
    }

    /** A processor recording into an output folder of its own, as the tests' take rig sets it. */
    std::unique_ptr<MyPluginProcessor> makeProcessor (const juce::File& outputFolder)
    {
        auto processor = std::make_unique<MyPluginProcessor> (true);
        processor->outputFolder = outputFolder.getFullPathName();
        processor->getParam (MyPluginProcessor::outputFolderIndex)->notifyValueChanged (true, PluginParameters::ChangeSource::program);
        return processor;
    }

    void destroy (std::unique_ptr<test::BlockDriver>& driver, std::unique_ptr<MyPluginProcessor>& processor, Figures& figures)
    {
        driver.reset();
        figures.destruction.time ([&] { processor.reset(); });
        ++figures.processors;
    }

    //==============================================================================
    void automationRound (std::mt19937& random, const juce::File& outputFolder, Figures& figures)
    {
        auto processor = makeProcessor (outputFolder);
        const auto rate = rates[random() % rates.size()];
        const int maxBlock = 1 + static_cast<int> (random() % 8192);
        auto driver = std::make_unique<test::BlockDriver> (*processor, rate, maxBlock);
        driver->keepUpWithJobs = false;
        driver->markAudioThread = true;

        auto& parameters = processor->getParameters();
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);

        driver->beforeBlock = [&]
        {
            for (int i = static_cast<int> (random() % 4); --i >= 0;)
                parameters[static_cast<int> (random() % static_cast<unsigned> (parameters.size()))]->setValueNotifyingHost (unit (random));
        };

        driver->head.play (0.0, 40.0 + 200.0 * unit (random), 1 + static_cast<int> (random() % 7), 4);

        for (int block = 0; block < 400; ++block)
        {
            const auto dice = random() % 100;

            if (dice == 0)
            {
                figures.release.time ([&] { processor->releaseResources(); });
                figures.prepare.time ([&] { processor->prepareToPlay (rate, maxBlock); });
            }
            else if (dice == 1)
            {
                driver->head.playing ? driver->head.stop (driver->head.ppq) : driver->head.play (driver->head.ppq, driver->head.bpm);
            }

            driver->runBlock (1 + static_cast<int> (random() % static_cast<unsigned> (maxBlock)));
        }

        destroy (driver, processor, figures);
    }

    //==============================================================================
    void lifecycleRound (std::mt19937& random, const juce::File& outputFolder, const juce::File& longFile, Figures& figures)
    {
        outputFolder.deleteRecursively();
        auto processor = makeProcessor (outputFolder);
        processor->autoSaveOnEnd = true;
        processor->crossFadeOn = false;
        processor->recBars = 1;
        processor->latchSettings();

        const auto rate = rates[random() % rates.size()];
        const int blockSize = 1 << (6 + random() % 8);
        auto driver = std::make_unique<test::BlockDriver> (*processor, rate, blockSize);
        driver->keepUpWithJobs = false;
        driver->head.play (0.0, 120.0);

        if (random() % 2 == 0)
            processor->queueJob (new LoadFile (processor->playerJobHost(), longFile, 1, -1.0));

        // One bar at 120 bpm in 4/4 is two seconds.
        const auto takeLength = static_cast<juce::int64> (std::llround (2.0 * rate));
        const auto stopAt = static_cast<juce::int64> (takeLength * (1.0 + 3.0 * std::uniform_real_distribution<double> (0.0, 1.0) (random)));

        while (driver->samplesRun < stopAt)
            driver->runBlock();

        // The first boundary starts the first take; each later one ends a take.
        const int ended = std::max (0, processor->takeCycle.getBoundaryCount() - 1);
        destroy (driver, processor, figures);

        const auto saved = savedTakes (outputFolder);
        figures.takesEnded += ended;
        figures.takesSaved += saved.size();
        figures.takesLost += std::max (0, ended - saved.size());

        for (const auto& file : saved)
        {
            juce::int64 length = 0;

            if (! isWhole (file, length) || length != takeLength)
            {
                ++figures.filesDamaged;
                std::cout << "  damaged or wrong length: " << file.getFileName() << " (" << length << " of " << takeLength << " samples)\n";
            }
        }
    }

    void checkFolder (const juce::File& outputFolder, Figures& figures)
    {
        for (const auto& file : savedTakes (outputFolder))
        {
            juce::int64 length = 0;
            ++figures.takesSaved;

            if (! isWhole (file, length))
            {
                ++figures.filesDamaged;
                std::cout << "  damaged: " << file.getFileName() << "\n";
            }
        }

        outputFolder.deleteRecursively();
    }

    void report (const char* phase, const Figures& figures, const ComplaintLog& log)
    {
        std::cout << phase << ": " << figures.processors << " processors, takes ended " << figures.takesEnded << ", saved "
                  << figures.takesSaved << ", lost " << figures.takesLost << ", damaged files " << figures.filesDamaged
                  << "\n  worst prepareToPlay " << figures.prepare.worstMs << " ms, releaseResources " << figures.release.worstMs
                  << " ms, destruction " << figures.destruction.worstMs << " ms\n  complaints logged: " << log.count << "\n";

        for (const auto& complaint : log.complaints)
            std::cout << "    " << complaint << "\n";
    }
}

} // namespace tessaroon

using namespace tessaroon;

int main (int argc, char** argv)
{
    const test::BenchmarkSandbox sandbox ("engine-stress");
    const juce::ScopedJuceInitialiser_GUI juce;
    const double seconds = argc > 1 ? std::atof (argv[1]) : 120.0;
    std::mt19937 random (argc > 2 ? static_cast<unsigned> (std::atoi (argv[2])) : 20261214u);
    const auto outputFolder = sandbox.getFolder().getChildFile ("output");

    // Five minutes of stereo audio: a load long enough to be running when a processor goes.
    const auto longFile = test::writeAudio (sandbox.getFolder().getChildFile ("long.wav"),
                                            test::makeAudio (2, 48000 * 300, [] (int i) { return 0.1f * std::sin (0.01f * static_cast<float> (i)); }),
                                            48000.0, 24);
    bool failed = false;

    const auto runPhase = [&] (const char* phase, auto&& round, auto&& afterRound)
    {
        ComplaintLog log;
        Figures figures;
        const auto end = Clock::now() + std::chrono::duration<double> (seconds);

        while (Clock::now() < end)
        {
            round (figures);
            afterRound (figures);
        }

        report (phase, figures, log);
        failed = failed || figures.takesLost > 0 || figures.filesDamaged > 0;
    };

    runPhase ("automation", [&] (Figures& f) { automationRound (random, outputFolder, f); },
              [&] (Figures& f) { checkFolder (outputFolder, f); });
    runPhase ("lifecycle", [&] (Figures& f) { lifecycleRound (random, outputFolder, longFile, f); }, [] (Figures&) {});

    return failed ? 1 : 0;
}
