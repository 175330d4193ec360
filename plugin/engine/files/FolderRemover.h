#pragma once

#include "engine/files/PrivateFolder.h"

namespace tessaroon
{

/**
    Removes folders with everything in them on a thread of its own, so that deleting an instance
    does not wait for the file system (removing a folder can take a good part of a millisecond).
    The folder is first moved into a new sibling folder made for it ("<name>-removed", "-removed2"
    …, see makePrivateFolder), which frees its name at once for the next instance and never lands
    on another folder, then removed in the background. One remover serves the process; it
    finishes every removal before the plug-in is unloaded or the program ends.

    Only the folder the caller made is removed: a folder deleted from outside may have left its
    name to another instance's, which the handle taken when it was made tells apart.

    Threads: remove and waitUntilIdle from any thread but the audio thread.
*/
class FolderRemover
{
public:
    /** Moves folder aside and queues its removal; removes it before returning when it cannot
        be moved. Only while the entry at its path is still the folder `made` holds: otherwise
        (deleted, or another entry in its place) nothing is touched and the result says so. */
    static juce::Result remove (const juce::File& folder, const FolderHandle& made);

    /** Returns once every removal queued before has ended. */
    static void waitUntilIdle();
};

} // namespace tessaroon
