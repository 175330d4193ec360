/*
 * Registers the metronome's settings with the parameter group and stores the block size and rate;
 * triggering and rendering do nothing yet.
 */
#include "Click.h"

#include <limits>

using namespace PluginParameters;

Click::Click (juce::AudioFormatManager& formats, juce::ThreadPool& jobPool, const void* sampleData, int sampleSize)
    : ParamGroup ("Click"), formatManager (&formats), pool (&jobPool), builtInSample (sampleData), builtInSize (sampleSize)
{
    // Every pattern entry is 1 until a state or default settings overwrite it.
    pattern.fill (1);
}

void Click::addParameters()
{
    // Integer parameters are bounded below by 0; the largest int serves as the upper limit.
    constexpr int maxInt = std::numeric_limits<int>::max();

    addBoolParam (muteIndex, "mute", true, SaveType::all, &mute);
    addFloatParam<LogWith0Map<float>> (gainIndex, "gain", true, SaveType::all, &gain, 0.001f, 8.0f);
    addBoolParam (startWithPlayIndex, "startWithPlay", true, SaveType::all, &startWithPlay);
    addStringParam (fileNameIndex, "fileName", false, SaveType::all, &fileName);
    addStringParam (fileContentIndex, "fileContent", false, SaveType::all, &fileContent);
    addIntParam (patternSizeIndex, "patternSize", false, SaveType::all, &patternSize, 0, maxInt);
    // Registers all patternLength entries of pattern in one call, each ranged from 0 to the
    // largest int.
    addIntParamArray (0, "pattern", false, SaveType::all, pattern.data(), nullptr, patternLength, 0, maxInt, false);
}

void Click::trigger (int offset)
{
    juce::ignoreUnused (offset);
}

void Click::render (juce::AudioBuffer<float>& buffer)
{
    juce::ignoreUnused (buffer);
}

void Click::clearTriggers() noexcept
{
}

void Click::prepare (int newBlockSize, double newSampleRate)
{
    // Only stored; nothing is rebuilt here for a changed rate.
    blockSize = newBlockSize;
    sampleRate = newSampleRate;
}
