#pragma once

#include "ParamGroup.h"

namespace PluginParameters
{

/**
    Holds the folder of the preset-form files ("DefaultSettings.xml"). It stands outside the
    processor's tree, so it adds nothing to the host's list, the state or the presets.
    Constructing it makes the folder and everything below it writable for its owner.
*/
class Presets : public ParamGroup
{
public:
    Presets (const juce::File& presetFolder, const juce::String& fileExtension);

    /** Never linked into a tree, so it registers nothing. */
    void addParameters() override {}

    const juce::File& getFolder() const noexcept { return folder; }

    juce::File folder;
    juce::String defaultName { "NewPreset" };
    juce::String extension;
};

/** Adds the owner's write bit to a folder and everything below it, never following symbolic
    links and never granting group or world write access. */
void makeWritableForOwner (const juce::File& folder);

} // namespace PluginParameters
