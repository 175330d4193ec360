/*
 * Helpers for the test executable. IsolatedFoldersListener claims a fresh folder per test through
 * claimNewFolder and points HOME and TMPDIR into it, restoring both at the end. CapturingLogger
 * stands in as JUCE's logger while alive. pumpUntil repeats pumpMessages in short slices until its
 * condition holds or time runs out.
 */
#include "TestSupport.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tessaroon::test
{

namespace
{
    // An unset variable and one set to empty both come back as an empty string.
    juce::String getEnvironment (const char* variable)
    {
        const char* value = std::getenv (variable);
        return value != nullptr ? juce::String (value) : juce::String();
    }

    void setEnvironment (const char* variable, const juce::String& value)
    {
        // Empty means unset, so OnTestEnd puts an originally unset variable back to unset.
        if (value.isEmpty())
            ::unsetenv (variable);
        else
            ::setenv (variable, value.toRawUTF8(), 1);
    }
}

juce::File claimNewFolder (const juce::File& base, const juce::String& name)
{
    base.createDirectory();

    // Numbering begins at the plain name; if "x" is taken the next tries are "x-2", "x-3" and so
    // on until a mkdir succeeds.
    for (int number = 1;; ++number)
    {
        const auto folder = base.getChildFile (number == 1 ? name : name + "-" + juce::String (number));

        // Whoever's mkdir succeeds owns the folder; looking first and creating after would let
        // two claimers both find it free.
        if (::mkdir (folder.getFullPathName().toRawUTF8(), 0777) == 0)
            return folder;

        // Any error other than an existing folder records a test failure and ends the loop instead
        // of trying further numbers.
        if (errno != EEXIST)
        {
            ADD_FAILURE() << "cannot create " << folder.getFullPathName() << ": " << std::strerror (errno);
            return folder;
        }
    }
}

void IsolatedFoldersListener::OnTestStart (const ::testing::TestInfo& info)
{
    oldHome = getEnvironment ("HOME");
    oldTmp = getEnvironment ("TMPDIR");

    // Falls back to /tmp when TMPDIR is unset or empty.
    const auto base = juce::File (oldTmp.isNotEmpty() ? oldTmp : juce::String ("/tmp"));
    // Parameterised tests have "/" in their names: one folder per test all the same.
    const auto name = (juce::String (info.test_suite_name()) + "-" + info.name()).replaceCharacter ('/', '_');
    // Suite "Grid" with test "Draw/0" gives the folder "tessaroon-test-Grid-Draw_0".
    root = claimNewFolder (base, "tessaroon-test-" + name);

    const auto home = root.getChildFile ("home");
    const auto tmp = root.getChildFile ("tmp");
    home.createDirectory();
    tmp.createDirectory();

    setEnvironment ("HOME", home.getFullPathName());
    setEnvironment ("TMPDIR", tmp.getFullPathName());
}

void IsolatedFoldersListener::OnTestEnd (const ::testing::TestInfo&)
{
    setEnvironment ("HOME", oldHome);
    setEnvironment ("TMPDIR", oldTmp);
    // The whole per-test folder goes, including whatever the test wrote under its HOME and TMPDIR.
    root.deleteRecursively (false);
}

//==============================================================================
CapturingLogger::CapturingLogger() : previous (juce::Logger::getCurrentLogger())
{
    // The destructor puts back the logger found here, so nested loggers must end in reverse order
    // of creation.
    juce::Logger::setCurrentLogger (this);
}

CapturingLogger::~CapturingLogger()
{
    juce::Logger::setCurrentLogger (previous);
}

void CapturingLogger::logMessage (const juce::String& message)
{
    // The lock guards messages for calls from any thread, as does the one in
    // messagesAfterLocation.
    const juce::ScopedLock sl (lock);
    messages.add (message);
}

juce::StringArray CapturingLogger::messagesAfterLocation() const
{
    const juce::ScopedLock sl (lock);
    juce::StringArray result;

    // "Grid::paint: slow" becomes "paint: slow"; a message without "::" becomes empty.
    for (const auto& m : messages)
        result.add (m.fromFirstOccurrenceOf ("::", false, false));

    return result;
}

//==============================================================================
int threadsNamed (const juce::String& name)
{
    // Compared against the first 15 characters, so a longer name still matches its shortened comm
    // entry.
    const auto kept = name.substring (0, 15);
    int count = 0;

    // Each comm file ends with a newline, which is cut before comparing.
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().upToLastOccurrenceOf ("\n", false, false) == kept)
            ++count;

    return count;
}

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMilliseconds);

    while (! condition())
    {
        // The condition is checked once more at the deadline, so a change made by the last pump
        // still counts.
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();

        // Short slices keep the check close to the moment the condition becomes true.
        pumpMessages (5);
    }

    return true;
}

} // namespace tessaroon::test
