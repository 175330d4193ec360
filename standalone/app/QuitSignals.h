#pragma once

#include <juce_events/juce_events.h>

#include <csignal>
#include <functional>

namespace tessaroon::standalone
{

/**
    Turns SIGTERM and SIGHUP into a quit request on the message thread (JUCE handles SIGINT
    alone). The signal handler only writes one byte into a pipe, which is all a handler may
    safely do; the message loop watches the pipe's other end and calls onQuit there.

    One instance at a time; construct and destroy it on the message thread. The previous
    handlers come back when it goes.
*/
class QuitSignals
{
public:
    /** Installs the handlers; onQuit runs on the message thread once per signal. [message] */
    explicit QuitSignals (std::function<void()> onQuit);
    ~QuitSignals();

    /** Whether the pipe and the handlers are in place. */
    bool isActive() const noexcept { return active; }

private:
    void drain (int fd);

    std::function<void()> onQuit;
    int readEnd = -1;
    int writeEnd = -1;
    bool active = false;
    struct sigaction previousTerm {};
    struct sigaction previousHup {};

    JUCE_DECLARE_NON_COPYABLE (QuitSignals)
};

} // namespace tessaroon::standalone
