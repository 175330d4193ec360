#include "engine/files/FolderRemover.h"

#include "engine/files/PrivateFolder.h"
#include "engine/threads/WorkerThread.h"

#include <ftw.h>
#include <sys/stat.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>

namespace tessaroon
{

namespace
{
    /** Removes path and everything below it, links themselves and not what they point at. It
        walks with the system alone: the thread may still be at it while the plug-in's library
        is unloaded, when JUCE's own statics (its leak counters in a debug build) may be gone. */
    void removeTree (const char* path)
    {
        constexpr int openFolders = 16;
        ::nftw (path, [] (const char* entry, const struct stat*, int, struct FTW*) { std::remove (entry); return 0; },
                openFolders, FTW_DEPTH | FTW_PHYS);
    }

    /** Whether anything stands at path, a dangling link included. */
    bool anyEntryAt (const juce::File& path)
    {
        struct stat info {};
        return ::lstat (path.getFullPathName().toRawUTF8(), &info) == 0;
    }

    /** The process's one removal thread, started with the first removal. Destroyed when the
        plug-in's library is unloaded or the program ends, once its queue is done. */
    class Removals
    {
    public:
        static Removals& get()
        {
            static Removals removals;
            return removals;
        }

        ~Removals() { thread.stop(); }

        void queue (const juce::File& folder)
        {
            {
                const std::lock_guard<std::mutex> sl (lock);
                pending.push_back (folder.getFullPathName().toStdString());

                if (! thread.isRunning())
                    thread.start();
            }

            thread.notify();
        }

        void waitUntilIdle()
        {
            std::unique_lock<std::mutex> sl (lock);
            idle.wait (sl, [this] { return pending.empty() && ! removing; });
        }

    private:
        Removals() = default;

        /** Removes the queued folders, then sleeps until more come; the queue is done before it
            ends. [the thread] */
        void loop()
        {
            for (;;)
            {
                std::string next;
                {
                    std::unique_lock<std::mutex> sl (lock);
                    removing = ! pending.empty();

                    if (! removing)
                    {
                        idle.notify_all();

                        if (thread.shouldExit())
                            return;

                        sl.unlock();
                        thread.wait (-1);
                        continue;
                    }

                    next = std::move (pending.front());
                    pending.pop_front();
                }

                removeTree (next.c_str());
            }
        }

        std::mutex lock;
        std::condition_variable idle;
        std::deque<std::string> pending; // guarded by lock
        bool removing = false;          // guarded by lock
        WorkerThread thread { "Folder removal", [this] { loop(); } };
    };
}

juce::Result FolderRemover::remove (const juce::File& folder, const FolderHandle& made)
{
    if (! made.isAt (folder))
        return juce::Result::fail (folder.getFullPathName() + " was gone"
                                   + (anyEntryAt (folder) ? " and something else has its name now" : "")
                                   + ": nothing was removed");

    // The folder moves into an aside folder made for it alone: renamed straight onto a free
    // name, it would replace whatever empty folder another removal or instance put there meanwhile.
    const auto aside = makePrivateFolder (folder.getParentDirectory(), folder.getFileName() + "-removed");

    if (aside.result.wasOk() && folder.moveFileTo (aside.folder.getChildFile (folder.getFileName())))
    {
        Removals::get().queue (aside.folder);
        return juce::Result::ok();
    }

    if (aside.result.wasOk())
        aside.folder.deleteFile(); // still empty

    removeTree (folder.getFullPathName().toRawUTF8());
    return juce::Result::ok();
}

void FolderRemover::waitUntilIdle()
{
    Removals::get().waitUntilIdle();
}

} // namespace tessaroon
