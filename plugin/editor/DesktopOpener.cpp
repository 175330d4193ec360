#include "editor/DesktopOpener.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessaroon
{

namespace
{
    constexpr const char* openerName = "xdg-open";

    /** Closes every descriptor from 3 up, so the opener holds none of the host's files,
        sockets or devices. Only async-signal-safe calls: it runs between fork and exec. */
    void closeInheritedDescriptors (int highestDescriptor) noexcept
    {
        if (close_range (3, ~0u, 0) == 0)
            return;

        for (int fd = 3; fd <= highestDescriptor; ++fd)
            close (fd);
    }

    int highestDescriptorLimit() noexcept
    {
        rlimit limit {};

        if (getrlimit (RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            return (int) juce::jmin<rlim_t> (limit.rlim_cur, 1 << 20);

        return 1 << 16;
    }
}

juce::Result DesktopOpener::open (const juce::String& target)
{
    if (target.isEmpty())
        return fail ("nothing to open");

    if (target.startsWithChar ('-'))
        return fail ("\"" + target + "\" would be read as an option");

    const auto opener = findOpener();

    if (opener == juce::File())
        return fail (juce::String ("\"") + openerName + "\" was not found on the PATH, so \"" + target
                     + "\" cannot be opened");

    if (! startDetached (opener, target))
        return fail (opener.getFullPathName() + " could not be started for \"" + target + "\"");

    return juce::Result::ok();
}

juce::Result DesktopOpener::openFolder (const juce::File& folder)
{
    const auto existing = nearestExistingFolder (folder);

    if (existing == juce::File())
        return fail ("no folder exists at or above \"" + folder.getFullPathName() + "\"");

    return open (existing.getFullPathName());
}

juce::File DesktopOpener::nearestExistingFolder (const juce::File& folder)
{
    if (folder == juce::File())
        return {};

    auto candidate = folder;

    while (! candidate.isDirectory())
    {
        const auto parent = candidate.getParentDirectory();

        if (parent == candidate)
            return {};

        candidate = parent;
    }

    return candidate;
}

juce::File DesktopOpener::findOpener()
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", {});

    // Relative entries would name a different program depending on the host's working folder.
    for (const auto& entry : juce::StringArray::fromTokens (path, ":", {}))
    {
        if (! juce::File::isAbsolutePath (entry))
            continue;

        const auto candidate = juce::File (entry).getChildFile (openerName);

        if (candidate.existsAsFile() && access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate;
    }

    return {};
}

juce::Result DesktopOpener::fail (const juce::String& why)
{
    const auto message = "Cannot open on the desktop: " + why + ".";
    juce::Logger::writeToLog ("Tessaroon: " + message);
    return juce::Result::fail (message);
}

bool DesktopOpener::startDetached (const juce::File& program, const juce::String& argument)
{
    // Everything the children need is made before forking: between fork and exec only
    // async-signal-safe calls are allowed, as the host's other threads may hold any lock.
    const std::string programPath = program.getFullPathName().toStdString();
    std::string argumentText = argument.toStdString();
    std::string programName = openerName;
    char* const arguments[] = { programName.data(), argumentText.data(), nullptr };
    const int highestDescriptor = highestDescriptorLimit();
    const int nullDevice = ::open ("/dev/null", O_RDWR | O_CLOEXEC);

    const pid_t intermediate = fork();

    if (intermediate == 0)
    {
        // A session of its own: the opener outlives the host and gets none of its terminal's
        // signals. The intermediate process exits at once, so the opener is adopted by init.
        setsid();

        if (const pid_t opener = fork(); opener != 0)
            _exit (opener > 0 ? 0 : 1);

        sigset_t none;
        sigemptyset (&none);
        sigprocmask (SIG_SETMASK, &none, nullptr);

        if (nullDevice >= 0)
            dup2 (nullDevice, STDIN_FILENO);

        closeInheritedDescriptors (highestDescriptor);
        execv (programPath.c_str(), arguments);
        _exit (127);
    }

    if (nullDevice >= 0)
        close (nullDevice);

    if (intermediate < 0)
        return false;

    int status = 0;

    while (waitpid (intermediate, &status, 0) < 0)
        if (errno != EINTR)
            return false;

    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

} // namespace tessaroon
