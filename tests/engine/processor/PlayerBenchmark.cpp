// Times the loop player's file work and what it costs the audio thread.
//   build/tests/engine/PlayerBenchmark
// 1. Loading and converting 60 s of stereo 44.1 kHz WAV into a processor prepared at 48 kHz.
// 2. processBlock alone (not the driver's waits) on a thread that runs the block processing while
//    loads and a conversion of the players to a new rate hold the processor's lock: median and
//    worst in wall time and in the thread's CPU time (preemption on a busy machine is not work),
//    and the blocks in which the thread gave up the processor itself, i.e. waited for a lock.

#include "BenchmarkSandbox.h"
#include "ScriptedPlayHead.h"
#include "ThreadCpuTime.h"

#include <engine/processor/MyPluginProcessor.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <thread>
#include <vector>

#include <sys/resource.h>

namespace tessaroon
{

namespace
{
    using Clock = std::chrono::steady_clock;

    double secondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double> (Clock::now() - start).count();
    }

    /** Times the calling thread's blocks: wall time, CPU time and the blocks that waited. */
    struct BlockTimes
    {
        template <typename Block>
        void time (Block&& block)
        {
            rusage before {}, after {};
            getrusage (RUSAGE_THREAD, &before);
            const auto cpuStart = test::threadCpuSeconds();
            const auto start = Clock::now();
            block();
            wallMs.push_back (secondsSince (start) * 1000.0);
            cpuMs.push_back ((test::threadCpuSeconds() - cpuStart) * 1000.0);
            getrusage (RUSAGE_THREAD, &after);
            waited += after.ru_nvcsw > before.ru_nvcsw ? 1 : 0;
        }

        static double median (std::vector<double> v) { std::sort (v.begin(), v.end()); return v[v.size() / 2]; }
        static double worst (const std::vector<double>& v) { return *std::max_element (v.begin(), v.end()); }

        std::vector<double> wallMs, cpuMs;
        int waited = 0;
    };

    /** Peak resident memory of the process so far, in MB. */
    double peakResidentMb()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return static_cast<double> (usage.ru_maxrss) / 1024.0;
    }

    juce::File writeTestFile (const juce::File& file, double rate, double seconds)
    {
        const auto length = static_cast<int> (rate * seconds);
        juce::AudioBuffer<float> audio (2, length);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < length; ++i)
                audio.setSample (channel, i, 0.25f * std::sin (0.05f * static_cast<float> (i + channel)));

        file.deleteFile();
        auto stream = file.createOutputStream();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 24, {}, 0));
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, length);
        return file;
    }
}

} // namespace tessaroon

using namespace tessaroon;

int main()
{
    const test::BenchmarkSandbox sandbox ("player-benchmark");
    const auto& root = sandbox.getFolder();

    const juce::ScopedJuceInitialiser_GUI juce;
    constexpr double seconds = 60.0;
    auto source = writeTestFile (root.getChildFile ("source.wav"), 44100.0, seconds);

    {
        MyPluginProcessor processor (true);
        processor.prepareToPlay (48000.0, 512);
        const auto residentBefore = peakResidentMb();
        const auto start = Clock::now();
        processor.loadFile (source, nullptr, 1, -1, -1.0);
        const auto elapsed = secondsSince (start);
        const auto decodedMb = seconds * 44100.0 * 2 * sizeof (float) / (1024.0 * 1024.0);
        std::cout << "load + convert 60 s stereo 44.1 -> 48 kHz: " << elapsed << " s, " << seconds / elapsed
                  << " x real time; peak resident memory grew by " << peakResidentMb() - residentBefore
                  << " MB for " << decodedMb << " MB of decoded audio\n";
    }

    MyPluginProcessor processor (true);
    tessaroon::test::BlockDriver driver (processor, 48000.0, 512);
    processor.loadFile (source, nullptr, 1, 4, 0.0);
    driver.head.play (0.0);
    driver.runBlock(); // fills the input once; the timed blocks below call processBlock alone

    std::atomic<bool> working { true };
    std::thread loader ([&]
    {
        for (int i = 0; i < 2; ++i)
            processor.loadFile (source, nullptr, 1, 4, 0.0);

        {
            // A host changes the rate only while no block runs.
            const juce::ScopedLock callback (processor.getCallbackLock());
            processor.prepareToPlay (44100.0, 512);
        }

        processor.resamplePlayers();
        working = false;
    });

    BlockTimes times;

    // As a plug-in wrapper does: each block under the callback lock, none while suspended. Only
    // processBlock is timed: the driver's wait for the job pool would hold the callback lock that
    // the pool's own rate conversion needs, and time that deadlock's timeout instead.
    while (working)
    {
        const juce::ScopedLock callback (processor.getCallbackLock());

        if (processor.isSuspended())
            continue;

        times.time ([&] { processor.processBlock (driver.buffer, driver.midi); });
        driver.head.advance (512, driver.sampleRate);
    }

    loader.join();
    const auto count = times.wallMs.size();
    std::cout << "processBlock of 512 during two loads and a conversion of the players: " << count << " blocks ("
              << 512.0 / 48.0 << " ms of audio each)\n"
              << "  wall time: median " << BlockTimes::median (times.wallMs) << " ms, worst " << BlockTimes::worst (times.wallMs)
              << " ms\n  thread CPU time: median " << BlockTimes::median (times.cpuMs) << " ms, worst "
              << BlockTimes::worst (times.cpuMs) << " ms\n  blocks that waited (gave up the processor): " << times.waited
              << "\n";

    root.deleteRecursively();
    return 0;
}
