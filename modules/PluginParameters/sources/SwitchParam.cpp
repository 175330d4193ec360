#include "SwitchParam.h"

#include "SwitchBacks.h"

namespace PluginParameters
{

void SwitchParam::SwitchBackToFalse::arm (juce::uint32 dueMs)
{
    // 0 stands for none; a due time that wraps onto it falls back a millisecond later.
    due.store (dueMs != 0 ? dueMs : 1);

    if (auto* switchBacks = owner.load())
        switchBacks->triggered();
}

bool SwitchParam::SwitchBackToFalse::fallBackIfDue (juce::uint32 nowMs)
{
    auto dueMs = due.load();

    // The counter wraps after 49 days: the difference tells which comes first.
    if (dueMs == 0 || static_cast<juce::int32> (nowMs - dueMs) < 0)
        return false;

    // A trigger in between moved the fall-back on: it waits for its own time.
    if (! due.compare_exchange_strong (dueMs, 0))
        return false;

    *target = false;

    if (param != nullptr)
        param->notifyValueChangedSilently (false, ChangeSource::program);

    return true;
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
        switchBack.disarm();
    }

    setNormalisedValueFromUi (1.0f, undoManager, joinTransaction, source);
    switchBack.arm (juce::Time::getMillisecondCounter() + switchBackMs);
}

} // namespace PluginParameters
