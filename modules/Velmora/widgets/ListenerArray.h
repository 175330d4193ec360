#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zan
{

/** The one listener list of every widget: a plain array of pointers it does not own.

    Null and listeners already present are not added. A call walks from the last listener added
    to the first; each step is clamped to the list's current size and a removal below the walk's
    place moves the walk with it, so a listener may remove itself or others during its call
    without one being skipped or called twice. The walk stops as soon as the sending widget has
    been deleted by a callback, and then touches nothing of the list (which died with it).

    Message thread only. */
template <class ListenerType>
class ListenerArray
{
public:
    ListenerArray() = default;

    ~ListenerArray()
    {
        for (auto* walk = walks; walk != nullptr; walk = walk->interrupted)
            walk->listGone = true;
    }

    /** Appends the listener unless it is null or already present. [message] */
    void add (ListenerType* listener)
    {
        if (listener != nullptr)
            listeners.addIfNotAlreadyThere (listener);
    }

    /** Removes the listener if present, keeping the others' order. [message] */
    void remove (ListenerType* listener)
    {
        const auto index = listeners.indexOf (listener);

        if (index < 0)
            return;

        listeners.remove (index);

        for (auto* walk = walks; walk != nullptr; walk = walk->interrupted)
            if (index < walk->index)
                --walk->index;
    }

    bool contains (ListenerType* listener) const noexcept { return listeners.contains (listener); }
    int size() const noexcept { return listeners.size(); }

    /** Calls callback (listener) on every listener from the last to the first. sender is the
        widget that owns this list: once a callback deletes it, the walk ends. [message] */
    template <typename Callback>
    void call (juce::Component& sender, Callback&& callback)
    {
        const juce::Component::BailOutChecker senderDeleted (&sender);

        for (Walk walk (*this); walk.next();)
        {
            callback (*listeners.getUnchecked (walk.index));

            if (senderDeleted.shouldBailOut() || walk.listGone)
                return;
        }
    }

private:
    /** One call in progress; calls nest (a listener may make the widget call again), so the
        walks form a stack that removals and the destructor visit. */
    struct Walk
    {
        explicit Walk (ListenerArray& arrayIn) : array (arrayIn), index (arrayIn.size()), interrupted (arrayIn.walks)
        {
            array.walks = this;
        }

        ~Walk()
        {
            if (! listGone)
                array.walks = interrupted;
        }

        /** Steps to the next listener down; false when none is left. */
        bool next() noexcept
        {
            index = juce::jmin (index - 1, array.size() - 1);
            return index >= 0;
        }

        ListenerArray& array;
        int index;       ///< the listener being called
        Walk* interrupted; ///< the walk this one interrupted
        bool listGone = false;

        JUCE_DECLARE_NON_COPYABLE (Walk)
    };

    juce::Array<ListenerType*> listeners;
    Walk* walks = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ListenerArray)
};

} // namespace zan
