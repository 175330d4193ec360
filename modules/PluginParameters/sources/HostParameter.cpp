/*
 * Adapts one host index to JUCE's parameter interface by forwarding to the processor, except for
 * text conversion, which is done locally. The default value is captured once, at construction.
 */
#include "HostParameter.h"

#include "PluginProcessor.h"

namespace PluginParameters
{

HostParameter::HostParameter (PluginProcessor& owner, int hostIndex)
    : juce::AudioProcessorParameterWithID (juce::ParameterID (owner.getParameterName (hostIndex), 1),
                                           owner.getParameterName (hostIndex)),
      processor (owner), index (hostIndex), defaultValue (owner.getParameter (hostIndex))
{
}

float HostParameter::getValue() const
{
    return processor.getParameter (index);
}

void HostParameter::setValue (float newValue)
{
    processor.setParameter (index, newValue);
}

juce::String HostParameter::getName (int maximumStringLength) const
{
    return processor.getParameterName (index).substring (0, maximumStringLength);
}

juce::String HostParameter::getText (float value, int maximumStringLength) const
{
    // The value is shown with two decimals, cut to the length limit; 0.5 gives "0.50".
    return juce::String (value, 2).substring (0, maximumStringLength);
}

float HostParameter::getValueForText (const juce::String& text) const
{
    // The parsed text is clamped to 0..1, so text with no number gives 0.
    return juce::jlimit (0.0f, 1.0f, text.getFloatValue());
}

bool HostParameter::isMetaParameter() const
{
    return processor.isMetaParameterAt (index);
}

} // namespace PluginParameters
