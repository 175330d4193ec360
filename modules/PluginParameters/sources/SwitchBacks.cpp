#include "SwitchBacks.h"

#include "ParamGroup.h"

#include <algorithm>

namespace PluginParameters
{

SwitchBacks::~SwitchBacks()
{
    for (const auto& switchParam : switches)
        switchParam->switchBack.setOwner (nullptr);

    stopTimer();
    cancelPendingUpdate();
}

void SwitchBacks::watch (ParamGroup& root)
{
    collect (root);

    // A switch triggered before it was watched falls back too.
    if (anyArmed())
        triggered();
}

void SwitchBacks::collect (ParamGroup& group)
{
    for (const auto& param : group.params)
    {
        if (auto switchParam = std::dynamic_pointer_cast<SwitchParam> (param))
        {
            switchParam->switchBack.setOwner (this);
            switches.push_back (std::move (switchParam));
        }
    }

    for (auto* child : group.childGroups)
        collect (*child);
}

bool SwitchBacks::anyArmed() const noexcept
{
    return std::any_of (switches.begin(), switches.end(),
                        [] (const auto& switchParam) { return switchParam->switchBack.isArmed(); });
}

void SwitchBacks::triggered()
{
    if (! running.load())
        requestStart();
}

void SwitchBacks::keepRunning()
{
    permanent.store (true);

    // Raised here, before any MIDI binding can trigger, so that the audio thread never asks.
    if (! running.exchange (true))
        requestStart();
}

void SwitchBacks::requestStart()
{
    running.store (true);

    if (juce::MessageManager::existsAndIsCurrentThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

void SwitchBacks::handleAsyncUpdate()
{
    if (! isTimerRunning())
        startTimer (intervalMs);
}

void SwitchBacks::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounter();

    for (const auto& switchParam : switches)
        switchParam->switchBack.fallBackIfDue (now);

    if (permanent.load())
        return;

    // Cleared before the last look: a trigger after that look sees it cleared and starts again.
    running.store (false);

    if (anyArmed() || permanent.load())
    {
        running.store (true);
        return;
    }

    stopTimer();
}

} // namespace PluginParameters
