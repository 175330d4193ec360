// Not a test: how long the plug-in state takes to set and to get.
//   build/tests/engine/StateBenchmark [--loop-mb 150]
// 1. setStateInformation on the host's thread for states of about 1 MB whose embedded loop has
//    damaged bits (the size in its text still consistent): the longest of the runs, and how long
//    the job pool then spends on the reload.
// 2. A state carrying a large loop (threshold raised): get and set on the host's thread, and the
//    reload on the job pool.
// HOME and TMPDIR point to a fresh folder that is removed at the end.

#include <engine/processor/MyPluginProcessor.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace
{
    using Clock = std::chrono::steady_clock;
    using tessaroon::MyPluginProcessor;

    double secondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double> (Clock::now() - start).count();
    }

    /** A stereo 24-bit WAV of the given size at 48 kHz. */
    juce::File writeLoop (const juce::File& file, double megabytes)
    {
        constexpr int bytesPerFrame = 6;
        const auto frames = static_cast<juce::int64> (megabytes * 1024.0 * 1024.0 / bytesPerFrame);
        constexpr int piece = 65536;
        juce::AudioBuffer<float> audio (2, piece);

        file.deleteFile();
        auto stream = file.createOutputStream();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, 2, 24, {}, 0));
        stream.release();

        for (juce::int64 done = 0; done < frames; done += piece)
        {
            const auto n = static_cast<int> (std::min<juce::int64> (piece, frames - done));
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < n; ++i)
                    audio.setSample (channel, i, 0.25f * std::sin (0.01f * static_cast<float> ((done + i) % 6283) + channel));
            writer->writeFromAudioSampleBuffer (audio, 0, n);
        }

        return file;
    }

    void load (MyPluginProcessor& processor, const juce::File& file)
    {
        auto toLoad = file;
        processor.loadFile (toLoad, nullptr, 0, 4, 0.0);
    }

    /** Waits until the processor's job pool has run everything queued; seconds waited. */
    double drain (MyPluginProcessor& processor)
    {
        const auto start = Clock::now();
        while (processor.jobPool.getNumJobs() > 0)
            juce::Thread::sleep (1);
        return secondsSince (start);
    }

    /** Flips bits of the embedded loop's bytes (from its header on) in a state's XML. */
    juce::MemoryBlock damaged (const juce::XmlElement& state, juce::Random& random)
    {
        auto xml = state;
        juce::MemoryBlock wav;
        wav.fromBase64Encoding (xml.getStringAttribute ("playerFileContent"));

        for (int flip = 0; flip < 4; ++flip)
        {
            const auto at = static_cast<size_t> (random.nextInt (flip == 0 ? 64 : static_cast<int> (wav.getSize())));
            wav[at] = static_cast<char> (wav[at] ^ (1 << random.nextInt (8)));
        }

        xml.setAttribute ("playerFileContent", wav.toBase64Encoding());
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        return block;
    }

    void benchmarkDamagedStates (const juce::File& root)
    {
        MyPluginProcessor source (true);
        source.prepareToPlay (48000.0, 512);
        load (source, writeLoop (root.getChildFile ("small.wav"), 0.74));
        juce::MemoryBlock good;
        source.getStateInformation (good);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (good.getData(), static_cast<int> (good.getSize()));

        MyPluginProcessor target (true);
        target.prepareToPlay (48000.0, 512);
        juce::Random random (2026);
        double worstSet = 0.0, worstReload = 0.0;
        constexpr int runs = 40;

        for (int run = 0; run < runs; ++run)
        {
            const auto block = damaged (*xml, random);
            const auto start = Clock::now();
            target.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
            worstSet = std::max (worstSet, secondsSince (start));
            worstReload = std::max (worstReload, drain (target));
        }

        std::cout << runs << " states of " << good.getSize() / 1024 << " KB with damaged loop bytes: longest "
                  << "setStateInformation " << worstSet * 1000.0 << " ms; longest reload on the job pool "
                  << worstReload * 1000.0 << " ms\n";
    }

    void benchmarkLargeState (const juce::File& root, double loopMegabytes)
    {
        juce::MemoryBlock state;

        {
            MyPluginProcessor source (true);
            source.prepareToPlay (48000.0, 512);
            source.savePlayerThreshold = static_cast<long long> (loopMegabytes * 1024.0) + 1024;
            const auto loadStart = Clock::now();
            load (source, writeLoop (root.getChildFile ("large.wav"), loopMegabytes));
            std::cout << "loading the " << loopMegabytes << " MB loop: " << secondsSince (loadStart) << " s\n";

            const auto start = Clock::now();
            source.getStateInformation (state);
            std::cout << "getStateInformation, " << state.getSize() / (1024 * 1024) << " MB state: "
                      << secondsSince (start) << " s\n";
        }

        MyPluginProcessor target (true);
        target.prepareToPlay (48000.0, 512);
        const auto start = Clock::now();
        target.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        const auto set = secondsSince (start);
        const auto reload = drain (target);
        const auto* player = target.loopPlayback.getPlayer (target.currentPlayer);
        std::cout << "setStateInformation: " << set << " s on the host's thread, then " << reload
                  << " s reloading the loop on the job pool (" << (player != nullptr ? player->getTotalLength() : 0)
                  << " frames)\n";
    }
}

int main (int argc, char* argv[])
{
    double loopMegabytes = 150.0;

    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp (argv[i], "--loop-mb") == 0)
            loopMegabytes = std::atof (argv[i + 1]);

    const auto root = juce::File::createTempFile ("state-benchmark");
    root.createDirectory();
    setenv ("HOME", root.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
    setenv ("TMPDIR", root.getChildFile ("tmp").getFullPathName().toRawUTF8(), 1);
    root.getChildFile ("home").createDirectory();
    root.getChildFile ("tmp").createDirectory();

    {
        const juce::ScopedJuceInitialiser_GUI juce;
        benchmarkDamagedStates (root);
        benchmarkLargeState (root, loopMegabytes);
    }

    root.deleteRecursively();
    return 0;
}
