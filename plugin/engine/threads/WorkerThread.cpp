#include "engine/threads/WorkerThread.h"

#include <pthread.h>
#include <sched.h>

namespace tessaroon
{

WorkerThread::WorkerThread (const juce::String& threadName, std::function<void()> threadLoop)
    : name (threadName), loop (std::move (threadLoop))
{
}

WorkerThread::~WorkerThread()
{
    stop();
}

void WorkerThread::start()
{
    jassert (! thread.joinable());
    exitRequested.store (false, std::memory_order_release);
    thread = std::thread ([this] { threadMain(); });
    // Named here rather than by the thread itself, so that the name shows (in a debugger, in
    // /proc) from the moment start returns. Linux keeps 15 characters of a thread's name and
    // refuses a longer one whole.
    pthread_setname_np (thread.native_handle(), name.substring (0, 15).toRawUTF8());
}

void WorkerThread::stop()
{
    if (! thread.joinable())
        return;

    exitRequested.store (true, std::memory_order_release);
    wakeUp.signal();
    thread.join();
}

void WorkerThread::threadMain()
{
    // A thread inherits its creator's scheduling: a host may create plug-ins on a real-time thread.
    const sched_param normal {};
    pthread_setschedparam (pthread_self(), SCHED_OTHER, &normal);
    loop();
}

} // namespace tessaroon
