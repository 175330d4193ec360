#pragma once

// The built plug-ins as the trials' host finds them: the VST3 and LV2 of this build, or of
// another one named on the command line with --vst3 <bundle> and --lv2 <bundle>. A trial's
// target defines TESSAROON_VST3_BUNDLE, TESSAROON_LV2_BUNDLE and TESSAROON_LV2_URI.

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace tessaroon::test
{

/** One of the built plug-ins as a host finds it. */
struct BuiltPlugin
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> makeFormat;
    /** What the format's findAllTypesForFile takes: the VST3 bundle, the LV2 plug-in's URI. */
    juce::String identifier;
    /** Where the format looks for it first (LV2 finds plug-ins by URI among the bundles it loaded). */
    juce::String searchPath;
};

/** The word after `name` on the command line, or fallback. */
inline juce::String commandLineOption (int argc, char** argv, const char* name, const char* fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (juce::String (argv[i]) == name)
            return argv[i + 1];

    return fallback;
}

/** The VST3 and the LV2 the trial runs. */
inline std::array<BuiltPlugin, 2> builtPlugins (int argc, char** argv)
{
    const juce::File vst3 (commandLineOption (argc, argv, "--vst3", TESSAROON_VST3_BUNDLE));
    const juce::File lv2 (commandLineOption (argc, argv, "--lv2", TESSAROON_LV2_BUNDLE));
    return { { { "VST3", [] { return std::make_unique<juce::VST3PluginFormat>(); }, vst3.getFullPathName(), {} },
               { "LV2", [] { return std::make_unique<juce::LV2PluginFormat>(); }, TESSAROON_LV2_URI,
                 lv2.getParentDirectory().getFullPathName() } } };
}

/** The plug-in's description as format finds it; nothing when it finds none or several. */
inline std::optional<juce::PluginDescription> describe (juce::AudioPluginFormat& format, const BuiltPlugin& plugin)
{
    if (plugin.searchPath.isNotEmpty())
        format.searchPathsForPlugins (juce::FileSearchPath (plugin.searchPath), false, false);

    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, plugin.identifier);

    if (found.size() != 1)
        return {};

    return *found[0];
}

} // namespace tessaroon::test
