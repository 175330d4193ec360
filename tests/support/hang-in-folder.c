/* A disk that stops answering, for one folder: loaded with LD_PRELOAD into a program, it makes
   every open of a path inside the folder named by HANG_IN_FOLDER block the calling thread for
   good, as an open on a hung network share or a failing drive does. Other paths open as usual. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int insideHungFolder (const char* path)
{
    const char* folder = getenv ("HANG_IN_FOLDER");

    if (folder == NULL || *folder == '\0' || path == NULL)
        return 0;

    const size_t length = strlen (folder);
    return strncmp (path, folder, length) == 0 && (path[length] == '/' || path[length] == '\0');
}

static void hangIfInside (const char* path)
{
    if (insideHungFolder (path))
        for (;;)
            pause();
}

static mode_t modeOf (int flags, va_list arguments)
{
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? (mode_t) va_arg (arguments, int) : 0;
}

/* The opens of a program's own code (JUCE's file streams among them); glibc's own functions
   (fopen, opendir) open through internal calls that this does not see. */
#define FORWARD_OPEN(name)                                                                   \
    int name (const char* path, int flags, ...)                                             \
    {                                                                                        \
        va_list arguments;                                                                   \
        va_start (arguments, flags);                                                         \
        const mode_t mode = modeOf (flags, arguments);                                       \
        va_end (arguments);                                                                  \
        hangIfInside (path);                                                                 \
        int (*real) (const char*, int, ...) = (int (*) (const char*, int, ...)) dlsym (RTLD_NEXT, #name); \
        return real (path, flags, mode);                                                     \
    }

FORWARD_OPEN (open)
FORWARD_OPEN (open64)
