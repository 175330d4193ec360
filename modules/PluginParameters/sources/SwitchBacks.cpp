#include "SwitchBacks.h"

#include "ParamGroup.h"

namespace PluginParameters
{

SwitchBacks::~SwitchBacks()
{
    stopTimer();
}

void SwitchBacks::watch (ParamGroup& root)
{
    collect (root);

    if (! switches.empty())
        startTimer (intervalMs);
}

void SwitchBacks::collect (ParamGroup& group)
{
    for (const auto& param : group.params)
        if (auto switchParam = std::dynamic_pointer_cast<SwitchParam> (param))
            switches.push_back (std::move (switchParam));

    for (auto* child : group.childGroups)
        collect (*child);
}

void SwitchBacks::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounter();

    for (const auto& switchParam : switches)
        switchParam->switchBack.fallBackIfDue (now);
}

} // namespace PluginParameters
