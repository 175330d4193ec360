// Not a test: how a load into the player compares with sox converting the same file.
//   build-release/tests/engine/LoadingBenchmark [rounds]
// A 60 s stereo 24-bit WAV at 44.1 kHz is made once; then, five times (or `rounds`) in turn,
// `sox in.wav -r 48000 out.wav rate -v` converts it and a processor prepared at 48 kHz loads it
// (decoding, conversion, the slot's WAV, the new player, bars from the tempo). Printed: each
// round's wall and CPU time (sox: the child's user + system time; the load: the loading thread's,
// as the whole load runs on it), the medians, the ratio load / sox, and the load's peak memory
// against the decoded audio (32-bit float) and the loop the new player holds in memory. sox comes
// from Debian's `sox`.
// HOME and TMPDIR point to a fresh folder that is removed at the end.

#include "BenchmarkSandbox.h"
#include "ThreadCpuTime.h"

#include <engine/processor/MyPluginProcessor.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
    using Clock = std::chrono::steady_clock;
    using tessaroon::MyPluginProcessor;

    constexpr double sourceRate = 44100.0;
    constexpr double targetRate = 48000.0;
    constexpr double seconds = 60.0;

    struct Timing
    {
        double wall = 0.0, cpu = 0.0;
        double peakMb = 0.0; ///< the load's peak resident memory above what the process held before, in MB
    };

    double megabytes (double bytes) { return bytes / (1024.0 * 1024.0); }

    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        return values[values.size() / 2];
    }

    /** 60 s of a chord with a little noise, stereo, 24-bit, at 44.1 kHz. */
    juce::File writeSource (const juce::File& file)
    {
        const auto length = static_cast<int> (sourceRate * seconds);
        juce::AudioBuffer<float> audio (2, length);
        juce::Random random (3);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < length; ++i)
            {
                const auto t = static_cast<double> (i) / sourceRate;
                audio.setSample (channel, i, static_cast<float> (0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t + channel)
                                                                 + 0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * 277.2 * t)
                                                                 + 0.02 * (random.nextDouble() - 0.5)));
            }

        auto stream = file.createOutputStream();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sourceRate, 2, 24, {}, 0));
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, length);
        return file;
    }

    /** sox's path, or "" when it is not installed. */
    std::string findSox()
    {
        for (const auto* path : { "/usr/bin/sox", "/usr/local/bin/sox", "/bin/sox" })
            if (juce::File (path).existsAsFile())
                return path;

        return {};
    }

    /** Runs sox on source into target; its CPU time comes from the child's usage. */
    Timing runSox (const std::string& sox, const juce::File& source, const juce::File& target)
    {
        target.deleteFile();
        const std::string in = source.getFullPathName().toStdString(), out = target.getFullPathName().toStdString();
        std::vector<std::string> words { sox, in, "-r", "48000", out, "rate", "-v" };
        std::vector<char*> argv;

        for (auto& word : words)
            argv.push_back (word.data());

        argv.push_back (nullptr);

        const auto start = Clock::now();
        pid_t child = 0;

        if (posix_spawn (&child, sox.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            return {};

        int status = 0;
        rusage usage {};
        wait4 (child, &status, 0, &usage);
        Timing timing;
        timing.wall = std::chrono::duration<double> (Clock::now() - start).count();
        timing.cpu = static_cast<double> (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                   + static_cast<double> (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1.0e-6;

        if (! WIFEXITED (status) || WEXITSTATUS (status) != 0 || ! target.existsAsFile())
            std::cerr << "sox failed\n";

        return timing;
    }

    /** A field of /proc/self/status in kB ("VmRSS", "VmHWM"). */
    double statusKb (const std::string& field)
    {
        std::ifstream status ("/proc/self/status");
        std::string line;

        while (std::getline (status, line))
            if (line.rfind (field + ":", 0) == 0)
                return std::atof (line.c_str() + field.size() + 1);

        return 0.0;
    }

    /** Starts a new peak for VmHWM (Linux 4.0 on): the peak is then measured from now. */
    void resetPeakResident()
    {
        std::ofstream ("/proc/self/clear_refs") << "5";
    }

    /** Loads source into a processor prepared at 48 kHz; the processor is made and prepared
        before the clock starts, and deleted after it stops. */
    Timing runLoad (const juce::File& source)
    {
        MyPluginProcessor processor (true);
        processor.prepareToPlay (targetRate, 512);
        auto file = source;

        const auto residentBefore = statusKb ("VmRSS");
        resetPeakResident();
        const auto cpuStart = tessaroon::test::threadCpuSeconds();
        const auto start = Clock::now();
        const bool loaded = processor.loadFile (file, nullptr, 1, -1, -1.0);
        Timing timing;
        timing.wall = std::chrono::duration<double> (Clock::now() - start).count();
        timing.cpu = tessaroon::test::threadCpuSeconds() - cpuStart;
        timing.peakMb = (statusKb ("VmHWM") - residentBefore) / 1024.0;

        if (! loaded)
            std::cerr << "the load failed: " << processor.getStatusText() << "\n";

        return timing;
    }
}

int main (int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max (1, std::atoi (argv[1])) : 5;
    const auto sox = findSox();

    if (sox.empty())
    {
        std::cerr << "sox is not installed (scripts/install-deps installs it)\n";
        return 1;
    }

    const tessaroon::test::BenchmarkSandbox sandbox ("loading-benchmark");
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto source = writeSource (sandbox.getFolder().getChildFile ("in.wav"));
    const auto soxOutput = sandbox.getFolder().getChildFile ("out.wav");

    std::vector<double> soxWall, soxCpu, loadWall, loadCpu;
    double loadPeak = 0.0;
    std::cout << std::fixed << std::setprecision (3) << "60 s stereo 24-bit WAV, 44.1 -> 48 kHz (wall / CPU seconds):\n";

    for (int round = 0; round < rounds; ++round)
    {
        const auto bySox = runSox (sox, source, soxOutput);
        const auto byLoad = runLoad (source);
        soxWall.push_back (bySox.wall);
        soxCpu.push_back (bySox.cpu);
        loadWall.push_back (byLoad.wall);
        loadCpu.push_back (byLoad.cpu);
        loadPeak = std::max (loadPeak, byLoad.peakMb);
        std::cout << "  round " << round + 1 << ": sox " << bySox.wall << " / " << bySox.cpu << ", load " << byLoad.wall
                  << " / " << byLoad.cpu << "\n";
    }

    const auto decodedMb = megabytes (seconds * sourceRate * 2 * sizeof (float));
    const auto loopMb = megabytes (seconds * targetRate * 2 * sizeof (float));
    std::cout << "medians: sox " << median (soxWall) << " / " << median (soxCpu) << " s (" << seconds / median (soxWall)
              << "x real time), load " << median (loadWall) << " / " << median (loadCpu) << " s ("
              << seconds / median (loadWall) << "x real time)\n"
              << "ratio load / sox: wall " << median (loadWall) / median (soxWall) << ", CPU "
              << median (loadCpu) / median (soxCpu) << "\n"
              << "peak memory of the load: " << loadPeak << " MB above the resident size before (" << loadPeak / decodedMb
              << "x the decoded audio, " << decodedMb << " MB; the new player holds its loop in memory, " << loopMb
              << " MB)\n";
    return 0;
}
