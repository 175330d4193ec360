// The listener list every widget uses: order, removal during a call, deletion of the sender.

#include "Velmora/widgets/ListenerArray.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace zan;

namespace
{

/** A widget with a listener list and one callback, owned through a unique_ptr so that a
    listener can delete it in the middle of a call. */
struct ProbeWidget : juce::Component
{
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void probeCalled (ProbeWidget*) = 0;
    };

    // The widget itself is passed along with the callback, which the cases below expect to let the
    // call stop once the widget is deleted.
    void fire()
    {
        listeners.call (*this, [this] (Listener& l) { l.probeCalled (this); });
    }

    ListenerArray<Listener> listeners;
};

struct RecordingListener : ProbeWidget::Listener
{
    RecordingListener (juce::String nameIn, juce::StringArray& logIn) : name (std::move (nameIn)), log (logIn) {}

    void probeCalled (ProbeWidget* widget) override
    {
        log.add (name);

        // The name is logged before the action runs, so a listener that deletes the widget still
        // appears in the log.
        if (action)
            action (*widget);
    }

    juce::String name;
    juce::StringArray& log;
    std::function<void (ProbeWidget&)> action;
};

} // namespace

TEST (ListenerArray, nullAndDuplicatesAreNotAdded)
{
    juce::StringArray log;
    RecordingListener a ("A", log);
    ListenerArray<ProbeWidget::Listener> list;

    list.add (nullptr);
    list.add (&a);
    // Adding null or an already-listed listener leaves one entry, and removing one that is gone
    // does nothing.
    list.add (&a);

    EXPECT_EQ (list.size(), 1);
    list.remove (&a);
    list.remove (&a);
    EXPECT_EQ (list.size(), 0);
}

TEST (ListenerArray, callsFromLastToFirstAndSurvivesChangesDuringTheCall)
{
    // Listeners A, B, C are added in that order; the action runs inside one listener's call.
    struct Case
    {
        const char* what;
        const char* actor;
        // The action gets the widget, the unique_ptr that owns it, and listeners A, B and C in
        // that order.
        std::function<void (ProbeWidget&, std::unique_ptr<ProbeWidget>&, RecordingListener* [3])> action;
        const char* expected;
    };

    // Listeners are called from last added to first. Deleting the widget stops the remaining
    // calls, and removing listeners not yet called skips them, while a listener removing itself
    // does not disturb the rest. A nested fire runs the whole list, then the outer call finishes
    // with A. Adding B again is a duplicate and changes nothing.
    const Case cases[] = {
        { "nothing", "C", {}, "C B A" },
        { "C deletes the widget", "C",
          [] (ProbeWidget&, std::unique_ptr<ProbeWidget>& owner, RecordingListener**) { owner.reset(); }, "C" },
        { "B deletes the widget", "B",
          [] (ProbeWidget&, std::unique_ptr<ProbeWidget>& owner, RecordingListener**) { owner.reset(); }, "C B" },
        { "B removes itself", "B",
          [] (ProbeWidget& w, std::unique_ptr<ProbeWidget>&, RecordingListener** l) { w.listeners.remove (l[1]); }, "C B A" },
        { "C removes itself", "C",
          [] (ProbeWidget& w, std::unique_ptr<ProbeWidget>&, RecordingListener** l) { w.listeners.remove (l[2]); }, "C B A" },
        { "C removes A and B", "C",
          [] (ProbeWidget& w, std::unique_ptr<ProbeWidget>&, RecordingListener** l)
          { w.listeners.remove (l[0]); w.listeners.remove (l[1]); }, "C" },
        { "B removes A", "B",
          [] (ProbeWidget& w, std::unique_ptr<ProbeWidget>&, RecordingListener** l) { w.listeners.remove (l[0]); }, "C B" },
        { "B calls again from inside its call", "B",
          [] (ProbeWidget& w, std::unique_ptr<ProbeWidget>&, RecordingListener** l)
          { l[1]->action = {}; w.fire(); }, "C B C B A A" },
        { "B calls again and A deletes the widget in the inner call", "B",
          [] (ProbeWidget& w, std::unique_ptr<ProbeWidget>& owner, RecordingListener** l)
          { l[1]->action = {}; l[0]->action = [&owner] (ProbeWidget&) { owner.reset(); }; w.fire(); }, "C B C B A" },
        { "C adds B again", "C",
          [] (ProbeWidget& w, std::unique_ptr<ProbeWidget>&, RecordingListener** l) { w.listeners.add (l[1]); }, "C B A" },
    };

    for (const auto& c : cases)
    {
        juce::StringArray log;
        RecordingListener a ("A", log), b ("B", log), cl ("C", log);
        RecordingListener* all[3] = { &a, &b, &cl };
        auto widget = std::make_unique<ProbeWidget>();

        for (auto* l : all)
            widget->listeners.add (l);

        for (auto* l : all)
            if (l->name == c.actor && c.action)
                l->action = [&] (ProbeWidget& w) { c.action (w, widget, all); };

        widget->fire();
        EXPECT_EQ (log.joinIntoString (" "), juce::String (c.expected)) << c.what;
    }
}
