#pragma once

#include "SwitchParam.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <vector>

namespace PluginParameters
{

class ParamGroup;

/**
    Lets the triggered switches of a parameter tree fall back. A trigger marks its switch
    (SwitchParam::SwitchBackToFalse::arm) and tells this object, whose message-thread timer lets
    every switch whose time has come fall back. The timer runs only while a switch waits, so that an
    idle processor neither wakes the message thread nor needs the timer thread.

    The audio thread may trigger a switch (through a MIDI binding) but may not start a timer: once a
    switch has a MIDI binding, or is being learnt, the timer keeps running until the end, and a
    trigger on the audio thread only marks its switch.

    Threads: watch, the timer and the start on the message thread; triggered and keepRunning on any
    thread (keepRunning not on the audio thread).
*/
class SwitchBacks : private juce::Timer, private juce::AsyncUpdater
{
public:
    /** How often the switches are looked at: a switch falls back within this of its time. */
    static constexpr int intervalMs = 10;

    SwitchBacks() = default;
    ~SwitchBacks() override;

    /** Looks after every switch of the tree below root (root included) from now on. [message] */
    void watch (ParamGroup& root);

    /** A switch was marked: the timer runs, or will. On the audio thread it is always running
        already (see keepRunning), and nothing else is done. [any] */
    void triggered();

    /** From now on the timer never stops: a MIDI binding may trigger a switch on the audio
        thread. [any but the audio thread] */
    void keepRunning();

    /** Whether the timer runs (or is about to): false while no switch waits and none has a MIDI
        binding. [any] */
    bool isRunning() const noexcept { return running.load(); }

private:
    void collect (ParamGroup& group);
    bool anyArmed() const noexcept;
    /** Starts the timer now on the message thread, or soon from any other. */
    void requestStart();
    void timerCallback() override;
    void handleAsyncUpdate() override;

    /** Shared with their groups, so that none goes while the timer may still look at it. */
    std::vector<std::shared_ptr<SwitchParam>> switches;
    /** The timer runs or a start is on its way. Cleared only by the timer before it stops. */
    std::atomic<bool> running { false };
    std::atomic<bool> permanent { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchBacks)
};

} // namespace PluginParameters
