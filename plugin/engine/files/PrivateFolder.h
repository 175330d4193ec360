#pragma once

#include <juce_core/juce_core.h>

namespace tessaroon
{

/** How many names makePrivateFolder tries (name, name + "2" … name + "1000") before it gives up. */
inline constexpr int privateFolderNameLimit = 1000;

/**
    An open handle on a folder, to tell it later from anything else at its path. A folder's inode
    number is handed to the next entry made once the folder is deleted, but not while a handle
    holds it: so the entry at the path is the folder exactly when its device and inode are the
    handle's. Any thread; owned by one.
*/
class FolderHandle
{
public:
    FolderHandle() = default;
    /** Opens the folder at path, not following a link; not open when that fails (see errno). */
    explicit FolderHandle (const juce::File& folder);
    ~FolderHandle();

    FolderHandle (FolderHandle&& other) noexcept;
    FolderHandle& operator= (FolderHandle&& other) noexcept;

    bool isOpen() const noexcept { return descriptor >= 0; }

    /** Whether the entry at path (a link itself, not what it points at) is the folder held. */
    bool isAt (const juce::File& path) const;

private:
    int descriptor = -1;

    JUCE_DECLARE_NON_COPYABLE (FolderHandle)
};

/** A folder that makePrivateFolder made, or why it made none. */
struct PrivateFolder
{
    juce::File folder;   ///< the folder made; empty when none was
    FolderHandle handle; ///< open on the folder made
    juce::Result result; ///< ok, or why no folder was made, with the system's reason
};

/** Makes a new folder <parent>/name, or name + "2", name + "3" … when a name is taken, that only
    its owner may enter (mode 0700). Each name is tried with one mkdir, which fails on any entry
    already there (a folder, a file, a link, whoever owns it): so the folder returned was made by
    this call and no other, and nothing that was there is touched. Fails at the first other error
    (the parent missing, not writable or full) or when every name up to privateFolderNameLimit is
    taken. Any thread but the audio thread. */
PrivateFolder makePrivateFolder (const juce::File& parent, const juce::String& name);

} // namespace tessaroon
