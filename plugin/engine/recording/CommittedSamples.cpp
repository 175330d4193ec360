#include "engine/recording/CommittedSamples.h"

#include <algorithm>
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

CommittedSamples::CommittedSamples (size_t size)
{
    if (size == 0)
        return;

#if TESSAROON_MAP_COMMITTED
    // MAP_POPULATE maps every page in one request, far cheaper than a fault per page.
    void* mapped = mmap (nullptr, size * sizeof (float), PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);

    if (mapped == MAP_FAILED)
        throw std::bad_alloc();

    samples = static_cast<float*> (mapped);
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
    : samples (std::exchange (other.samples, nullptr)), numSamples (std::exchange (other.numSamples, 0))
{
}

CommittedSamples& CommittedSamples::operator= (CommittedSamples&& other) noexcept
{
    if (this != &other)
    {
        release();
        samples = std::exchange (other.samples, nullptr);
        numSamples = std::exchange (other.numSamples, 0);
    }

    return *this;
}

void CommittedSamples::release() noexcept
{
    if (samples == nullptr)
        return;

#if TESSAROON_MAP_COMMITTED
    munmap (samples, numSamples * sizeof (float));
#else
    delete[] samples;
#endif
    samples = nullptr;
    numSamples = 0;
}

} // namespace tessaroon
