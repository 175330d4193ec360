/*
 * Builds text pictures of a folder tree that tests compare before and after an operation.
 * snapshotOf walks the tree with opendir, readdir and lstat, so links are reported with their
 * target text and never entered. Each entry becomes one line holding its path, kind, permission
 * bits, owner and, for a file, its content; sorting the lines makes the result independent of the
 * walk order. entriesBelow lists only the relative paths, and entryExists uses lstat so that a
 * dangling link still counts.
 */
#include "EntrySnapshot.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaroon::test
{

namespace
{
    juce::String describeEntry (const juce::File& entry, const struct stat& info)
    {
        const auto path = entry.getFullPathName();
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // type bits, so a folder made with 0700 prints as 0700.
        const auto line = " mode " + juce::String::formatted ("%04o", static_cast<unsigned> (info.st_mode & 07777))
                          + " owner " + juce::String (info.st_uid);

        if (S_ISLNK (info.st_mode))
        {
            char target[4096] {};
            // readlink adds no terminator and returns -1 on failure. The buffer keeps one byte
            // spare, and jmax turns -1 into an empty target.
            const auto length = ::readlink (path.toRawUTF8(), target, sizeof (target) - 1);
            return "link" + line + " -> " + juce::String::fromUTF8 (target, static_cast<int> (juce::jmax<ssize_t> (0, length)));
        }

        if (S_ISDIR (info.st_mode))
            return "folder" + line;

        // Anything that is neither a link nor a folder is labelled file and its content is read as
        // text.
        return "file" + line + ": " + entry.loadFileAsString();
    }

    void collectEntries (const juce::File& root, const juce::File& folder, juce::StringArray& lines)
    {
        auto* dir = ::opendir (folder.getFullPathName().toRawUTF8());

        if (dir == nullptr)
            return;

        while (const auto* item = ::readdir (dir))
        {
            const juce::String name (juce::CharPointer_UTF8 (item->d_name));

            if (name == "." || name == "..")
                continue;

            const auto entry = folder.getChildFile (name);
            struct stat info {};

            // lstat describes a link itself, and only real folders are recursed into. An entry
            // that vanished between readdir and lstat is skipped.
            if (::lstat (entry.getFullPathName().toRawUTF8(), &info) != 0)
                continue;

            lines.add (entry.getRelativePathFrom (root) + ": " + describeEntry (entry, info));

            if (S_ISDIR (info.st_mode))
                collectEntries (root, entry, lines);
        }

        ::closedir (dir);
    }
}

juce::String snapshotOf (const juce::File& folder)
{
    juce::StringArray lines;
    collectEntries (folder, folder, lines);
    // The false argument means case-sensitive sorting, so equal trees always give identical text.
    lines.sort (false);
    return lines.joinIntoString ("\n");
}

juce::String entriesBelow (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getRelativePathFrom (folder));

    names.sort (false);
    return names.joinIntoString (", ");
}

bool entryExists (const juce::File& path)
{
    struct stat info {};
    return ::lstat (path.getFullPathName().toRawUTF8(), &info) == 0;
}

} // namespace tessaroon::test
