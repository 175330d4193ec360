/*
 * Tests the desktop opener's open, openFolder, nearestExistingFolder and findOpener calls against
 * a FakeOpener, which stands in for the opener found on the PATH and reports each run's arguments
 * and parent process. Each case makes its own FakeOpener, makes the call, and checks the returned
 * result, what was logged and whether a run happened. It also checks that the test process is left
 * with no child processes, so the opener has been fully detached from it.
 */
#include "FakeOpener.h"

#include <editor/DesktopOpener.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace tessaroon
{
namespace
{

using test::FakeOpener;

juce::File tempFolder()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory);
}

// Texts a shell would split, expand or run: each must arrive as the one argument, unchanged.
TEST (DesktopOpener, handsTheTargetOverAsOneArgumentWithoutAShellAndLeavesNoChild)
{
    const juce::String targets[] = {
        tempFolder().getChildFile ("a folder; touch pwned-semicolon").getFullPathName(),
        tempFolder().getChildFile ("$(touch pwned-subst) `touch pwned-tick` 'q' \"d\" * ?").getFullPathName(),
        "https://tessaroon.invalid/tessaroon/?a=1&b=2|cat",
    };

    for (const auto& target : targets)
    {
        SCOPED_TRACE (target.toStdString());
        FakeOpener opener;

        ASSERT_TRUE (DesktopOpener::open (target).wasOk());
        EXPECT_TRUE (FakeOpener::childProcesses().isEmpty()) << "the opener is neither our child nor a zombie of ours";

        // waitForRun yields an empty optional when no run is seen, which the next assertion turns
        // into a failure for this target.
        const auto run = opener.waitForRun();
        ASSERT_TRUE (run.has_value());
        ASSERT_EQ (run->arguments.size(), 1);
        EXPECT_EQ (run->arguments[0], target);
        // A parent other than the test process shows the opener was not left as a direct child of
        // ours.
        EXPECT_NE (run->parentProcess, (int) getpid());
        EXPECT_TRUE (FakeOpener::childProcesses().isEmpty());
    }
}

TEST (DesktopOpener, refusesAndLogsWhatItCannotOpen)
{
    struct Case
    {
        const char* what;
        bool installOpener;
        juce::String target;
        const char* logged;
    };

    // Each case must fail, log exactly one message containing its phrase, and run nothing: the
    // first leaves the opener off the PATH, and the second starts with "--" so an opener would
    // read it as an option.
    const Case cases[] = {
        { "no xdg-open on the PATH", false, "/tmp", "\"xdg-open\" was not found on the PATH" },
        { "an option, not a target", true, "--manual", "would be read as an option" },
        { "nothing", true, "", "nothing to open" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        FakeOpener opener (c.installOpener);
        test::CapturingLogger log;

        EXPECT_TRUE (DesktopOpener::open (c.target).failed());
        ASSERT_EQ (log.messages.size(), 1);
        EXPECT_TRUE (log.messages[0].contains (c.logged)) << log.messages[0];
        EXPECT_FALSE (opener.hasRun());
        EXPECT_TRUE (FakeOpener::childProcesses().isEmpty());
    }
}

TEST (DesktopOpener, opensTheNearestExistingFolder)
{
    const auto root = tempFolder().getChildFile ("out");
    root.getChildFile ("made").createDirectory();
    root.getChildFile ("made/take.wav").create();

    struct Case
    {
        juce::String asked;
        juce::File expected;
    };

    // The asked path is walked up until a folder exists: "made/not/made/yet" stops at "made", and
    // "neither/is/this" stops at root, which exists because "made" was created inside it.
    const Case cases[] = {
        { "made", root.getChildFile ("made") },
        { "made/not/made/yet", root.getChildFile ("made") },
        { "neither/is/this", root },
        // A file is no folder: its folder is shown rather than the file being run or opened.
        { "made/take.wav", root.getChildFile ("made") },
        { "made/take.wav/below", root.getChildFile ("made") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.asked.toStdString());
        EXPECT_EQ (DesktopOpener::nearestExistingFolder (root.getChildFile (c.asked)), c.expected);
    }

    // An empty File has no folder to walk up to and yields an empty File.
    EXPECT_EQ (DesktopOpener::nearestExistingFolder ({}), juce::File());

    FakeOpener opener;
    // openFolder hands over the nearest existing folder rather than the asked path, so the opener
    // receives "out/made".
    ASSERT_TRUE (DesktopOpener::openFolder (root.getChildFile ("made/not/made/yet")).wasOk());
    const auto run = opener.waitForRun();
    ASSERT_TRUE (run.has_value());
    ASSERT_EQ (run->arguments.size(), 1);
    EXPECT_EQ (run->arguments[0], root.getChildFile ("made").getFullPathName());
}

TEST (DesktopOpener, findsOnlyAnExecutableOpenerInAnAbsolutePathFolder)
{
    FakeOpener opener;
    // With a FakeOpener in place, findOpener must find its script before the two refusals below
    // mean anything.
    const auto script = DesktopOpener::findOpener();
    ASSERT_TRUE (script.existsAsFile());

    // Execute permission is restored right after so the relative-PATH check below still has a
    // runnable script to skip.
    script.setExecutePermission (false);
    EXPECT_EQ (DesktopOpener::findOpener(), juce::File()) << "a file that cannot run is no opener";
    script.setExecutePermission (true);

    const auto old = juce::File::getCurrentWorkingDirectory();
    // The working directory becomes the parent of the script's folder, so the relative entry names
    // the script's folder; the trailing colon adds an empty entry, which POSIX reads as the
    // current directory.
    script.getParentDirectory().getParentDirectory().setAsCurrentWorkingDirectory();
    ::setenv ("PATH", (script.getParentDirectory().getFileName() + ":").toRawUTF8(), 1);
    EXPECT_EQ (DesktopOpener::findOpener(), juce::File()) << "relative PATH entries are skipped";
    old.setAsCurrentWorkingDirectory();
}

} // namespace
} // namespace tessaroon
