#include "engine/processor/JobMailbox.h"

namespace tessaroon
{

namespace
{
    static_assert ((JobMailbox::capacity & (JobMailbox::capacity - 1)) == 0, "positions wrap with a mask");

    /** How often the courier looks for requests: posters cannot wake it without a lock or a call
        into the system, so it looks on its own. */
    constexpr int pollIntervalMs = 2;

    constexpr size_t mask = JobMailbox::capacity - 1;

    /** The signed distance from b to a of two ring positions. */
    constexpr std::ptrdiff_t distance (size_t a, size_t b) noexcept
    {
        return static_cast<std::ptrdiff_t> (a - b);
    }
}

JobMailbox::JobMailbox (Courier& c) : courier (c)
{
    for (size_t i = 0; i < capacity; ++i)
        cells[i].sequence.store (i, std::memory_order_relaxed);
}

JobMailbox::~JobMailbox()
{
    stop();
}

void JobMailbox::start()
{
    courierThread.start();
}

void JobMailbox::stop()
{
    courierThread.stop();
}

bool JobMailbox::post (const JobRequest& request) noexcept
{
    // A bounded multi-producer queue: each cell's sequence says whether the lap a poster is on
    // may write it, so posters only race for the position counter.
    // Counted before the request is visible, so that isIdle never misses one being posted.
    undelivered.fetch_add (1, std::memory_order_relaxed);
    auto position = postPosition.load (std::memory_order_relaxed);

    for (;;)
    {
        auto& cell = cells[position & mask];
        const auto lag = distance (cell.sequence.load (std::memory_order_acquire), position);

        if (lag == 0)
        {
            if (postPosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
            {
                cell.request = request;
                cell.sequence.store (position + 1, std::memory_order_release);
                return true;
            }
        }
        else if (lag < 0)
        {
            undelivered.fetch_sub (1, std::memory_order_relaxed);
            overruns.fetch_add (1, std::memory_order_relaxed);
            return false;
        }
        else
        {
            position = postPosition.load (std::memory_order_relaxed);
        }
    }
}

bool JobMailbox::take (JobRequest& request) noexcept
{
    auto& cell = cells[takePosition & mask];

    // Empty, or the next poster has claimed the cell and not finished writing it yet.
    if (distance (cell.sequence.load (std::memory_order_acquire), takePosition + 1) < 0)
        return false;

    request = cell.request;
    cell.sequence.store (takePosition + capacity, std::memory_order_release);
    ++takePosition;
    return true;
}

void JobMailbox::deliverNow()
{
    const std::lock_guard<std::mutex> consumer (consumerLock);
    JobRequest request;

    while (take (request))
    {
        courier.deliver (request);
        undelivered.fetch_sub (1, std::memory_order_release);
    }

    const int refused = overruns.load (std::memory_order_relaxed);
    courier.afterDeliveries (refused - overrunsTold);
    overrunsTold = refused;
}

void JobMailbox::run()
{
    while (! courierThread.shouldExit())
    {
        deliverNow();
        courierThread.wait (pollIntervalMs);
    }
}

} // namespace tessaroon
