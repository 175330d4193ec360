#pragma once

#include <cstddef>

namespace tessaroon
{

/**
    Zeroed float storage whose pages are in memory from the moment it is allocated, for buffers
    the audio thread writes into: a page it touched first would make it wait for the system.

    Where the system allows, the pages are mapped in one request when the storage is allocated,
    then written once, which costs a fraction of faulting each page in by writing it; storage of a
    megabyte or more takes the system's large pages where it has them free.
*/
class CommittedSamples
{
public:
    CommittedSamples() = default;
    /** numSamples zeroed floats, every page in memory. Throws std::bad_alloc as new does. */
    explicit CommittedSamples (size_t numSamples);
    ~CommittedSamples();

    CommittedSamples (CommittedSamples&& other) noexcept;
    CommittedSamples& operator= (CommittedSamples&& other) noexcept;
    CommittedSamples (const CommittedSamples&) = delete;
    CommittedSamples& operator= (const CommittedSamples&) = delete;

    float* get() const noexcept { return samples; }
    size_t size() const noexcept { return numSamples; }

private:
    void release() noexcept;

    float* samples = nullptr;
    size_t numSamples = 0;
    /** What was mapped, from samples on: whole large pages for large storage. */
    size_t mappedBytes = 0;
};

} // namespace tessaroon
