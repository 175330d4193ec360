#include "engine/files/FolderRemover.h"

#include "engine/files/PrivateFolder.h"
#include "engine/threads/WorkerThread.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace tessaroon
{

namespace
{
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

        void queue (juce::File folder)
        {
            {
                const std::lock_guard<std::mutex> sl (lock);
                pending.push_back (std::move (folder));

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
                juce::File next;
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

                next.deleteRecursively();
            }
        }

        std::mutex lock;
        std::condition_variable idle;
        std::deque<juce::File> pending; // guarded by lock
        bool removing = false;          // guarded by lock
        WorkerThread thread { "Folder removal", [this] { loop(); } };
    };
}

void FolderRemover::remove (const juce::File& folder)
{
    if (! folder.exists())
        return;

    // The folder moves into an aside folder made for it alone: renamed straight onto a free
    // name, it would replace whatever empty folder another removal or instance put there meanwhile.
    const auto aside = makePrivateFolder (folder.getParentDirectory(), folder.getFileName() + "-removed");

    if (aside.result.wasOk() && folder.moveFileTo (aside.folder.getChildFile (folder.getFileName())))
    {
        Removals::get().queue (aside.folder);
        return;
    }

    if (aside.result.wasOk())
        aside.folder.deleteFile(); // still empty

    folder.deleteRecursively();
}

void FolderRemover::waitUntilIdle()
{
    Removals::get().waitUntilIdle();
}

} // namespace tessaroon
