// One program per user: the instance folder's checks, the lock, the socket a second launch hands
// its file to, a stale socket, and messages that are too long.

#include <standalone/app/SingleInstance.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>

using tessaroon::standalone::SingleInstance;
using tessaroon::test::pumpUntil;

namespace
{
    /** A private folder right in /tmp, as a socket's path is limited to 107 bytes. mkdtemp makes
        it in one step, so tests running at once never share one. */
    juce::File makeRuntimeFolder()
    {
        // mkdtemp replaces the six X's in the buffer itself, so it must be a writable array rather
        // than a pointer to a literal. It creates the folder with mode 0700.
        char name[] = "/tmp/tessaroon-run.XXXXXX";
        const auto* made = ::mkdtemp (name);
        // On failure this only records the error; an empty File is returned and the test carries
        // on.
        EXPECT_NE (made, nullptr) << "mkdtemp: " << std::strerror (errno);
        return made != nullptr ? juce::File (made) : juce::File();
    }

    /** A runtime folder of the test's own in XDG_RUNTIME_DIR, for the test's length. */
    struct RuntimeFolder : ::testing::Test
    {
        // Members are initialised in declaration order, so previous is read before the new folder
        // exists and XDG_RUNTIME_DIR is pointed at it. Each test of this fixture thus sees only
        // its own folder.
        RuntimeFolder()
            : previous (juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {})),
              runtime (makeRuntimeFolder())
        {
            ::setenv ("XDG_RUNTIME_DIR", runtime.getFullPathName().toRawUTF8(), 1);
        }

        // Runs after every test, including the one that unsets XDG_RUNTIME_DIR itself.
        ~RuntimeFolder() override
        {
            // JUCE takes a socket for a folder (its mode shares S_IFDIR's bit) and cannot delete it.
            std::error_code ignored;
            // The error_code overload reports failures instead of throwing from a destructor; any
            // failure is ignored.
            std::filesystem::remove_all (runtime.getFullPathName().toStdString(), ignored);

            // An empty previous value is treated as unset, so a variable that was set but empty
            // comes back unset.
            if (previous.isEmpty())
                ::unsetenv ("XDG_RUNTIME_DIR");
            else
                ::setenv ("XDG_RUNTIME_DIR", previous.toRawUTF8(), 1);
        }

        juce::File folder()
        {
            juce::String note;
            // findFolder explains a refusal through note, which is printed if no folder is found;
            // an empty File is returned then.
            const auto found = SingleInstance::findFolder (note);
            EXPECT_TRUE (found.has_value()) << note;
            return found.value_or (juce::File());
        }

        /** Sends from another thread while the message thread serves. */
        juce::Result sendWhileServing (const juce::File& instanceFolder, const juce::String& message)
        {
            // send blocks while it waits for the answer, so it runs on its own thread and this
            // thread stays free to pump the message loop that serves the listener. The reference
            // captures stay valid because get() is reached before returning.
            auto sent = std::async (std::launch::async, [&] { return SingleInstance::send (instanceFolder, message, 5000); });
            // The 20 s cap is above send's 5 s wait, so a hang shows up as a failure rather than a
            // stuck run.
            EXPECT_TRUE (pumpUntil ([&] { return sent.wait_for (std::chrono::seconds (0)) == std::future_status::ready; }, 20000));
            return sent.get();
        }

        juce::String previous;
        juce::File runtime;
    };
}

TEST_F (RuntimeFolder, theInstanceFolderIsTheUsersOwnAndPrivate)
{
    const auto instanceFolder = folder();
    // The instance folder is "Tessaroon" directly under XDG_RUNTIME_DIR.
    EXPECT_EQ (instanceFolder, runtime.getChildFile ("Tessaroon"));

    struct stat info {};
    // lstat rather than stat, so a symlink would be seen as itself and not as its target.
    ASSERT_EQ (::lstat (instanceFolder.getFullPathName().toRawUTF8(), &info), 0);
    // Only the permission bits are compared: full access for the owner, none for group or others.
    EXPECT_EQ (info.st_mode & 0777, 0700u);
}

TEST_F (RuntimeFolder, withoutARuntimeFolderTheCacheFolderIsUsed)
{
    ::unsetenv ("XDG_RUNTIME_DIR");
    // With XDG_RUNTIME_DIR unset, the fallback is ~/.cache/Tessaroon; the fixture's destructor
    // restores the variable.
    EXPECT_EQ (folder(), juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".cache/Tessaroon"));
}

TEST_F (RuntimeFolder, refusesAFolderOthersCouldTamperWith)
{
    const auto instanceFolder = runtime.getChildFile ("Tessaroon");
    const auto elsewhere = runtime.getChildFile ("elsewhere");

    struct Case
    {
        const char* what;
        std::function<bool()> make;
    };

    // Each case puts something at the instance folder's path that findFolder must refuse.
    const Case cases[] {
        { "group-writable", [&] { return instanceFolder.createDirectory() && ::chmod (instanceFolder.getFullPathName().toRawUTF8(), 0770) == 0; } },
        { "world-writable", [&] { return instanceFolder.createDirectory() && ::chmod (instanceFolder.getFullPathName().toRawUTF8(), 0703) == 0; } },
        { "a symlink to a private folder", [&] {
              // The target is private, so in this case only the link itself can be the reason for
              // refusing.
              return elsewhere.createDirectory() && ::chmod (elsewhere.getFullPathName().toRawUTF8(), 0700) == 0
                  && ::symlink (elsewhere.getFullPathName().toRawUTF8(), instanceFolder.getFullPathName().toRawUTF8()) == 0; } },
        { "a file", [&] { return instanceFolder.replaceWithText ("x"); } },
        { "another user's", [&] {
              // For a run that is not root, geteuid() == 0 stops the setup at once, so this case
              // reports that it could not be set up.
              return ::geteuid() == 0 && instanceFolder.createDirectory()
                  && ::chmod (instanceFolder.getFullPathName().toRawUTF8(), 0700) == 0
                  && ::chown (instanceFolder.getFullPathName().toRawUTF8(), 4321, 4321) == 0; } },
    };

    for (const auto& c : cases)
    {
        ::unlink (instanceFolder.getFullPathName().toRawUTF8());
        // The unlink above removes a symlink or plain file left by the previous case, and this
        // removes a folder, so each case starts with nothing at the path.
        instanceFolder.deleteRecursively();

        if (! c.make())
        {
            // Only the root-only case may fail its setup; any other setup failure counts as a test
            // failure.
            EXPECT_EQ (juce::String (c.what), "another user's") << "could not set up " << c.what;
            continue; // changing a folder's owner needs root
        }

        juce::String note;
        EXPECT_FALSE (SingleInstance::findFolder (note).has_value()) << c.what;
        // A refusal must always come with an explanation.
        EXPECT_TRUE (note.isNotEmpty()) << c.what;
    }
}

TEST_F (RuntimeFolder, theLockIsHeldByOneInstanceAtATime)
{
    const auto instanceFolder = folder();
    // Held by unique_ptr so that it can be destroyed partway through to free the lock.
    auto first = std::make_unique<SingleInstance> (instanceFolder);
    SingleInstance second (instanceFolder);

    EXPECT_TRUE (first->tryLock());
    // Two objects in one process on one folder also exclude each other, so the lock is not held
    // per process.
    EXPECT_FALSE (second.tryLock());

    first.reset();
    // reset() destroys the first instance, which releases the lock.
    EXPECT_TRUE (second.tryLock()) << "released when its holder goes";
}

TEST_F (RuntimeFolder, aMessageReachesTheFirstInstanceOnTheMessageThread)
{
    const auto instanceFolder = folder();
    SingleInstance first (instanceFolder);
    ASSERT_TRUE (first.tryLock());

    std::vector<std::pair<juce::String, bool>> received;
    ASSERT_TRUE (first.listen ([&] (const juce::String& message) {
                          // Each delivery records the message and whether the callback ran on the
                          // message thread.
                          received.emplace_back (message, juce::MessageManager::existsAndIsCurrentThread());
                      }).wasOk());

    // A path with multibyte UTF-8 characters and a space must arrive unchanged.
    const juce::String path (juce::CharPointer_UTF8 ("/tmp/Gr\xc3\xbc\xc3\x9f" "e/take one.wav"));
    EXPECT_TRUE (sendWhileServing (instanceFolder, path).wasOk());
    EXPECT_TRUE (sendWhileServing (instanceFolder, {}).wasOk()) << "an empty message brings the window up";

    // Both messages are recorded by the time their sends have returned.
    ASSERT_EQ (received.size(), 2u);
    EXPECT_EQ (received[0].first, path);
    EXPECT_TRUE (received[0].second);
    // The empty message is delivered too, as an empty string.
    EXPECT_EQ (received[1].first, "");
}

TEST_F (RuntimeFolder, aStaleSocketIsTakenOver)
{
    const auto instanceFolder = folder();
    const auto socketFile = instanceFolder.getChildFile ("instance.sock");

    // A socket file left by a program that died.
    {
        // Binding creates the socket file, and closing without unlinking leaves it on disk with
        // nobody listening.
        const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // strcpy fits because the folder lies directly in /tmp, which keeps the path well inside
        // sun_path.
        std::strcpy (address.sun_path, socketFile.getFullPathName().toRawUTF8());
        ASSERT_EQ (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
        ::close (fd);
    }

    // Connecting to the leftover file fails, so send reports failure within its 1000 ms rather
    // than delivering.
    EXPECT_TRUE (SingleInstance::send (instanceFolder, "x", 1000).failed()) << "nobody listens";

    SingleInstance first (instanceFolder);
    ASSERT_TRUE (first.tryLock());
    int messages = 0;
    // listen must replace the leftover file with a socket of its own, and the send below proves
    // that it did.
    ASSERT_TRUE (first.listen ([&] (const juce::String&) { ++messages; }).wasOk());
    EXPECT_TRUE (sendWhileServing (instanceFolder, "/tmp/a.wav").wasOk());
    EXPECT_EQ (messages, 1);
}

TEST_F (RuntimeFolder, anInstanceThatListenedLeavesNoSocketBehind)
{
    const auto instanceFolder = folder();
    // The socket is named instance.sock inside the instance folder.
    const auto socketPath = instanceFolder.getChildFile ("instance.sock").getFullPathName();
    struct stat info {};

    {
        SingleInstance first (instanceFolder);
        ASSERT_TRUE (first.tryLock());
        ASSERT_TRUE (first.listen ([] (const juce::String&) {}).wasOk());
        // The socket file exists while the instance listens.
        ASSERT_EQ (::lstat (socketPath.toRawUTF8(), &info), 0) << "listening";
    }

    // Once the instance's scope ends the file is gone, so a later launch finds no leftover socket.
    EXPECT_NE (::lstat (socketPath.toRawUTF8(), &info), 0) << "the socket goes with its instance";
}

TEST_F (RuntimeFolder, aMessageOver64KiBIsRefused)
{
    const auto instanceFolder = folder();
    SingleInstance first (instanceFolder);
    ASSERT_TRUE (first.tryLock());
    int messages = 0;
    ASSERT_TRUE (first.listen ([&] (const juce::String&) { ++messages; }).wasOk());

    // Each "a" is one UTF-8 byte, so this message is exactly maxMessageBytes long, the largest
    // allowed.
    const auto longest = juce::String::repeatedString ("a", SingleInstance::maxMessageBytes);
    // One byte over the limit is refused before anything reaches the listener, so messages stays
    // 0.
    EXPECT_TRUE (SingleInstance::send (instanceFolder, longest + "a", 1000).failed()) << "the sender refuses it";
    // The message at the limit is delivered, so messages becomes 1.
    EXPECT_TRUE (sendWhileServing (instanceFolder, longest).wasOk());
    EXPECT_EQ (messages, 1);

    // A client that sends more without a line end is dropped unanswered.
    auto flood = std::async (std::launch::async, [&] {
        // A raw client skips send's own length check and tests the listener's limit directly.
        const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strcpy (address.sun_path, instanceFolder.getChildFile ("instance.sock").getFullPathName().toRawUTF8());
        bool answered = false;

        if (::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0)
        {
            // 4096 bytes past the limit, with no line end anywhere, so no message is ever
            // complete.
            const std::string bytes (SingleInstance::maxMessageBytes + 4096, 'b');
            // MSG_NOSIGNAL keeps a dropped connection from raising SIGPIPE in the test process.
            // The send may be cut short once the listener drops the client, so its result is not
            // checked.
            [[maybe_unused]] const auto sent = ::send (fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            char reply = 0;
            // recv gives 0 on a close and -1 on an error; only a one-byte reply counts as an
            // answer.
            answered = ::recv (fd, &reply, 1, 0) == 1;
        }

        ::close (fd);
        return answered;
    });

    ASSERT_TRUE (pumpUntil ([&] { return flood.wait_for (std::chrono::seconds (0)) == std::future_status::ready; }, 20000));
    EXPECT_FALSE (flood.get());
    // Nothing from the flood was delivered, so the count is still 1.
    EXPECT_EQ (messages, 1);
}

TEST_F (RuntimeFolder, aLaunchTakesTheLockOrHandsItsFileOver)
{
    const auto instanceFolder = folder();

    // Nobody runs: the launch becomes the running program.
    auto running = std::make_unique<SingleInstance> (instanceFolder);
    // With nobody holding the lock, launch takes it and returns first.
    ASSERT_EQ (running->launch ("/tmp/first.wav", 5000), SingleInstance::Launch::first);

    // It holds the lock but does not listen yet: a second launch gives up after its wait.
    SingleInstance second (instanceFolder);
    const auto before = juce::Time::getMillisecondCounter();
    // The lock is taken but no socket listens yet, so the launch waits its full 300 ms and gives
    // up.
    EXPECT_EQ (second.launch ("/tmp/second.wav", 300), SingleInstance::Launch::noAnswer);
    // The counter is unsigned 32-bit, so the subtraction gives the elapsed time even across a
    // wrap. At least 300 ms shows the launch did not give up at once.
    EXPECT_GE (juce::Time::getMillisecondCounter() - before, 300u);

    // Once it listens, the file is handed over.
    juce::StringArray received;
    ASSERT_TRUE (running->listen ([&] (const juce::String& message) { received.add (message); }).wasOk());
    // Run on another thread, because the listener answers only while this thread pumps messages.
    auto handOver = std::async (std::launch::async, [&] { return second.launch ("/tmp/second.wav", 5000); });
    ASSERT_TRUE (pumpUntil ([&] { return handOver.wait_for (std::chrono::seconds (0)) == std::future_status::ready; }, 20000));
    EXPECT_EQ (handOver.get(), SingleInstance::Launch::handedOver);
    // The running instance receives the second launch's file path as its message.
    EXPECT_EQ (received, juce::StringArray ("/tmp/second.wav"));

    // The running program goes: the next launch takes its place.
    running.reset();
    // With the first instance destroyed its lock is free, so second becomes first even with no
    // file.
    EXPECT_EQ (second.launch ({}, 5000), SingleInstance::Launch::first);
}
