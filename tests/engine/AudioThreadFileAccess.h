#pragma once

#include <cstdint>

/** The engine tests stand between the program and the C library's calls that look at files (stat,
    opendir, open, access): each call a thread makes while it is marked as the audio thread
    (AudioThreadScope) is counted for that thread. */
namespace tessaroon::test
{

/** File calls the calling thread made so far while it was marked as the audio thread. */
std::int64_t audioThreadFileCalls() noexcept;

} // namespace tessaroon::test
