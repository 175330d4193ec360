#pragma once

// The measuring shared by the instantiation benchmarks: what one instantiation costs, phase by
// phase, against a baseline in the same run, the first instance in a fresh process (this
// program again, with --once) and further ones in this process. Header-only: the benchmarks link
// different JUCE libraries (the project's, and the test host's with plug-in hosting).

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include <sys/resource.h>

namespace tessaroon::test::instantiation
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** The phases of one instantiation, as a host goes through them; `load` is the module's load and
    scan, which only a plug-in host has. */
enum Phase { load, construct, prepare, block, state, destroy, numPhases };
inline constexpr const char* phaseNames[numPhases] { "load", "construct", "prepare", "one block", "get state", "delete" };

/** CPU time of the process so far: every thread, and the children it waited for. */
inline double processCpuSeconds()
{
    const auto seconds = [] (int who) {
        rusage usage {};
        getrusage (who, &usage);
        return static_cast<double> (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
               + 1.0e-6 * static_cast<double> (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    };

    return seconds (RUSAGE_SELF) + seconds (RUSAGE_CHILDREN);
}

/** One instantiation: wall and CPU time in all, and the wall time of each phase. */
struct Cost
{
    double wallSeconds = 0.0;
    double cpuSeconds = 0.0;
    std::array<double, numPhases> phaseSeconds {};
};

/** Times one instantiation from its creation: each phase from the end of the one before. */
class Stopwatch
{
public:
    void endPhase (Phase phase)
    {
        const auto now = Clock::now();
        cost.phaseSeconds[static_cast<size_t> (phase)] = std::chrono::duration<double> (now - phaseStart).count();
        phaseStart = now;
    }

    Cost finish()
    {
        cost.wallSeconds = std::chrono::duration<double> (Clock::now() - start).count();
        cost.cpuSeconds = processCpuSeconds() - cpuStart;
        return cost;
    }

private:
    using Clock = std::chrono::steady_clock;

    const double cpuStart = processCpuSeconds();
    const Clock::time_point start = Clock::now();
    Clock::time_point phaseStart = start;
    Cost cost;
};

inline double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

/** The rounds of one plug-in, reported as medians. */
class Figures
{
public:
    void add (const Cost& cost) { costs.push_back (cost); }
    size_t rounds() const noexcept { return costs.size(); }

    double medianOf (const std::function<double (const Cost&)>& figure) const
    {
        std::vector<double> values;

        for (const auto& cost : costs)
            values.push_back (figure (cost));

        return median (values);
    }

    double wall() const { return medianOf ([] (const Cost& c) { return c.wallSeconds; }); }
    double cpu() const { return medianOf ([] (const Cost& c) { return c.cpuSeconds; }); }
    double phase (int p) const { return medianOf ([p] (const Cost& c) { return c.phaseSeconds[static_cast<size_t> (p)]; }); }

private:
    std::vector<Cost> costs;
};

/** Prints both plug-ins' medians, their ratio and each phase (the phases no round went through left out). */
inline void report (const char* what, const char* baseName, const Figures& base, const char* testedName, const Figures& tested)
{
    const auto ratio = [] (double of, double to) { return to > 0.0 ? of / to : 0.0; };
    std::printf ("%s (%zu rounds each, medians):\n"
                 "  %-20s %8.3f ms wall  %8.3f ms CPU\n"
                 "  %-20s %8.3f ms wall  %8.3f ms CPU\n"
                 "  %-20s %8.2f x wall   %8.2f x CPU\n",
                 what, tested.rounds(), baseName, 1000.0 * base.wall(), 1000.0 * base.cpu(), testedName,
                 1000.0 * tested.wall(), 1000.0 * tested.cpu(), "ratio", ratio (tested.wall(), base.wall()),
                 ratio (tested.cpu(), base.cpu()));
    std::printf ("  %-20s %20s %20s %9s\n", "phase, ms wall", baseName, testedName, "ratio");

    for (int p = 0; p < numPhases; ++p)
        if (base.phase (p) > 0.0 || tested.phase (p) > 0.0)
            std::printf ("  %-20s %20.3f %20.3f %7.2f x\n", phaseNames[p], 1000.0 * base.phase (p),
                         1000.0 * tested.phase (p), ratio (tested.phase (p), base.phase (p)));

    std::fflush (stdout);
}

/** What a --once child prints for its parent: the totals, then the phases. */
inline void printForParent (const Cost& cost)
{
    std::printf ("%.9f %.9f", cost.wallSeconds, cost.cpuSeconds);

    for (const auto seconds : cost.phaseSeconds)
        std::printf (" %.9f", seconds);

    std::printf ("\n");
}

/** One instantiation of `which` in a fresh process: this program again, with --once which. The
    child inherits HOME and TMPDIR. */
inline Cost instantiateInNewProcess (const char* which)
{
    juce::ChildProcess child;
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();

    if (! child.start (juce::StringArray { self, "--once", which }, juce::ChildProcess::wantStdOut))
        return {};

    const auto output = juce::StringArray::fromTokens (child.readAllProcessOutput(), false);
    child.waitForProcessToFinish (60000);
    Cost cost;

    if (output.size() < 2 + numPhases)
        return cost;

    cost.wallSeconds = output[0].getDoubleValue();
    cost.cpuSeconds = output[1].getDoubleValue();

    for (int p = 0; p < numPhases; ++p)
        cost.phaseSeconds[static_cast<size_t> (p)] = output[2 + p].getDoubleValue();

    return cost;
}

/** Interleaved rounds of the baseline and the tested plug-in, each through `instantiate`. */
inline void measureRounds (int rounds, const std::function<Cost (bool tested)>& instantiate, Figures& base, Figures& tested)
{
    for (int i = 0; i < rounds; ++i)
    {
        base.add (instantiate (false));
        tested.add (instantiate (true));
    }
}

/** The value after the option `name` on the command line, at least 1; else fallback. */
inline int option (int argc, char** argv, const char* name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (juce::String (argv[i]) == name)
            return std::max (1, juce::String (argv[i + 1]).getIntValue());

    return fallback;
}

} // namespace tessaroon::test::instantiation
