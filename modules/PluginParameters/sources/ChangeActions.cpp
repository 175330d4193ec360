/*
 * Undoable actions that replay parameter changes, and a pool job that applies a normalised value
 * and runs the group's hooks off the caller's thread. Each action tells its first perform from
 * later redos: the first keeps the original source, while redos and undos run as program changes
 * and flag the UI to show the value again. The job's operation decides whether the value is set,
 * whether the group is told, and when changedForUi is raised.
 */
#include "ChangeActions.h"

#include "ParamGroup.h"
#include "PluginProcessor.h"
#include "StringParam.h"

namespace PluginParameters
{

juce::String transactionName (const Param& param)
{
    return "Param: '" + param.name + "' changed.";
}

//==============================================================================
UpdateParamFromUiAction::UpdateParamFromUiAction (Param& paramToSet, float newNormalised, float oldNormalised)
    : param (paramToSet), processor (paramToSet.processor), newValue (newNormalised), oldValue (oldNormalised)
{
}

bool UpdateParamFromUiAction::perform()
{
    // Without a processor nothing is dispatched, and false tells the undo manager the action was
    // not performed.
    if (processor == nullptr)
        return false;

    // The first perform is the user's own edit, so the UI is not marked. A redo changes the value
    // behind the UI, so it is marked when the value changed.
    if (firstPerform)
    {
        processor->dispatchParamChange (&param, ChangeSource::userInterface, ChangeOperation::set, UiMark::none, newValue);
        firstPerform = false;
    }
    else
    {
        processor->dispatchParamChange (&param, ChangeSource::program, ChangeOperation::set, UiMark::ifChanged, newValue);
    }

    return true;
}

bool UpdateParamFromUiAction::undo()
{
    if (processor == nullptr)
        return false;

    processor->dispatchParamChange (&param, ChangeSource::program, ChangeOperation::set, UiMark::ifChanged, oldValue);
    return true;
}

//==============================================================================
UpdateStringParamAction::UpdateStringParamAction (StringParam& paramToSet, const juce::String& text,
                                                  const juce::String& previousText, int changeSource)
    : param (paramToSet), newText (text), oldText (previousText), source (changeSource)
{
}

bool UpdateStringParamAction::perform()
{
    if (firstPerform)
    {
        param.setValueFromVar (newText, nullptr, false, source);
        firstPerform = false;
    }
    else
    {
        param.setValueFromVar (newText, nullptr, false, ChangeSource::program);
        // The redo did not come from the UI, so the flag makes the UI show the text again.
        param.changedForUi = true;
    }

    return true;
}

bool UpdateStringParamAction::undo()
{
    param.setValueFromVar (oldText, nullptr, false, ChangeSource::program);
    param.changedForUi = true;
    return true;
}

//==============================================================================
runAfterParamChangeThread::runAfterParamChangeThread (int local, ParamGroup& owner, Param& changed, float newValue,
                                                      int changeSource, int changeOperation, int mark)
    : juce::ThreadPoolJob (owner.name + " " + juce::String (local)),
      localIndex (local), group (owner), param (changed), value (newValue),
      source (changeSource), operation (changeOperation), uiMark (mark)
{
}

juce::ThreadPoolJob::JobStatus runAfterParamChangeThread::runJob()
{
    auto callGroup = [this] { group.callChangeHooks (localIndex, source); };

    switch (operation)
    {
        case ChangeOperation::set:
            // setNormalisedValue returns false when the value did not change. Then no hooks run,
            // the change is not marked unsaved, and only UiMark::always marks the UI.
            if (! param.setNormalisedValue (value))
            {
                if (uiMark == UiMark::always)
                    param.changedForUi = true;

                return jobHasFinished;
            }

            group.markChangeUnsaved (param);
            callGroup();
            break;

        case ChangeOperation::notifyGroup:
            callGroup();
            break;

        case ChangeOperation::hostSet:
            if (param.setNormalisedValue (value))
            {
                group.markChangeUnsaved (param);
                callGroup();
                break;
            }

            // An unchanged host value still reaches the group when the parameter asks for that.
            // The UI is marked only for marks above ifChanged.
            if (param.notifyGroupEvenIfUnchanged)
                callGroup();

            if (uiMark > UiMark::ifChanged)
                param.changedForUi = true;

            return jobHasFinished;

        default:
            break;
    }

    // After a real change, or after notifyGroup, any mark above none raises changedForUi.
    if (uiMark > UiMark::none)
        param.changedForUi = true;

    return jobHasFinished;
}

} // namespace PluginParameters
