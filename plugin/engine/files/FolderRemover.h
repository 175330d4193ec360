#pragma once

#include <juce_core/juce_core.h>

namespace tessaroon
{

/**
    Removes folders with everything in them on a thread of its own, so that deleting an instance
    does not wait for the file system (removing a folder can take a good part of a millisecond).
    The folder is first renamed to a free sibling, which frees its name at once for the next
    instance, then removed in the background. One remover serves the process; it finishes every
    removal before the plug-in is unloaded or the program ends.

    Threads: remove and waitUntilIdle from any thread but the audio thread.
*/
class FolderRemover
{
public:
    /** Renames folder aside and queues its removal; removes it before returning when it cannot
        be renamed. Nothing when it does not exist. */
    static void remove (const juce::File& folder);

    /** Returns once every removal queued before has ended. */
    static void waitUntilIdle();
};

} // namespace tessaroon
