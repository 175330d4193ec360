/*
 * Passes a text parameter through the processor's numeric change path. setValueFromVar stores the
 * new text in pendingText and dispatches a set, and the set's setNormalisedValue then assigns it.
 * With an undo manager, the edit becomes an UpdateStringParamAction instead.
 */
#include "StringParam.h"

#include "ChangeActions.h"
#include "PluginProcessor.h"

namespace PluginParameters
{

StringParam::StringParam (const juce::String& paramName, bool isAutomatable, int saveType, juce::String* variable)
    : TypeParam<juce::String> (paramName, isAutomatable, saveType, variable)
{
}

bool StringParam::setNormalisedValue (float)
{
    *value = pendingText;
    return true;
}

juce::var StringParam::getValueAsVar()
{
    return *value;
}

void StringParam::setValueFromVar (const juce::var& v, juce::UndoManager* undoManager, bool joinTransaction, int source)
{
    const auto text = v.toString();

    // Unchanged text, or a parameter not yet in a processor's tree, changes nothing and opens no
    // transaction.
    if (text == *value || processor == nullptr)
        return;

    if (undoManager == nullptr)
    {
        pendingText = text;
        // The float is ignored by setNormalisedValue; the text travels in pendingText.
        processor->dispatchParamChange (this, source, ChangeOperation::set, UiMark::none, 0.0f);
        return;
    }

    // With join, consecutive edits of this parameter fold into one undo step; any other last
    // action starts a new step.
    if (! (joinTransaction && lastActionEdits (*undoManager)))
        undoManager->beginNewTransaction (transactionName (*this));

    undoManager->perform (new UpdateStringParamAction (*this, text, *value, source));
}

bool StringParam::lastActionEdits (const juce::UndoManager& undoManager) const
{
    juce::Array<const juce::UndoableAction*> actions;
    undoManager.getActionsInCurrentTransaction (actions);
    const auto* last = dynamic_cast<const UpdateStringParamAction*> (actions.getLast());
    return last != nullptr && &last->param == this;
}

} // namespace PluginParameters
