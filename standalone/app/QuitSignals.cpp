/*
 * Routes SIGTERM and SIGHUP through a nonblocking pipe: the handler writes one byte, and the
 * message loop's callback on the read end calls onQuit once for each byte read. The file-scope
 * signalPipe is the only state the handler reads; it is set once the pipe exists and cleared in
 * the destructor before the pipe is closed.
 */
#include "standalone/app/QuitSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tessaroon::standalone
{

namespace
{
    /** The pipe's write end for the handler; -1 while no instance is installed. */
    volatile std::sig_atomic_t signalPipe = -1;

    extern "C" void writeToSignalPipe (int)
    {
        // errno is saved and restored so that a failing write inside the handler cannot change
        // errno for the code it interrupted.
        const int savedErrno = errno;
        const char byte = 1;

        if (signalPipe >= 0)
        {
            // Nothing to do when the pipe is full: a quit is already pending.
            [[maybe_unused]] const auto written = ::write (signalPipe, &byte, 1);
        }

        errno = savedErrno;
    }
}

QuitSignals::QuitSignals (std::function<void()> callback) : onQuit (std::move (callback))
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());
    jassert (signalPipe < 0);
    int fds[2];

    // If the pipe cannot be made, no handler is installed and active stays false, so the
    // destructor does nothing.
    if (::pipe2 (fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    readEnd = fds[0];
    writeEnd = fds[1];
    signalPipe = writeEnd;

    struct sigaction action {};
    action.sa_handler = writeToSignalPipe;
    sigemptyset (&action.sa_mask);
    // SA_RESTART makes interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction (SIGTERM, &action, &previousTerm);
    ::sigaction (SIGHUP, &action, &previousHup);

    juce::LinuxEventLoop::registerFdCallback (readEnd, [this] (int fd) { drain (fd); });
    active = true;
}

QuitSignals::~QuitSignals()
{
    if (! active)
        return;

    ::sigaction (SIGTERM, &previousTerm, nullptr);
    ::sigaction (SIGHUP, &previousHup, nullptr);
    // Cleared before the descriptors are closed, so the handler stops writing to them first.
    signalPipe = -1;
    juce::LinuxEventLoop::unregisterFdCallback (readEnd);
    ::close (readEnd);
    ::close (writeEnd);
}

void QuitSignals::drain (int fd)
{
    char bytes[64];
    ssize_t count = 0;

    // Reads until the nonblocking pipe is empty; several pending signals give several calls.
    while ((count = ::read (fd, bytes, sizeof (bytes))) > 0)
        for (ssize_t i = 0; i < count; ++i)
            onQuit();
}

} // namespace tessaroon::standalone
