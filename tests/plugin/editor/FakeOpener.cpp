/*
 * Puts an executable "xdg-open" script in a folder under the temporary directory, makes that
 * folder the whole PATH for the object's lifetime, and reads back the record file the script
 * writes when something launches it. waitForRun parses that record as a count line, then the
 * arguments, then the launching process's id. childProcesses is independent of the record: it
 * scans /proc for processes whose parent is the test process.
 */
#include "FakeOpener.h"

#include "TestSupport.h"

#include <cstdlib>
#include <unistd.h>

namespace tessaroon::test
{

// The record sits beside the folder, not in it, so it never becomes a command on PATH. oldPath is
// read before PATH is replaced. While the object lives, PATH holds this one folder only, so any
// other command the code under test looks up by name is not found.
FakeOpener::FakeOpener (bool installScript)
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fake-bin")),
      record (folder.getSiblingFile ("opener-record.txt")),
      oldPath (juce::SystemStats::getEnvironmentVariable ("PATH", {}))
{
    // createDirectory leaves an existing folder as it is, so a script from an earlier instance
    // stays until it is rewritten.
    folder.createDirectory();
    // A record left by an earlier run would make hasRun true at once and hand waitForRun the old
    // arguments.
    record.deleteFile();

    if (installScript)
    {
        // One line for the count, one per argument, one for the parent; written whole.
        const auto script = folder.getChildFile ("xdg-open");
        // With one argument "/tmp/takes", the record reads "1", "/tmp/takes", then the shell's
        // parent id, one per line. Writing to ".part" and renaming it means hasRun, which only
        // checks that the file exists, never sees a half-written record.
        script.replaceWithText ("#!/bin/sh\n"
                                "out='" + record.getFullPathName() + "'\n"
                                "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done;"
                                " printf '%s\\n' \"$PPID\"; } > \"$out.part\"\n"
                                "/bin/mv \"$out.part\" \"$out\"\n",
                                false, false, "\n");
        // Without the execute bit the shell would not run the script when it is found through
        // PATH.
        script.setExecutePermission (true);
    }

    ::setenv ("PATH", folder.getFullPathName().toRawUTF8(), 1);
}

// PATH gets back the value captured at construction, even if something else changed it in between.
FakeOpener::~FakeOpener()
{
    ::setenv ("PATH", oldPath.toRawUTF8(), 1);
}

bool FakeOpener::hasRun() const
{
    return record.existsAsFile();
}

std::optional<FakeOpener::Run> FakeOpener::waitForRun() const
{
    // pumpUntil gives up after 20000, the header's 20 s, and nothing is read when the record never
    // appeared.
    if (! pumpUntil ([this] { return hasRun(); }, 20000))
        return std::nullopt;

    juce::StringArray lines;
    record.readLines (lines);
    // A trailing empty line would otherwise be read as one more field.
    lines.removeEmptyStrings (false);

    Run run;
    const int count = lines[0].getIntValue();

    for (int i = 1; i <= count; ++i)
        run.arguments.add (lines[i]);

    // The parent's id always follows the last argument, at index count + 1.
    run.parentProcess = lines[count + 1].getIntValue();
    return run;
}

juce::Array<int> FakeOpener::childProcesses()
{
    juce::Array<int> children;
    const auto self = (int) getpid();

    // Entries such as "self" or "sys" are directories too, but their stat file does not yield a
    // second field that equals this process's id, so they are skipped.
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        // A process that exited since the listing leaves an empty string, which gives no second
        // field and is skipped.
        const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const auto afterName = stat.fromLastOccurrenceOf (")", false, false).trim();
        // For "1234 (my (app)) S 567 ...", the text after the last ")" is "S 567 ...", so
        // fields[0] is the state and fields[1] the parent id 567.
        const auto fields = juce::StringArray::fromTokens (afterName, " ", {});

        if (fields.size() > 1 && fields[1].getIntValue() == self)
            children.add (entry.getFile().getFileName().getIntValue());
    }

    return children;
}

} // namespace tessaroon::test
