#pragma once

#include "SwitchParam.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace PluginParameters
{

class ParamGroup;

/**
    Lets the triggered switches of a parameter tree fall back. A trigger only marks its switch
    (SwitchParam::SwitchBackToFalse::arm), which the audio thread may do; this message-thread
    timer, running from the tree's registration to the end of the processor that owns it, lets
    every switch whose time has come fall back.

    Threads: everything on the message thread.
*/
class SwitchBacks : private juce::Timer
{
public:
    /** How often the switches are looked at: a switch falls back within this of its time. */
    static constexpr int intervalMs = 10;

    SwitchBacks() = default;
    ~SwitchBacks() override;

    /** Looks after every switch of the tree below root (root included) from now on. [message] */
    void watch (ParamGroup& root);

private:
    void collect (ParamGroup& group);
    void timerCallback() override;

    /** Shared with their groups, so that none goes while the timer may still look at it. */
    std::vector<std::shared_ptr<SwitchParam>> switches;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchBacks)
};

} // namespace PluginParameters
