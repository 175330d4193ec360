#pragma once

#include <ctime>

namespace tessaroon::test
{

/** CPU time the calling thread has used so far, in seconds: unlike wall time, it leaves out the
    time the thread was preempted, so a busy machine does not count as work. */
inline double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) * 1.0e-9;
}

} // namespace tessaroon::test
