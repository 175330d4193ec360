/*
 * Keeps one running program per user with a lock file held by flock and a Unix socket, both in a
 * private folder. launch first tries the lock; the holder calls listen, and later launches send
 * one line to the socket and wait for a one-byte acknowledgement, retrying until the deadline. The
 * listener accepts only peers of the same user and gathers each client's bytes until the first
 * newline. It then acknowledges, drops the client and passes the line to messageHandler. The
 * destructor unregisters and closes every descriptor and removes the socket file.
 */
#include "standalone/app/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace tessaroon::standalone
{

namespace
{
    const char* const lockName = "instance.lock";
    const char* const socketName = "instance.sock";
    // readClient sends this byte once a whole line has arrived; sendOn counts only this byte as
    // success.
    constexpr char acknowledgement = '\n';

    /** The socket's address, or nothing when the path does not fit. */
    std::optional<sockaddr_un> addressOf (const juce::File& socketFile)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const auto path = socketFile.getFullPathName().toStdString();

        // sun_path must also hold the terminating zero, so a path exactly its size is refused; the
        // copy includes that zero.
        if (path.size() >= sizeof (address.sun_path))
            return std::nullopt;

        std::memcpy (address.sun_path, path.c_str(), path.size() + 1);
        return address;
    }

    bool isOwnAndPrivateFolder (const juce::File& folder, juce::String& note)
    {
        struct stat info {};

        // lstat, so a symlink in the folder's place is examined as a link and fails the folder
        // test.
        if (::lstat (folder.getFullPathName().toRawUTF8(), &info) != 0)
        {
            note = "cannot examine " + folder.getFullPathName();
            return false;
        }

        // The folder must be a directory, owned by the effective user, and writable by neither
        // group nor others; the first test that fails sets the note.
        if (! S_ISDIR (info.st_mode))
            note = folder.getFullPathName() + " is not a folder";
        else if (info.st_uid != ::geteuid())
            note = folder.getFullPathName() + " belongs to another user";
        else if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
            note = folder.getFullPathName() + " may be written by other users";
        else
            return true;

        return false;
    }

    /** Waits until fd is ready for events or the deadline passes. */
    bool waitFor (int fd, short events, juce::uint32 deadline)
    {
        for (;;)
        {
            const auto now = juce::Time::getMillisecondCounter();

            // The remaining time is worked out again on each pass, so a poll interrupted by a
            // signal resumes with what is left, not the full timeout.
            if (now >= deadline)
                return false;

            pollfd p { fd, events, 0 };
            const int ready = ::poll (&p, 1, static_cast<int> (deadline - now));

            if (ready > 0)
                return true;

            if (ready < 0 && errno != EINTR)
                return false;
        }
    }

    juce::Result sendOn (int fd, const juce::String& message, int timeoutMs)
    {
        // One deadline covers sending the whole line and waiting for the acknowledgement.
        const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
        const auto line = message.toStdString() + "\n";
        size_t sent = 0;

        while (sent < line.size())
        {
            if (! waitFor (fd, POLLOUT, deadline))
                return juce::Result::fail ("the running program does not answer");

            const auto n = ::send (fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);

            // After EINTR or EAGAIN, n stays negative; jmax below then adds nothing, and the loop
            // waits for POLLOUT again.
            if (n < 0 && errno != EINTR && errno != EAGAIN)
                return juce::Result::fail ("the running program closed the connection");

            sent += static_cast<size_t> (juce::jmax<ssize_t> (0, n));
        }

        char reply = 0;

        // Succeeds only when one reply byte arrives before the same deadline and it is the
        // acknowledgement.
        if (! waitFor (fd, POLLIN, deadline) || ::recv (fd, &reply, 1, 0) != 1 || reply != acknowledgement)
            return juce::Result::fail ("the running program does not answer");

        return juce::Result::ok();
    }
}

std::optional<juce::File> SingleInstance::findFolder (juce::String& note)
{
    // XDG_RUNTIME_DIR is used only when it holds an absolute path; an unset or relative value
    // falls back to .cache in the home folder.
    const auto runtime = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});
    const auto base = juce::File::isAbsolutePath (runtime)
                          ? juce::File (runtime)
                          : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".cache");
    const auto folder = base.getChildFile ("Tessaroon");

    // mkdir fails on an existing entry, which lstat then examines; a symlink is never followed.
    if (::mkdir (base.getFullPathName().toRawUTF8(), 0700) != 0 && errno != EEXIST)
    {
        note = "cannot create " + base.getFullPathName();
        return std::nullopt;
    }

    if (::mkdir (folder.getFullPathName().toRawUTF8(), 0700) != 0 && errno != EEXIST)
    {
        note = "cannot create " + folder.getFullPathName();
        return std::nullopt;
    }

    // Checked even after both mkdir calls succeed, because the folder may have already existed and
    // belong to anyone.
    if (! isOwnAndPrivateFolder (folder, note))
        return std::nullopt;

    return folder;
}

SingleInstance::SingleInstance (const juce::File& f) : folder (f)
{
}

SingleInstance::~SingleInstance()
{
    // Open clients are closed first, then the listener and its socket file, and the lock last.
    for (const auto& client : clients)
    {
        juce::LinuxEventLoop::unregisterFdCallback (client.first);
        ::close (client.first);
    }

    if (listenFd >= 0)
    {
        juce::LinuxEventLoop::unregisterFdCallback (listenFd);
        ::close (listenFd);
        // Not File::deleteFile: JUCE takes a socket for a folder and would try rmdir.
        ::unlink (folder.getChildFile (socketName).getFullPathName().toRawUTF8());
    }

    if (lockFd >= 0)
        ::close (lockFd);
}

bool SingleInstance::tryLock()
{
    // Calling again while holding the lock succeeds without reopening, so launch can call it on
    // every pass.
    if (lockFd >= 0)
        return true;

    // O_NOFOLLOW refuses a symlink in place of the lock file.
    const int fd = ::open (folder.getChildFile (lockName).getFullPathName().toRawUTF8(),
                           O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);

    if (fd < 0)
        return false;

    // LOCK_NB makes a lock held by another process fail at once instead of blocking; launch's loop
    // does the waiting.
    if (::flock (fd, LOCK_EX | LOCK_NB) != 0)
    {
        ::close (fd);
        return false;
    }

    lockFd = fd;
    return true;
}

juce::Result SingleInstance::listen (std::function<void (const juce::String&)> onMessage)
{
    // Only the lock holder may listen, because it removes whatever socket file it finds.
    jassert (lockFd >= 0);
    const auto socketFile = folder.getChildFile (socketName);
    const auto address = addressOf (socketFile);

    if (! address)
        return juce::Result::fail ("the path " + socketFile.getFullPathName() + " is too long for a socket");

    // Holding the lock, any socket file left is a dead program's.
    ::unlink (socketFile.getFullPathName().toRawUTF8());

    const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);

    if (fd < 0)
        return juce::Result::fail ("cannot create a socket");

    // Up to 8 connections may wait to be accepted.
    if (::bind (fd, reinterpret_cast<const sockaddr*> (&*address), sizeof (sockaddr_un)) != 0 || ::listen (fd, 8) != 0)
    {
        ::close (fd);
        return juce::Result::fail ("cannot listen on " + socketFile.getFullPathName());
    }

    listenFd = fd;
    messageHandler = std::move (onMessage);
    // The handler is stored before the callback is registered, so the first accepted client
    // already finds it.
    juce::LinuxEventLoop::registerFdCallback (listenFd, [this] (int) { acceptClient(); });
    return juce::Result::ok();
}

void SingleInstance::acceptClient()
{
    // Accepts until accept4 fails, which on this nonblocking socket includes having no connection
    // waiting.
    for (;;)
    {
        const int fd = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);

        if (fd < 0)
            return;

        ucred peer {};
        socklen_t length = sizeof (peer);

        // A peer whose credentials cannot be read, or that runs as another user, is closed unread,
        // and the loop goes on.
        if (::getsockopt (fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::geteuid())
        {
            ::close (fd);
            continue;
        }

        // Each client starts with an empty buffer in clients, keyed by its descriptor.
        clients[fd] = {};
        juce::LinuxEventLoop::registerFdCallback (fd, [this] (int clientFd) { readClient (clientFd); });
    }
}

void SingleInstance::readClient (int fd)
{
    // A callback for a descriptor already dropped finds nothing and returns.
    auto found = clients.find (fd);

    if (found == clients.end())
        return;

    auto& received = found->second;
    char bytes[4096];

    for (;;)
    {
        const auto n = ::recv (fd, bytes, sizeof (bytes), 0);

        // End of stream or a real error drops the client; EAGAIN or EINTR ends only this read and
        // keeps what was gathered for the next callback.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            return dropClient (fd);

        if (n < 0)
            return;

        received.append (bytes, static_cast<size_t> (n));
        const auto* data = static_cast<const char*> (received.getData());
        const auto* end = static_cast<const char*> (std::memchr (data, '\n', received.getSize()));

        if (end == nullptr)
        {
            // Without a newline the buffer may hold at most maxMessageBytes; any more and the
            // client is dropped.
            if (received.getSize() > static_cast<size_t> (maxMessageBytes))
                return dropClient (fd);

            continue;
        }

        const auto length = static_cast<size_t> (end - data);

        // A line can still be too long when one read delivered it together with its newline.
        if (length > static_cast<size_t> (maxMessageBytes))
            return dropClient (fd);

        const auto message = juce::String::fromUTF8 (data, static_cast<int> (length));
        // The answer is sent before the client is dropped and before the handler runs; bytes after
        // the first newline are discarded.
        [[maybe_unused]] const auto written = ::send (fd, &acknowledgement, 1, MSG_NOSIGNAL);
        dropClient (fd);

        // Only the first line of each connection reaches the handler.
        if (messageHandler)
            messageHandler (message);

        return;
    }
}

void SingleInstance::dropClient (int fd)
{
    juce::LinuxEventLoop::unregisterFdCallback (fd);
    ::close (fd);
    clients.erase (fd);
}

juce::Result SingleInstance::send (const juce::File& folder, const juce::String& message, int timeoutMs)
{
    // Checked before connecting, since the receiver reads just one line and drops any line longer
    // than maxMessageBytes.
    if (message.getNumBytesAsUTF8() > static_cast<size_t> (maxMessageBytes) || message.containsChar ('\n'))
        return juce::Result::fail ("the message is too long");

    const auto address = addressOf (folder.getChildFile (socketName));

    if (! address)
        return juce::Result::fail ("the socket path is too long");

    const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);

    if (fd < 0)
        return juce::Result::fail ("cannot create a socket");

    auto result = juce::Result::fail ("no program listens");

    // Any other connect error leaves the result as "no program listens", so launch retries.
    if (::connect (fd, reinterpret_cast<const sockaddr*> (&*address), sizeof (sockaddr_un)) == 0 || errno == EAGAIN)
        result = sendOn (fd, message, timeoutMs);

    ::close (fd);
    return result;
}

SingleInstance::Launch SingleInstance::launch (const juce::String& message, int waitMs)
{
    // One deadline for the whole launch; each send gets only what remains of it.
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (waitMs);
    constexpr int retryPauseMs = 50;

    for (;;)
    {
        // The lock is tried before every send, so if the running program quits meanwhile, this
        // launch becomes the running one.
        if (tryLock())
            return Launch::first;

        const auto now = juce::Time::getMillisecondCounter();

        // Reaching the deadline with neither the lock nor an acknowledgement gives noAnswer.
        if (now >= deadline)
            return Launch::noAnswer;

        if (send (folder, message, static_cast<int> (deadline - now)).wasOk())
            return Launch::handedOver;

        // The holder may be starting up (not listening yet) or shutting down (lock soon free).
        juce::Thread::sleep (retryPauseMs);
    }
}

} // namespace tessaroon::standalone
