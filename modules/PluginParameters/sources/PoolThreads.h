#pragma once

#include <juce_core/juce_core.h>

namespace PluginParameters
{

/**
    Ends every thread of a pool once the jobs queued before have run, and waits up to timeoutMs
    for the threads to finish. Call it just before the pool is destroyed: juce::ThreadPool's destructor gives each thread only
    half a second before killing it, and on a loaded machine a low-priority thread can wait that
    long for the processor; a killed thread aborts the process, or crashes it once the plug-in's
    code is unloaded. Returns false when a thread is still running at the deadline. [message]
*/
bool endPoolThreads (juce::ThreadPool& pool, int timeoutMs);

/**
    Waits until a thread that was asked to end has ended, or until deadline (a
    juce::Time::getMillisecondCounter() value), looking again at once rather than every 2 ms as
    juce::Thread's own wait does. Returns false when it still runs at the deadline. [any but the thread]
*/
bool waitForThreadEnd (const juce::Thread& thread, juce::uint32 deadline);

} // namespace PluginParameters
