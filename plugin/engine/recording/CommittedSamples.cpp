#include "engine/recording/CommittedSamples.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

#if defined(__linux__) && ! defined(__SANITIZE_ADDRESS__)
 #include <sys/mman.h>
 // The sanitizer build keeps heap storage, whose bounds it checks.
 #define TESSAROON_MAP_COMMITTED 1
#else
 #define TESSAROON_MAP_COMMITTED 0
#endif

namespace tessaroon
{

#if TESSAROON_MAP_COMMITTED
namespace
{
    /** The system's large page: one fault maps it whole, where small pages take 512 faults. */
    constexpr size_t largePageBytes = size_t { 2 } << 20;

    size_t roundUp (size_t bytes, size_t unit) { return (bytes + unit - 1) / unit * unit; }

    /** Storage of half a large page or more takes whole large pages: the unused rest of the last
        one costs less than the faults it saves. */
    bool takesLargePages (size_t bytes) { return bytes >= largePageBytes / 2; }

    size_t bytesToMap (size_t bytes) { return takesLargePages (bytes) ? roundUp (bytes, largePageBytes) : bytes; }

    /** Whole large pages from a large-page boundary, backed with large pages where the system has
        them free (small ones otherwise), every page mapped before this returns. */
    void* mapLargePages (size_t bytes)
    {
        // Mapped one large page longer, then trimmed to start at a boundary.
        const auto spare = bytes + largePageBytes;
        void* mapped = mmap (nullptr, spare, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

        if (mapped == MAP_FAILED)
            return nullptr;

        const auto start = reinterpret_cast<uintptr_t> (mapped);
        const auto aligned = roundUp (start, largePageBytes);

        if (aligned > start)
            munmap (mapped, aligned - start);

        if (const auto end = start + spare; end > aligned + bytes)
            munmap (reinterpret_cast<void*> (aligned + bytes), end - (aligned + bytes));

        auto* region = reinterpret_cast<void*> (aligned);
        madvise (region, bytes, MADV_HUGEPAGE);
        // One request maps every page; where the system cannot, the caller's first write does.
        madvise (region, bytes, MADV_POPULATE_WRITE);
        return region;
    }

    /** Small pages, every one mapped in this one request: far cheaper than a fault per page. */
    void* mapSmallPages (size_t bytes)
    {
        void* mapped = mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        return mapped == MAP_FAILED ? nullptr : mapped;
    }
}
#endif

CommittedSamples::CommittedSamples (size_t size)
{
    if (size == 0)
        return;

#if TESSAROON_MAP_COMMITTED
    const auto bytes = bytesToMap (size * sizeof (float));
    void* mapped = takesLargePages (bytes) ? mapLargePages (bytes) : mapSmallPages (bytes);

    if (mapped == nullptr)
        throw std::bad_alloc();

    samples = static_cast<float*> (mapped);
    mappedBytes = bytes;
#else
    samples = new float[size];
#endif
    // Written once here although zero already: on a virtual machine the first write to a page
    // from this process can still cost a step of the host's, which the audio thread must not pay.
    std::fill (samples, samples + size, 0.0f);
    numSamples = size;
}

CommittedSamples::~CommittedSamples()
{
    release();
}

CommittedSamples::CommittedSamples (CommittedSamples&& other) noexcept
    : samples (std::exchange (other.samples, nullptr)),
      numSamples (std::exchange (other.numSamples, 0)),
      mappedBytes (std::exchange (other.mappedBytes, 0))
{
}

CommittedSamples& CommittedSamples::operator= (CommittedSamples&& other) noexcept
{
    if (this != &other)
    {
        release();
        samples = std::exchange (other.samples, nullptr);
        numSamples = std::exchange (other.numSamples, 0);
        mappedBytes = std::exchange (other.mappedBytes, 0);
    }

    return *this;
}

void CommittedSamples::release() noexcept
{
    if (samples == nullptr)
        return;

#if TESSAROON_MAP_COMMITTED
    munmap (samples, mappedBytes);
#else
    delete[] samples;
#endif
    samples = nullptr;
    numSamples = 0;
    mappedBytes = 0;
}

} // namespace tessaroon
