#pragma once

#include <cstdint>

/** The engine tests replace the global operator new: every allocation made by a thread while it is
    marked as the audio thread (AudioThreadScope) is counted for that thread, and the stack of the
    first few is printed, so that a test can show where the audio thread allocates. */
namespace tessaroon::test
{

/** Allocations the calling thread made so far while it was marked as the audio thread. */
std::int64_t audioThreadAllocations() noexcept;

} // namespace tessaroon::test
