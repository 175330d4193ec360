#pragma once

#include <juce_core/juce_core.h>

namespace tessaroon
{

/**
    Removes folders with everything in them on a thread of its own, so that deleting an instance
    does not wait for the file system (removing a folder can take a good part of a millisecond).
    The folder is first moved into a new sibling folder made for it ("<name>-removed", "-removed2"
    …, see makePrivateFolder), which frees its name at once for the next instance and never lands
    on another folder, then removed in the background. One remover serves the process; it
    finishes every removal before the plug-in is unloaded or the program ends.

    Threads: remove and waitUntilIdle from any thread but the audio thread.
*/
class FolderRemover
{
public:
    /** Moves folder aside and queues its removal; removes it before returning when it cannot
        be moved. Nothing when it does not exist. */
    static void remove (const juce::File& folder);

    /** Returns once every removal queued before has ended. */
    static void waitUntilIdle();
};

} // namespace tessaroon
