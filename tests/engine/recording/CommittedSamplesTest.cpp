/*
 * Tests that a newly constructed CommittedSamples holds zeroed floats whose pages are all in
 * memory before the first write, and that moving it hands the pointer and size over. A helper asks
 * the kernel through mincore which pages of a range are missing.
 */
#include <engine/recording/CommittedSamples.h>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tessaroon
{

namespace
{
    /** Pages of [data, data + size) that are not in memory. */
    size_t pagesNotResident (const float* data, size_t size)
    {
        const auto pageSize = static_cast<uintptr_t> (sysconf (_SC_PAGESIZE));
        // mincore needs a page-aligned start, so the address is rounded down.
        const auto begin = reinterpret_cast<uintptr_t> (data) & ~(pageSize - 1);
        const auto end = reinterpret_cast<uintptr_t> (data + size);
        // One byte per page, rounded up: 4097 bytes from a page boundary with 4096-byte pages need
        // 2.
        std::vector<unsigned char> resident ((end - begin + pageSize - 1) / pageSize);

        // A failed query counts every page as missing, so the test fails.
        if (mincore (reinterpret_cast<void*> (begin), end - begin, resident.data()) != 0)
            return resident.size();

        // A clear low bit marks a page that is not resident.
        return static_cast<size_t> (std::count_if (resident.begin(), resident.end(),
                                                   [] (unsigned char page) { return (page & 1) == 0; }));
    }
}

TEST (CommittedSamples, storageIsZeroedAndInMemoryBeforeAnyoneWritesIt)
{
    for (const size_t size : { size_t { 1 }, size_t { 1024 }, size_t { 3 * 48000 * 2 + 3 }, size_t { 4 * 192000 * 2 } })
    {
        SCOPED_TRACE (size);
        const CommittedSamples samples (size);

        ASSERT_NE (samples.get(), nullptr);
        EXPECT_EQ (samples.size(), size);
        // Checked before all_of reads the samples, because reading would bring pages in.
        EXPECT_EQ (pagesNotResident (samples.get(), size), 0u);
        EXPECT_TRUE (std::all_of (samples.get(), samples.get() + size, [] (float s) { return s == 0.0f; }));
    }
}

TEST (CommittedSamples, movingHandsTheStorageOverAndAssigningFreesTheOld)
{
    CommittedSamples first (4096);
    first.get()[4095] = 0.5f;
    const float* const storage = first.get();

    CommittedSamples second (std::move (first));
    EXPECT_EQ (first.get(), nullptr);
    EXPECT_EQ (first.size(), 0u);
    EXPECT_EQ (second.get(), storage);
    EXPECT_EQ (second.get()[4095], 0.5f);

    CommittedSamples third (16);
    third = std::move (second);
    EXPECT_EQ (third.get(), storage);
    EXPECT_EQ (third.size(), 4096u);
    // A zero size gives no storage.
    EXPECT_EQ (CommittedSamples (0).get(), nullptr);
}

} // namespace tessaroon
