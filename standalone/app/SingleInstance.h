#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <map>
#include <optional>

namespace tessaroon::standalone
{

/**
    One running program per user, and the hand-over of a second launch's file to it.

    The instance folder ($XDG_RUNTIME_DIR/Tessaroon, else ~/.cache/Tessaroon) is the user's own,
    mode 0700. In it:
    - "instance.lock", held with flock by the running program; the kernel releases it when the
      process ends, however it ends, so it is never stale;
    - "instance.sock", a Unix socket the running program listens on. A second launch connects,
      sends one line (the absolute path of its file, or nothing) and waits for a one-byte
      acknowledgement before it exits. Only processes of the same user are served.

    Threads: everything on the message thread; send may run on any thread (it blocks until the
    acknowledgement or its time-out).
*/
class SingleInstance
{
public:
    /** The longest message: longer ones are refused. */
    static constexpr int maxMessageBytes = 64 * 1024;

    /** The instance folder, created when missing, when it is a real folder of this user's
        that nobody else may write to; otherwise nothing, and note says why. [any] */
    static std::optional<juce::File> findFolder (juce::String& note);

    explicit SingleInstance (const juce::File& folder);
    /** Stops serving, removes the socket file it created and releases the lock. [message] */
    ~SingleInstance();

    /** Takes the lock without waiting; true when this process holds it. [message] */
    bool tryLock();

    /** Listens on "instance.sock", replacing a stale one; every message a second launch sends
        is passed to onMessage on the message thread. Needs the lock. [message] */
    juce::Result listen (std::function<void (const juce::String&)> onMessage);

    /** Sends message to the program that listens in folder and waits up to timeoutMs for its
        acknowledgement. [any] */
    static juce::Result send (const juce::File& folder, const juce::String& message, int timeoutMs);

    /** How a launch goes on. */
    enum class Launch
    {
        first,       ///< this process holds the lock: it is the running program
        handedOver,  ///< the running program took the message: this process exits
        noAnswer     ///< another process holds the lock but does not answer
    };

    /** Takes the lock, or hands message to the program that holds it. While the lock is held
        and nobody answers, both are tried again until waitMs have passed. [message, before the
        window exists] */
    Launch launch (const juce::String& message, int waitMs);

private:
    void acceptClient();
    void readClient (int fd);
    void dropClient (int fd);

    juce::File folder;
    int lockFd = -1;
    int listenFd = -1;
    std::function<void (const juce::String&)> messageHandler;
    /** The bytes received so far from each connected client. */
    std::map<int, juce::MemoryBlock> clients;

    JUCE_DECLARE_NON_COPYABLE (SingleInstance)
};

} // namespace tessaroon::standalone
