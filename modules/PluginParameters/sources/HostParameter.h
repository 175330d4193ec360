#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace PluginParameters
{

class PluginProcessor;

/**
    The host's view of one automatable parameter: name, value, text and set go to the
    processor's host operations for that index, so the tree stays the only source of truth.
    Its ID is the host name, carried as JUCE's parameter ID so that the wrappers that name
    parameters by ID (LV2 port symbols and IRIs) see it rather than the bare index.
*/
class HostParameter : public juce::AudioProcessorParameterWithID
{
public:
    HostParameter (PluginProcessor& owner, int hostIndex);

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override { return defaultValue; }
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override { return {}; }
    juce::String getText (float value, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isMetaParameter() const override;

private:
    PluginProcessor& processor;
    const int index;
    /** The normalised value at registration, when every variable holds its default. */
    const float defaultValue;
};

} // namespace PluginParameters
