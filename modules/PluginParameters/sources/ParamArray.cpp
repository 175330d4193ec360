/*
 * Implements the array group's limits on its own parameters. The active count is clamped to the
 * number of entries actually registered. Min and max updates touch only that active prefix. State
 * and preset saves with saveOnlyActive clear the inactive entries' save flags only for the base
 * save, then restore them from flagsBuffer. String entries register as v0, v1 and so on, each
 * bound to the matching element of the owner's values array.
 */
#include "ParamArray.h"

namespace PluginParameters
{

ParamArray::ParamArray (const juce::String& arrayName, bool isAutomatable, int saveTypeOfEntries, int* activeCountVariable,
                        int numEntries, bool onlySaveActive)
    : ParamGroup (arrayName), activeCount (activeCountVariable), size (numEntries), saveOnlyActive (onlySaveActive),
      automatable (isAutomatable), saveType (saveTypeOfEntries)
{
    // Holds one slot per entry, where saveToXml stashes the save flags it overrides; a negative
    // count gives an empty buffer.
    flagsBuffer = std::make_unique<bool[]> (static_cast<size_t> (juce::jmax (0, numEntries)));
}

int ParamArray::getActiveCount() const noexcept
{
    // Without a count variable, all size entries are active. For example, *activeCount 7 with 5
    // registered entries gives 5, and -1 gives 0.
    return juce::jlimit (0, params.size(), activeCount != nullptr ? *activeCount : size);
}

int ParamArray::numParamsForBulkChange() const
{
    return limitToActive ? getActiveCount() : params.size();
}

void ParamArray::saveToXml (juce::XmlElement* parentElement, bool ownElement, bool recursive, int mode)
{
    if (mode != XmlMode::state && mode != XmlMode::preset)
    {
        ParamGroup::saveToXml (parentElement, ownElement, recursive, mode);
        return;
    }

    // Returns the flag this mode's save reads as a reference, so the loops below can both read and
    // overwrite it.
    auto saveFlag = [mode] (Param& p) -> bool& { return mode == XmlMode::state ? p.saveInState : p.saveInPreset; };

    for (int i = 0; i < params.size(); ++i)
        flagsBuffer[static_cast<size_t> (i)] = saveFlag (*params.getReference (i));

    if (saveOnlyActive)
        for (int i = getActiveCount(); i < params.size(); ++i)
            saveFlag (*params.getReference (i)) = false;

    ParamGroup::saveToXml (parentElement, ownElement, recursive, mode);

    // Restores every flag, so excluding inactive entries lasts only for this one save.
    for (int i = 0; i < params.size(); ++i)
        saveFlag (*params.getReference (i)) = flagsBuffer[static_cast<size_t> (i)];
}

void ParamArray::setMinAll (bool notify, double newMin)
{
    for (int i = 0; i < getActiveCount(); ++i)
        params.getReference (i)->setMin (newMin, notify);
}

void ParamArray::setMaxAll (bool notify, double newMax)
{
    for (int i = 0; i < getActiveCount(); ++i)
        params.getReference (i)->setMax (newMax, notify);
}

void StringParamArray::addParameters()
{
    for (int i = 0; i < size; ++i)
        addStringParam (i, "v" + juce::String (i), automatable, saveType, values + i, false);
}

} // namespace PluginParameters
