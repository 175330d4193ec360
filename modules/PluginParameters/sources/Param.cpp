/*
 * Holds the parameter base's non-virtual logic: the constructor turns a save type into four
 * load/save flags, and savesIn and loadsIn check them for a given XML mode. Every change is
 * reported through the processor's dispatchParamChange with an operation and a UI mark, and
 * nothing is dispatched while processor is null. Bulk apply and reset first commit the value, then
 * report it by whether it changed, whether reporting was forced, and whether the UI should be
 * marked.
 */
#include "Param.h"

#include "ChangeActions.h"
#include "PluginProcessor.h"

namespace PluginParameters
{

Param::Param (const juce::String& paramName, bool isAutomatable, int saveType)
    : automatable (isAutomatable), name (paramName), id (paramName)
{
    // none leaves all four flags false; any unlisted value enables all of them.
    switch (saveType)
    {
        case SaveType::none:        break;
        case SaveType::stateOnly:   loadInState = saveInState = true; break;
        case SaveType::presetsOnly: loadInPreset = saveInPreset = true; break;
        default:                    loadInState = saveInState = loadInPreset = saveInPreset = true; break;
    }
}

bool Param::savesIn (int mode) const noexcept
{
    // Any mode other than state or preset answers false.
    return (mode == XmlMode::state && saveInState) || (mode == XmlMode::preset && saveInPreset);
}

bool Param::loadsIn (int mode) const noexcept
{
    return (mode == XmlMode::state && loadInState) || (mode == XmlMode::preset && loadInPreset);
}

void Param::notifyValueChanged (bool notifyGroup, int source)
{
    // Without a processor, a change made by the owner goes unreported.
    if (processor != nullptr)
        processor->dispatchParamChange (this, source,
                                        notifyGroup ? ChangeOperation::notifyGroup : ChangeOperation::notifyOnly,
                                        UiMark::always, getNormalisedValue());
}

void Param::notifyValueChangedSilently (bool notifyGroup, int source)
{
    if (processor != nullptr)
        processor->dispatchParamChange (this, source,
                                        notifyGroup ? ChangeOperation::notifyGroup : ChangeOperation::notifyOnly,
                                        UiMark::none, getNormalisedValue());
}

// Changed: reports it and marks the UI. Unchanged but forced: reports it, marking the UI only when
// setChanged is true. Neither changed nor forced: only sets changedForUi when setChanged is true,
// with nothing dispatched.
void Param::reportBulkChange (bool changed, bool force, bool setChanged, float value)
{
    if (changed)
        processor->dispatchParamChange (this, ChangeSource::program, ChangeOperation::notifyOnly, UiMark::always, value);
    else if (force)
        processor->dispatchParamChange (this, ChangeSource::program, ChangeOperation::notifyOnly,
                                        setChanged ? UiMark::always : UiMark::none, value);
    else if (setChanged)
        changedForUi = true;
}

void Param::applyLoadedValueAndNotify (bool force, bool setChanged)
{
    // Parameters that load neither in state nor in presets take no part in group applies.
    if (processor == nullptr || ! (loadInState || loadInPreset))
        return;

    const bool changed = applyLoadedValue();
    // The value after the apply: a parameter this load did not stage reports what it holds,
    // not a stale staged value from an earlier load.
    reportBulkChange (changed, force, setChanged, getNormalisedValue());
}

void Param::resetToDefaultAndNotify (bool force, bool setChanged)
{
    if (processor == nullptr || ! (loadInState || loadInPreset))
        return;

    const bool changed = resetToDefault();
    reportBulkChange (changed, force, setChanged, getNormalisedValue());
}

void Param::setNormalisedValueFromUi (float normalised, juce::UndoManager* undoManager, bool joinTransaction, int source)
{
    if (processor == nullptr)
        return;

    // Without an undo manager, the value is set at once through the change path.
    if (undoManager == nullptr)
    {
        processor->dispatchParamChange (this, source, ChangeOperation::set, UiMark::none, normalised);
        return;
    }

    // Joining lets a run of changes, such as a drag, share one undo step.
    if (! joinTransaction)
        undoManager->beginNewTransaction (transactionName (*this));

    // The action receives both the new value and the value before the change.
    undoManager->perform (new UpdateParamFromUiAction (*this, normalised, getNormalisedValue()));
}

} // namespace PluginParameters
