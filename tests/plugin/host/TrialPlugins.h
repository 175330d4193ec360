#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessaroon::test
{

/** One of the built plug-ins as a trial's host finds it. */
struct BuiltPlugin
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> makeFormat;
    /** What the format's findAllTypesForFile takes: the VST3 bundle, the LV2 plug-in's URI. */
    juce::String identifier;
    /** Where the format looks for it first (LV2 finds plug-ins by URI among the bundles it loaded). */
    juce::String searchPath;

    /** The plug-in's description in `format` (made by makeFormat), or nothing when it is not found. */
    std::optional<juce::PluginDescription> find (juce::AudioPluginFormat& format) const
    {
        if (searchPath.isNotEmpty())
            format.searchPathsForPlugins (juce::FileSearchPath (searchPath), false, false);

        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, identifier);
        return found.size() == 1 ? std::optional<juce::PluginDescription> (*found[0]) : std::nullopt;
    }
};

/** Where a trial's transport in 4/4 stands: playing or not, at `bpm`, `samples` into the run at
    quarter note `ppq`. */
inline juce::AudioPlayHead::PositionInfo trialPosition (bool playing, double bpm, juce::int64 samples, double ppq,
                                                        double sampleRate)
{
    juce::AudioPlayHead::PositionInfo info;
    info.setIsPlaying (playing);
    info.setBpm (bpm);
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
    info.setTimeInSamples (samples);
    info.setTimeInSeconds (static_cast<double> (samples) / sampleRate);
    info.setPpqPosition (ppq);
    info.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
    return info;
}

/** The value of a command-line option "name value", or fallback. */
inline juce::String trialOption (int argc, char** argv, const char* name, const char* fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (juce::String (argv[i]) == name)
            return argv[i + 1];

    return fallback;
}

/** The VST3 and the LV2 of this build, or the bundles of another build given as --vst3 <bundle>
    and --lv2 <bundle>. */
inline std::vector<BuiltPlugin> trialPlugins (int argc, char** argv)
{
    const juce::File vst3 (trialOption (argc, argv, "--vst3", TESSAROON_VST3_BUNDLE));
    const juce::File lv2 (trialOption (argc, argv, "--lv2", TESSAROON_LV2_BUNDLE));
    return { { "VST3", [] { return std::make_unique<juce::VST3PluginFormat>(); }, vst3.getFullPathName(), {} },
             { "LV2", [] { return std::make_unique<juce::LV2PluginFormat>(); }, TESSAROON_LV2_URI,
               lv2.getParentDirectory().getFullPathName() } };
}

} // namespace tessaroon::test
