// Times the conversion of 10 s of stereo audio from 44.1 kHz to 48 kHz.
//   build/tests/engine/ResamplerBenchmark [runs]

#include "engine/dsp/Resampler.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>

namespace tessaroon
{

} // namespace tessaroon

using namespace tessaroon;

// Converts the same input several times and prints the fastest and mean times and the real-time
// factor.
int main (int argc, char** argv)
{
    constexpr double sourceRate = 44100, targetRate = 48000, seconds = 10;
    // An optional first argument sets the run count, default 5. atoi returns 0 for text that is
    // not a number, and max raises that to 1.
    const int runs = argc > 1 ? std::max (1, std::atoi (argv[1])) : 5;
    const auto length = static_cast<int> (sourceRate * seconds);

    juce::AudioBuffer<float> input (2, length);
    juce::Random random (1);
    // A quiet sine plus noise from the fixed seed 1, so every run and every invocation converts
    // the same audio.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < length; ++i)
            input.setSample (channel, i, 0.25f * std::sin (0.05f * static_cast<float> (i)) + 0.1f * (random.nextFloat() - 0.5f));

    double best = 1.0e9, total = 0;
    for (int run = 0; run < runs; ++run)
    {
        // Each run converts a fresh copy, because resampleBuffer replaces the buffer's contents
        // and length.
        auto buffer = input;
        const auto start = std::chrono::steady_clock::now();
        tessaroon::dsp::resampleBuffer (buffer, sourceRate, targetRate);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min (best, elapsed.count());
        total += elapsed.count();
    }

    // The real-time factor is 10 s divided by the best time; for example, a best of 0.05 s gives
    // 200x.
    std::cout << "10 s stereo 44.1 -> 48 kHz: best " << best * 1000 << " ms, mean " << total / runs * 1000
              << " ms over " << runs << " runs (" << seconds / best << "x real time)\n";
    return 0;
}
