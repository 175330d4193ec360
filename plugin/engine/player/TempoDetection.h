#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Finding the tempo and bar count of loaded audio from its length and its name. Pure functions;
    any thread. */
namespace tessaroon
{

/** The tempo candidates a name carries: every run of digits and "." read as a number (its leading
    numeric part) that lies in [20, 300), in the order they appear. */
juce::Array<double> tempoCandidatesIn (const juce::String& name);

/** The bar count a file name gives in parentheses ("groove(8).wav" gives 8): the leading integer
    of the text after the last "(" up to the ")" that follows; -1 when there is none above 0. */
int barTagIn (const juce::String& fileName);

/** What the audio's length says about its tempo and bars. */
struct TempoAndBars
{
    double bpm = 0.0;
    int bars = 0;
};

/**
    The tempo and bar count of numSamples samples at sampleRate in num/den, named `source`; none
    (bpm 0) when nothing fits. In order: a tempo from the file name (or, without any, its folder's
    name) that gives a whole bar count within 0.01; the bar tag in parentheses with the tempo it
    gives in [20, 300); else the tempo of a whole bar count closest to currentBpm (or to 60 when
    that lies outside (20, 300)), among those in (20, 300). All values must be above 0.
*/
std::optional<TempoAndBars> detectTempoAndBars (const juce::File& source, juce::int64 numSamples, int num, int den,
                                                double sampleRate, double currentBpm);

} // namespace tessaroon
