/*
 * Replaces the C library's pthread_mutex_lock with a wrapper that notes the lock, when the calling
 * thread is marked as the audio thread, before forwarding to the real function. Per-thread state
 * decides what a note does. While mutexesLockedBy runs, the mutex is only added to a recording
 * set. Otherwise mutexes in the thread's allowed set are ignored, and every other lock is counted,
 * with the stacks of the first three printed to stderr. A test records what a known call locks,
 * passes that to allowAudioThreadLocks, then checks audioThreadLocks.
 */
#include "AudioThreadLocks.h"

#include <engine/processor/AudioThreadScope.h>

#include <algorithm>
#include <array>
#include <atomic>

#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

namespace tessaroon::test
{

namespace
{
    // Only the first three counted locks of a thread print their stack; later ones only raise the
    // count.
    constexpr std::int64_t lockStacksShown = 3;
    constexpr size_t maxMutexes = 1024;

    /** A fixed set of addresses, so that noting one allocates nothing. */
    struct MutexSet
    {
        // Only the first size entries are meaningful; the rest stay null.
        std::array<const void*, maxMutexes> addresses {};
        size_t size = 0;

        bool contains (const void* mutex) const noexcept
        {
            // Linear search over the filled part, at most 1024 comparisons for each lock noted.
            return std::find (addresses.begin(), addresses.begin() + static_cast<std::ptrdiff_t> (size), mutex)
                   != addresses.begin() + static_cast<std::ptrdiff_t> (size);
        }

        void add (const void* mutex) noexcept
        {
            // A duplicate is kept once; once the set is full, further mutexes are dropped without
            // notice.
            if (size < maxMutexes && ! contains (mutex))
                addresses[size++] = mutex;
        }
    };

    // Each thread has its own allowed set, recording target and count, so locks taken by other
    // test threads do not mix in.
    thread_local MutexSet allowed;
    thread_local MutexSet* recording = nullptr;
    thread_local std::int64_t locksCounted = 0;
    // Set while a stack is printed, so that any lock taken during printing is not noted again.
    thread_local bool reportingLock = false;

    using LockFunction = int (*) (pthread_mutex_t*);

    /** The C library's own function, looked up at its first use (which may come before any static
        initialiser of this file has run). */
    LockFunction libcLock() noexcept
    {
        // Threads that race here each run dlsym and store the same result, so the race only
        // repeats the lookup.
        static std::atomic<LockFunction> found { nullptr };
        auto function = found.load (std::memory_order_acquire);

        if (function == nullptr)
        {
            // RTLD_NEXT finds the next definition after this library's own, the C library's,
            // rather than the wrapper below.
            function = reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
            found.store (function, std::memory_order_release);
        }

        return function;
    }

    void printLockStack() noexcept
    {
        void* frames[48];
        const int depth = backtrace (frames, 48);
        static const char heading[] = "lock on the audio thread:\n";
        [[maybe_unused]] const auto written = write (STDERR_FILENO, heading, sizeof (heading) - 1);
        backtrace_symbols_fd (frames, depth, STDERR_FILENO);
    }

    void noteLock (const void* mutex) noexcept
    {
        // Locks outside an AudioThreadScope, and those taken while printing, pass unnoticed.
        if (reportingLock || ! AudioThreadScope::isActive())
            return;

        if (recording != nullptr)
        {
            
            // While recording, a lock is only collected, never counted or printed.
            recording->add (mutex);
            return;
        }

        if (allowed.contains (mutex))
            return;

        // Every lock that is not allowed raises the count; only the first lockStacksShown print a
        // stack.
        if (++locksCounted <= lockStacksShown)
        {
            reportingLock = true;
            printLockStack();
            reportingLock = false;
        }
    }
}

std::vector<const void*> mutexesLockedBy (const std::function<void()>& action)
{
    MutexSet seen;
    // Points this thread's recording at a local set; the scope below marks the thread so noteLock
    // sees the action's locks.
    recording = &seen;

    {
        const AudioThreadScope marked;
        action();
    }

    recording = nullptr;
    return std::vector<const void*> (seen.addresses.begin(), seen.addresses.begin() + static_cast<std::ptrdiff_t> (seen.size));
}

void allowAudioThreadLocks (const std::vector<const void*>& mutexes)
{
    for (const auto* mutex : mutexes)
        allowed.add (mutex);
}

std::int64_t audioThreadLocks() noexcept
{
    return locksCounted;
}

} // namespace tessaroon::test

// ThreadSanitizer brings its own, which must see every lock.
#if ! defined (__SANITIZE_THREAD__)
extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    // The lock is noted before it is taken, so a lock that then blocks is still counted.
    tessaroon::test::noteLock (mutex);
    return tessaroon::test::libcLock() (mutex);
}
#endif
