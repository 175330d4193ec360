#pragma once

#include <cstdint>
#include <functional>
#include <vector>

/** The engine tests stand between the program and the C library's blocking lock
    (pthread_mutex_lock, which JUCE's CriticalSection and std::mutex use): each lock a thread takes
    while it is marked as the audio thread (AudioThreadScope) is noted for that thread. A try-lock
    never waits and is not noted. */
namespace tessaroon::test
{

/** The mutexes that action, run on the calling thread marked as the audio thread, locks, each
    once: what a known call locks, e.g. JUCE's listener locks of a host notification. */
std::vector<const void*> mutexesLockedBy (const std::function<void()>& action);

/** The mutexes the calling thread may lock from now on without them counting in
    audioThreadLocks (at most 1024). */
void allowAudioThreadLocks (const std::vector<const void*>& mutexes);

/** Locks of other mutexes that the calling thread took so far while it was marked as the audio
    thread; the stacks of the first few are printed. */
std::int64_t audioThreadLocks() noexcept;

} // namespace tessaroon::test
