/*
 * Makes owner-only folders under names that no other caller can take at the same moment, and keeps
 * an open descriptor on each one. The descriptor's device and inode later show whether the entry
 * at a path is still that same folder.
 */
#include "engine/files/PrivateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace tessaroon
{

namespace
{
    juce::Result cannotCreate (const juce::File& folder, int error)
    {
        return juce::Result::fail ("cannot create " + folder.getFullPathName() + ": " + juce::String (std::strerror (error)));
    }
}

FolderHandle::FolderHandle (const juce::File& folder)
    : descriptor (::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
{
}

FolderHandle::~FolderHandle()
{
    if (isOpen())
        ::close (descriptor);
}

FolderHandle::FolderHandle (FolderHandle&& other) noexcept : descriptor (std::exchange (other.descriptor, -1))
{
}

FolderHandle& FolderHandle::operator= (FolderHandle&& other) noexcept
{
    // The moved-from handle receives this handle's old descriptor and closes it when it is
    // destroyed.
    std::swap (descriptor, other.descriptor);
    return *this;
}

bool FolderHandle::isAt (const juce::File& path) const
{
    struct stat held {}, there {};

    // lstat compares a link at the path itself, so a link pointing at the held folder does not
    // match.
    return isOpen() && ::fstat (descriptor, &held) == 0 && ::lstat (path.getFullPathName().toRawUTF8(), &there) == 0
           && held.st_dev == there.st_dev && held.st_ino == there.st_ino;
}

PrivateFolder makePrivateFolder (const juce::File& parent, const juce::String& name)
{
    for (int n = 1; n <= privateFolderNameLimit; ++n)
    {
        // Candidate names are name, then name2, name3 and so on, up to the limit.
        const auto candidate = parent.getChildFile (n == 1 ? name : name + juce::String (n));

        // Looking first and creating after would let two callers both find a name free.
        if (::mkdir (candidate.getFullPathName().toRawUTF8(), 0700) == 0)
        {
            if (FolderHandle handle (candidate); handle.isOpen())
                return { candidate, std::move (handle), juce::Result::ok() };

            return { {}, {}, cannotCreate (candidate, errno) };
        }

        // Only EEXIST moves on to the next name; any other error ends the search.
        if (const int error = errno; error != EEXIST)
            return { {}, {}, cannotCreate (candidate, error) };
    }

    return { {}, {}, juce::Result::fail ("cannot create a folder in " + parent.getFullPathName() + ": the names " + name
                                         + " to " + name + juce::String (privateFolderNameLimit) + " are all taken") };
}

} // namespace tessaroon
