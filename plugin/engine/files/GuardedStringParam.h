#pragma once

#include <ParamGroups.h>

namespace tessaroon
{

/**
    A text parameter whose variable other threads read under a lock: every write the parameter
    makes (a change, a state or preset load, a reset) and its UI read hold that lock, so a job that
    copies the text under the same lock never sees it half-assigned.

    Only for parameters that are not automatable: their changes never come from the audio thread,
    which must not wait for the lock.

    Threads: as the change path and the loads that write it; the lock is held for one assignment.
*/
class GuardedStringParam : public PluginParameters::StringParam
{
public:
    GuardedStringParam (const juce::String& paramName, int saveType, juce::String* variable, juce::CriticalSection& guard);

    bool setNormalisedValue (float x) override;
    bool applyLoadedValue() override;
    bool resetToDefault() override;
    juce::var getValueAsVar() override;

private:
    juce::CriticalSection& lock;
};

} // namespace tessaroon
