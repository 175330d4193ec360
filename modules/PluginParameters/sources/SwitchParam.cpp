#include "SwitchParam.h"

namespace PluginParameters
{

void SwitchParam::SwitchBackToFalse::timerCallback()
{
    stopTimer();

    if (target != nullptr)
        *target = false;

    if (param != nullptr)
        param->notifyValueChangedSilently (false, ChangeSource::program);
}

namespace
{
    bool restingState = false;
}

SwitchParam::SwitchParam (const juce::String& paramName, bool isAutomatable)
    : TypeParam<bool> (paramName, isAutomatable, SaveType::none, &restingState)
{
    // The switch owns its value; the base was built from the resting state only.
    value = &switchState;
}

SwitchParam::~SwitchParam()
{
    switchBack.stopTimer();
}

float SwitchParam::getNormalisedValue()
{
    return *value ? 1.0f : 0.0f;
}

bool SwitchParam::setNormalisedValue (float x)
{
    const bool newValue = x > 0.5f;
    const bool wasOn = *value;
    *value = newValue;

    if (! wasOn && newValue)
        return true;

    // A release never reaches the group; the view shows it.
    if (wasOn && ! newValue)
        changedForUi = true;

    return false;
}

juce::var SwitchParam::getValueAsVar()
{
    return *value;
}

void SwitchParam::setValueFromVar (const juce::var&, juce::UndoManager* undoManager, bool joinTransaction, int source)
{
    if (*value)
    {
        *value = false;
        switchBack.stopTimer();
    }

    setNormalisedValueFromUi (1.0f, undoManager, joinTransaction, source);

    switchBack.target = value;
    switchBack.stopTimer();
    switchBack.startTimer (150);
}

} // namespace PluginParameters
