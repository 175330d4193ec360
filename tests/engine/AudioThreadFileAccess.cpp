/*
 * Counts, per thread, file system calls made while AudioThreadScope marks the thread as the audio
 * thread. The calls are stat, lstat, their 64-bit forms, open, open64, opendir and access. Each
 * replacement notes the call and then forwards to the C library's function, looked up through
 * dlsym at program start, so the call still takes place. audioThreadFileCalls reads the calling
 * thread's count.
 */
#include "AudioThreadFileAccess.h"

#include <engine/processor/AudioThreadScope.h>

#include <cstdarg>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaroon::test
{

namespace
{
    thread_local std::int64_t fileCallsCounted = 0;

    void noteCall() noexcept
    {
        if (AudioThreadScope::isActive())
            ++fileCallsCounted;
    }

    /** The C library's own function of that name, looked up once. */
    template <typename Function>
    Function next (const char* name) noexcept
    {
        // RTLD_NEXT skips this object and finds the next definition in load order, so the lookup
        // never returns these replacements.
        return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
    }

    using StatFn = int (*) (const char*, struct stat*);
    using Stat64Fn = int (*) (const char*, struct stat64*);
    using OpenFn = int (*) (const char*, int, ...);
    using OpendirFn = DIR* (*) (const char*);
    using AccessFn = int (*) (const char*, int);

    const auto libcStat = next<StatFn> ("stat");
    const auto libcStat64 = next<Stat64Fn> ("stat64");
    const auto libcLstat = next<StatFn> ("lstat");
    const auto libcLstat64 = next<Stat64Fn> ("lstat64");
    const auto libcOpen = next<OpenFn> ("open");
    const auto libcOpen64 = next<OpenFn> ("open64");
    const auto libcOpendir = next<OpendirFn> ("opendir");
    const auto libcAccess = next<AccessFn> ("access");

    mode_t modeOf (int flags, va_list& args) noexcept
    {
        // The mode argument is read only when a file may be created. O_TMPFILE includes directory
        // bits, so the whole mask must match rather than any one bit. Otherwise 0 is passed on.
        return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t> (va_arg (args, int)) : 0;
    }
}

std::int64_t audioThreadFileCalls() noexcept
{
    return fileCallsCounted;
}

} // namespace tessaroon::test

using namespace tessaroon::test;

extern "C"
{
    int stat (const char* path, struct stat* info) { noteCall(); return libcStat (path, info); }
    int stat64 (const char* path, struct stat64* info) { noteCall(); return libcStat64 (path, info); }
    int lstat (const char* path, struct stat* info) { noteCall(); return libcLstat (path, info); }
    int lstat64 (const char* path, struct stat64* info) { noteCall(); return libcLstat64 (path, info); }
    DIR* opendir (const char* path) { noteCall(); return libcOpendir (path); }
    int access (const char* path, int mode) { noteCall(); return libcAccess (path, mode); }

    int open (const char* path, int flags, ...)
    {
        noteCall();
        va_list args;
        va_start (args, flags);
        const auto mode = modeOf (flags, args);
        va_end (args);
        return libcOpen (path, flags, mode);
    }

    int open64 (const char* path, int flags, ...)
    {
        noteCall();
        va_list args;
        va_start (args, flags);
        const auto mode = modeOf (flags, args);
        va_end (args);
        return libcOpen64 (path, flags, mode);
    }
}
