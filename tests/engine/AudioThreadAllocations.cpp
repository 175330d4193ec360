/*
 * Counts, per thread, each heap allocation made while AudioThreadScope marks the thread as the
 * audio thread, and prints the call stack of the first few to standard error. Every global
 * operator new form goes through allocate. Under glibc without an address or thread sanitizer, the
 * C allocation functions are replaced as well and forward to glibc's internal entry points.
 * Counting then happens in malloc, and allocate skips it so nothing is counted twice.
 * audioThreadAllocations reads back the thread-local count.
 */
#include "AudioThreadAllocations.h"

#include <engine/processor/AudioThreadScope.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

#include <execinfo.h>
#include <unistd.h>

// With glibc and no sanitizer (which brings its own), malloc and its kin are replaced too: JUCE's
// buffers allocate through them. operator new goes through malloc and is counted there.
#if defined (__GLIBC__) && ! defined (__SANITIZE_ADDRESS__) && ! defined (__SANITIZE_THREAD__)
 #define TESSAROON_COUNT_MALLOC 1
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);
}
#else
 #define TESSAROON_COUNT_MALLOC 0
#endif

namespace tessaroon::test
{

namespace
{
    constexpr bool countsMalloc = TESSAROON_COUNT_MALLOC != 0;

    /** Stacks printed per thread: the first allocations show where, the rest only count. */
    constexpr std::int64_t allocationStacksShown = 3;

    // Thread-local, so allocations on other test threads never add to the audio thread's count.
    thread_local std::int64_t allocationsCounted = 0;
    // Set while a stack is printed, so an allocation made by the printing itself neither counts
    // nor starts another print.
    thread_local bool reportingAllocation = false;

    void printAllocationStack() noexcept
    {
        // backtrace_symbols_fd writes without allocating.
        void* frames[48];
        const int depth = backtrace (frames, 48);
        static const char heading[] = "allocation on the audio thread:\n";
        [[maybe_unused]] const auto written = write (STDERR_FILENO, heading, sizeof (heading) - 1);
        backtrace_symbols_fd (frames, depth, STDERR_FILENO);
    }

    /** Loads what backtrace needs before any test runs, so that printing a stack allocates nothing. */
    const bool backtraceReady = []
    {
        void* frame = nullptr;
        return backtrace (&frame, 1) >= 0;
    }();

    void noteAllocation() noexcept
    {
        if (reportingAllocation || ! AudioThreadScope::isActive())
            return;

        // The counter grows on every counted allocation; only allocations 1 to 3 print a stack,
        // and later ones just raise the total.
        if (++allocationsCounted <= allocationStacksShown)
        {
            reportingAllocation = true;
            printAllocationStack();
            reportingAllocation = false;
        }
    }

    void* allocate (std::size_t size, std::size_t alignment, bool throwing)
    {
        if (! countsMalloc)
            noteAllocation();

        void* block = nullptr;

        // Operator new without alignment passes 0, which takes the malloc path. A zero size is
        // raised to 1, so a distinct non-null block comes back.
        if (alignment <= alignof (std::max_align_t))
            block = std::malloc (size == 0 ? 1 : size);
        else if (posix_memalign (&block, alignment, size == 0 ? 1 : size) != 0)
            block = nullptr;

        // Only the throwing forms turn a failure into bad_alloc; the nothrow forms return null.
        if (block == nullptr && throwing)
            throw std::bad_alloc();

        return block;
    }
}

std::int64_t audioThreadAllocations() noexcept
{
    return allocationsCounted;
}

} // namespace tessaroon::test

using tessaroon::test::allocate;

#if TESSAROON_COUNT_MALLOC
extern "C"
{
    void* malloc (std::size_t size)
    {
        tessaroon::test::noteAllocation();
        // Calls glibc's internal entry point directly, so the call does not loop back into this
        // replacement.
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        tessaroon::test::noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* block, std::size_t size)
    {
        tessaroon::test::noteAllocation();
        // Counted on every call, including a shrink or a resize to zero.
        return __libc_realloc (block, size);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        tessaroon::test::noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        // Goes through memalign, so it is counted exactly once.
        return memalign (alignment, size);
    }

    int posix_memalign (void** block, std::size_t alignment, std::size_t size)
    {
        *block = memalign (alignment, size);
        // Success, or a zero size that returned null, reports 0; anything else reports ENOMEM.
        return *block != nullptr || size == 0 ? 0 : ENOMEM;
    }

    void free (void* block)
    {
        // Freeing is never counted.
        __libc_free (block);
    }
}
#endif

void* operator new (std::size_t size) { return allocate (size, 0, true); }
void* operator new[] (std::size_t size) { return allocate (size, 0, true); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size, 0, false); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size, 0, false); }
void* operator new (std::size_t size, std::align_val_t a) { return allocate (size, static_cast<std::size_t> (a), true); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocate (size, static_cast<std::size_t> (a), true); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocate (size, static_cast<std::size_t> (a), false); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocate (size, static_cast<std::size_t> (a), false); }

// Every delete form releases with std::free, which matches the malloc and posix_memalign blocks
// that allocate hands out.
void operator delete (void* block) noexcept { std::free (block); }
void operator delete[] (void* block) noexcept { std::free (block); }
void operator delete (void* block, std::size_t) noexcept { std::free (block); }
void operator delete[] (void* block, std::size_t) noexcept { std::free (block); }
void operator delete (void* block, const std::nothrow_t&) noexcept { std::free (block); }
void operator delete[] (void* block, const std::nothrow_t&) noexcept { std::free (block); }
void operator delete (void* block, std::align_val_t) noexcept { std::free (block); }
void operator delete[] (void* block, std::align_val_t) noexcept { std::free (block); }
void operator delete (void* block, std::size_t, std::align_val_t) noexcept { std::free (block); }
void operator delete[] (void* block, std::size_t, std::align_val_t) noexcept { std::free (block); }
void operator delete (void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free (block); }
void operator delete[] (void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free (block); }
