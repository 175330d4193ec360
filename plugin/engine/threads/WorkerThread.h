#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <thread>

namespace tessaroon
{

/**
    A thread of the engine's own (the job mailbox's courier, a recorder's writer) that runs one
    loop until it is asked to end, and sleeps between its rounds until woken or a time has passed.

    Stopping joins the thread: stop returns as soon as the loop has returned, where juce::Thread
    looks every few milliseconds whether its thread has ended. An instance that is deleted thus
    waits for its threads' work, never for a fixed time.

    Threads: start and stop on the owner's thread (the message thread, or the one that creates and
    deletes the processor); notify from any thread (it takes the event's lock: the audio thread
    only where it may wait anyway); shouldExit and wait on the thread itself.
*/
class WorkerThread
{
public:
    /** `loop` runs on the thread once it is started, and returns when shouldExit() says so. */
    WorkerThread (const juce::String& name, std::function<void()> loop);
    /** Stops the thread if it runs. */
    ~WorkerThread();

    /** Starts the thread, a plain (not real-time) one whatever thread starts it, named (its
        first 15 characters) when this returns. [owner] */
    void start();
    /** Asks the loop to end, wakes it and returns once the thread has ended; nothing when it
        does not run. [owner] */
    void stop();

    /** Whether the thread was started and not stopped since. [owner] */
    bool isRunning() const noexcept { return thread.joinable(); }
    /** Wakes a wait now, or makes the next one return at once. [any] */
    void notify() { wakeUp.signal(); }

    /** Whether stop was called. [the thread] */
    bool shouldExit() const noexcept { return exitRequested.load (std::memory_order_acquire); }

    /** Sleeps until notify, stop or timeoutMs passed. [the thread] */
    void wait (int timeoutMs) { wakeUp.wait (timeoutMs); }

private:
    void threadMain();

    const juce::String name;
    const std::function<void()> loop;
    juce::WaitableEvent wakeUp;
    /** Written by stop, read by the thread. */
    std::atomic<bool> exitRequested { false };
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WorkerThread)
};

} // namespace tessaroon
