/*
 * Wraps every write of the string parameter, and its read as a var, in a lock held by reference,
 * so that any other code holding the same lock sees the text either whole or unchanged.
 */
#include "engine/files/GuardedStringParam.h"

namespace tessaroon
{

// The lock belongs to the caller and must outlive this parameter.
GuardedStringParam::GuardedStringParam (const juce::String& paramName, int saveType, juce::String* variable,
                                        juce::CriticalSection& guard)
    : StringParam (paramName, false, saveType, variable), lock (guard)
{
}

bool GuardedStringParam::setNormalisedValue (float x)
{
    // The lock is held for the base class's whole call, whatever it assigns.
    const juce::ScopedLock sl (lock);
    return StringParam::setNormalisedValue (x);
}

bool GuardedStringParam::applyLoadedValue()
{
    const juce::ScopedLock sl (lock);
    return StringParam::applyLoadedValue();
}

bool GuardedStringParam::resetToDefault()
{
    const juce::ScopedLock sl (lock);
    return StringParam::resetToDefault();
}

juce::var GuardedStringParam::getValueAsVar()
{
    const juce::ScopedLock sl (lock);
    return StringParam::getValueAsVar();
}

} // namespace tessaroon
