// Times the loop player's file work and what it costs the audio thread.
//   build/tests/engine/PlayerBenchmark
// 1. Loading and converting 60 s of stereo 44.1 kHz WAV into a processor prepared at 48 kHz.
// 2. Block times of a thread that runs the block processing while loads and a conversion of the
//    players to a new rate hold the processor's lock: worst and median.

#include "ScriptedPlayHead.h"

#include <engine/processor/MyPluginProcessor.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <thread>
#include <vector>

namespace tessaroon
{

namespace
{
    using Clock = std::chrono::steady_clock;

    double secondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double> (Clock::now() - start).count();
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
    // A private home and temporary folder, as the tests have.
    const auto root = juce::File::createTempFile ("player-benchmark");
    root.createDirectory();
    setenv ("HOME", root.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
    setenv ("TMPDIR", root.getChildFile ("tmp").getFullPathName().toRawUTF8(), 1);
    root.getChildFile ("home").createDirectory();
    root.getChildFile ("tmp").createDirectory();

    const juce::ScopedJuceInitialiser_GUI juce;
    constexpr double seconds = 60.0;
    auto source = writeTestFile (root.getChildFile ("source.wav"), 44100.0, seconds);

    {
        MyPluginProcessor processor (true);
        processor.prepareToPlay (48000.0, 512);
        const auto start = Clock::now();
        processor.loadFile (source, nullptr, 1, -1, -1.0);
        const auto elapsed = secondsSince (start);
        std::cout << "load + convert 60 s stereo 44.1 -> 48 kHz: " << elapsed << " s, " << elapsed / seconds
                  << " s per second of audio\n";
    }

    MyPluginProcessor processor (true);
    tessaroon::test::BlockDriver driver (processor, 48000.0, 512);
    processor.loadFile (source, nullptr, 1, 4, 0.0);
    driver.head.play (0.0);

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

    std::vector<double> blockMs;

    // As a plug-in wrapper does: each block under the callback lock, none while suspended.
    while (working)
    {
        const juce::ScopedLock callback (processor.getCallbackLock());

        if (processor.isSuspended())
            continue;

        const auto start = Clock::now();
        driver.runBlock();
        blockMs.push_back (secondsSince (start) * 1000.0);
    }

    loader.join();
    std::sort (blockMs.begin(), blockMs.end());
    std::cout << "blocks of 512 during two loads and a conversion of the players: " << blockMs.size() << ", median "
              << blockMs[blockMs.size() / 2] << " ms, worst " << blockMs.back() << " ms (" << 512.0 / 48.0
              << " ms of audio each); above 1 ms: "
              << std::count_if (blockMs.begin(), blockMs.end(), [] (double ms) { return ms > 1.0; }) << "\n";

    root.deleteRecursively();
    return 0;
}
