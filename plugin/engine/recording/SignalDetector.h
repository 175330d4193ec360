#pragma once

#include <array>

namespace tessaroon
{

/**
    Finds where a take starts to carry signal: the first sample at which the RMS level of the most
    recent 200 squared samples lies above a threshold. Samples are tested only once 200 have been
    scanned since the last reset, so the window is always full when it is measured.
    Used on the audio thread only; no allocation.
*/
class SignalDetector
{
public:
    static constexpr int windowLength = 200;

    /** Empties the window. [audio] */
    void reset() noexcept;

    /** Scans the channels one after the other, each over [start, start + numSamples); null channels
        are skipped. Returns the index (relative to start) of the sample at which the signal was
        found, or -1 when it was not found. [audio] */
    int scan (const float* const* channels, int numChannels, int start, int numSamples, double threshold) noexcept;

private:
    /** Enters one sample; true when the window was full before and now lies above the threshold. */
    bool push (float sample, double threshold) noexcept;

    std::array<double, windowLength> squares {};
    double sumOfSquares = 0.0;
    int nextSlot = 0;
    int count = 0;
};

} // namespace tessaroon
