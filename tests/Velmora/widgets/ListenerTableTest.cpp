// Every widget's listener list and callback in one table: the order of the calls, listeners
// removing themselves or others during a call, and the widget deleted by one of its listeners.

#include "SkinFixture.h"
#include "SkinPieces.h"
#include "Velmora/widgets/SVGComboBoxPopUp.h"
#include "Velmora/widgets/SVGSlider.h"
#include "TestSupport.h"
#include "UserInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zan
{
namespace
{

/** A listener of every kind. Only the callback under test counts; the first time it is heard the
    probe runs its action (removing a listener, deleting the widget). */
struct Probe : SVGLabel::Listener,
               SVGTextEditor::Listener,
               SVGButton::Listener,
               SVGSlider::Listener,
               SVGComboBox::Listener
{
    // Keeps a reference to the caller's log, so the log must outlive the probe. All three probes
    // of a case write into one array, and the order of names in it is the order in which the
    // widget called them.
    Probe (juce::String nameIn, juce::String watchedIn, juce::StringArray& logIn)
        : name (std::move (nameIn)), watched (std::move (watchedIn)), log (logIn)
    {
    }

    // SVGLabel::Listener and SVGButton::Listener share this one.
    void labelTextChanged (SVGLabel*) override { heard ("labelTextChanged"); }
    void editorShown (SVGLabel*, SVGTextEditor&) override { heard ("editorShown"); }
    void editorHidden (SVGLabel*, SVGTextEditor&) override { heard ("editorHidden"); }
    void textEditorTextChanged (SVGTextEditor&) override { heard ("textEditorTextChanged"); }
    void textEditorReturnKeyPressed (SVGTextEditor&) override { heard ("textEditorReturnKeyPressed"); }
    void textEditorEscapeKeyPressed (SVGTextEditor&) override { heard ("textEditorEscapeKeyPressed"); }
    void textEditorFocusLost (SVGTextEditor&) override { heard ("textEditorFocusLost"); }
    void buttonClicked (SVGButton*) override { heard ("buttonClicked"); }
    void buttonStateChanged (SVGButton*) override { heard ("buttonStateChanged"); }
    void sliderValueChanged (SVGSlider*) override { heard ("sliderValueChanged"); }
    void sliderDragStarted (SVGSlider*) override { heard ("sliderDragStarted"); }
    void sliderDragEnded (SVGSlider*) override { heard ("sliderDragEnded"); }
    void comboBoxChanged (SVGComboBox*) override { heard ("comboBoxChanged"); }

    // Every override funnels here. Callbacks other than the watched one return at once. A widget
    // that fires several callbacks for one gesture therefore logs only the one under test, for
    // example a slider press that both starts and ends a drag.
    void heard (const char* callback)
    {
        if (watched != callback)
            return;

        log.add (name);

        // std::exchange empties the action before running it, so a later call of the same callback
        // cannot repeat the deletion or removal. The name is logged first, so the actor always
        // appears in the log, even when its action deletes the widget that is calling it.
        if (auto once = std::exchange (action, {}))
            once();
    }

    // `watched` is compared with the callback's name as a string; `name` is what lands in the log.
    juce::String name, watched;
    juce::StringArray& log;
    // Stays empty unless the scenario gives this probe the actor's role; set before the widget is
    // fired.
    std::function<void()> action;
};

/** Where the widgets live while a case runs: a skin root on the desktop (a combo box needs one
    to open its list in). */
struct Stage
{
    // Declared in this order so each member is built from the one before it, and destroyed in
    // reverse, with the input going before the window it drives.
    test::NullProcessor processor;
    test::RecordingEditor window { processor };
    test::UserInput input { window, { 100, 100, 400, 300 } };
};

/** A button of one grey look over (10, 10, 60, 20) with a label on it. */
std::unique_ptr<SVGButton> makeButton()
{
    // The label and image share the button's area in skin coordinates until the parts are made
    // relative.
    auto button = std::make_unique<SVGButton> ("button");
    const juce::Rectangle<int> area (10, 10, 60, 20);
    button->setStateImage (0, test::rectangle (area));
    auto label = std::make_unique<SVGLabel> ("buttonLabel", "old");
    label->setBounds (area);
    button->setStateLabel (0, std::move (label));
    button->setBounds (area);
    // Moves the image and label from skin coordinates into the button, by subtracting (10, 10).
    button->makeStatePartsRelative (area.getPosition());
    // Without this call no state image is attached to the button, so nothing would show and no
    // click could land on it.
    button->buttonStateChanged();
    return button;
}

/** A slider over (10, 40, 200, 10), range 0..10. */
std::unique_ptr<SVGSlider> makeSlider()
{
    auto slider = std::make_unique<SVGSlider> ("slider");
    // The slider's pieces lie over the strip (10, 40, 200, 10) with a 20 x 20 piece centred on its
    // middle line. The press point (60, 45) used below falls inside that strip.
    slider->setDrawables (nullptr, test::rectangle ({ 10, 40, 200, 10 }), test::rectangle ({ 10, 40, 200, 10 }),
                          test::rectangle ({ 10, 35, 20, 20 }), nullptr, nullptr, nullptr);
    slider->setRange (0, 10, 0);
    return slider;
}

/** A combo box folded at (100, 50, 80, 20) with items a, b, c; its list opens below it. */
std::unique_ptr<SVGComboBox> makeComboBox()
{
    // The folded button and the list item are built in skin coordinates and moved inside
    // themselves, as the skin factories do, before the box takes them.
    auto folded = std::make_unique<SVGButton> ("boxFolded");
    folded->setStateImage (0, test::rectangle ({ 100, 50, 80, 20 }));
    folded->setBounds (100, 50, 80, 20);
    folded->makeStatePartsRelative ({ 100, 50 });

    auto item = std::make_unique<SVGButton> ("boxItem");
    item->setStateImage (0, test::rectangle ({ 100, 62, 80, 20 }));
    item->setBounds (100, 62, 80, 20);
    item->makeStatePartsRelative ({ 100, 62 });

    auto box = std::make_unique<SVGComboBox> ("box");
    box->setDrawables (nullptr, test::rectangle ({ 100, 50, 80, 10 }), test::rectangle ({ 100, 60, 80, 4 }),
                       test::rectangle ({ 100, 84, 80, 6 }), std::move (folded), std::move (item));

    // Ids follow the position from 1, so a, b and c get 1, 2 and 3.
    for (const auto* text : { "a", "b", "c" })
        box->addItem (text, box->getNumItems() + 1);

    return box;
}

// A reference dynamic_cast throws std::bad_cast on the wrong type, so a table row that pairs the
// wrong maker with the wrong adder fails loudly.
template <class Widget>
Widget& as (juce::Component& widget)
{
    return dynamic_cast<Widget&> (widget);
}

/** One callback of one widget's list: how to make the widget, add and remove listeners, and make
    the widget call them as a user or a program would. */
struct Subject
{
    const char* callback;
    // Called once per scenario, so each case starts from a new widget with an empty listener list.
    std::function<std::unique_ptr<juce::Component>()> make;
    std::function<void (juce::Component&, Probe*)> add;
    // An empty `remove` makes the test skip the scenarios that remove listeners.
    std::function<void (juce::Component&, Probe*)> remove; ///< empty for lists without removal
    // Gets the Stage for rows that go through real mouse input rather than a direct call.
    std::function<void (juce::Component&, Stage&)> fire;
};

std::vector<Subject> subjects()
{
    const auto makeLabel = []() -> std::unique_ptr<juce::Component>
    {
        auto label = std::make_unique<SVGLabel> ("label", "old");
        // Editable, so showEditor really creates an editor and the editorShown and editorHidden
        // rows have something to report.
        label->setEditable (true);
        return label;
    };
    const auto addToLabel = [] (juce::Component& w, Probe* p) { as<SVGLabel> (w).addListener (p); };
    const auto removeFromLabel = [] (juce::Component& w, Probe* p) { as<SVGLabel> (w).removeListener (p); };

    const auto makeEditor = []() -> std::unique_ptr<juce::Component> { return std::make_unique<SVGTextEditor> ("editor", 0); };
    const auto addToEditor = [] (juce::Component& w, Probe* p) { as<SVGTextEditor> (w).addListener (p); };
    const auto removeFromEditor = [] (juce::Component& w, Probe* p) { as<SVGTextEditor> (w).removeListener (p); };

    const auto addToButton = [] (juce::Component& w, Probe* p) { as<SVGButton> (w).addListener (p); };
    const auto addToSlider = [] (juce::Component& w, Probe* p) { as<SVGSlider> (w).addListener (p); };
    // One press and release at the same point inside the slider both starts and ends a drag. The
    // two drag rows therefore share this, and the probe's filter picks the callback.
    const auto pressSlider = [] (juce::Component&, Stage& s)
    {
        s.input.press (s.window, { 60.0f, 45.0f });
        s.input.release (s.window, { 60.0f, 45.0f });
    };

    // labelTextChanged appears twice. It is heard once from a label and once from a button, whose
    // listeners hear the text change of the label it shows.
    return {
        { "labelTextChanged", makeLabel, addToLabel, removeFromLabel,
          [] (juce::Component& w, Stage&) { as<SVGLabel> (w).setText ("new", juce::sendNotification); } },
        { "editorShown", makeLabel, addToLabel, removeFromLabel,
          [] (juce::Component& w, Stage&) { as<SVGLabel> (w).showEditor(); } },
        { "editorHidden", makeLabel, addToLabel, removeFromLabel,
          [] (juce::Component& w, Stage&) { as<SVGLabel> (w).showEditor(); as<SVGLabel> (w).hideEditor (true); } },

        { "textEditorTextChanged", makeEditor, addToEditor, removeFromEditor,
          [] (juce::Component& w, Stage&) { as<SVGTextEditor> (w).insertTextAtCaret ("x"); } },
        { "textEditorReturnKeyPressed", makeEditor, addToEditor, removeFromEditor,
          [] (juce::Component& w, Stage&) { as<SVGTextEditor> (w).returnPressed(); } },
        { "textEditorEscapeKeyPressed", makeEditor, addToEditor, removeFromEditor,
          [] (juce::Component& w, Stage&) { as<SVGTextEditor> (w).escapePressed(); } },
        { "textEditorFocusLost", makeEditor, addToEditor, removeFromEditor,
          [] (juce::Component& w, Stage&) { as<SVGTextEditor> (w).focusLost (juce::Component::focusChangedDirectly); } },

        { "buttonClicked", makeButton, addToButton, {},
          [] (juce::Component&, Stage& s) { s.input.click (s.window, { 40.0f, 20.0f }); } },
        { "buttonStateChanged", makeButton, addToButton, {},
          [] (juce::Component& w, Stage&) { as<SVGButton> (w).setState (juce::Button::buttonOver); } },
        { "labelTextChanged", makeButton, addToButton, {},
          [] (juce::Component& w, Stage&) { as<SVGButton> (w).getShownLabel()->setText ("new", juce::sendNotification); } },

        { "sliderValueChanged", makeSlider, addToSlider, {},
          [] (juce::Component& w, Stage&) { as<SVGSlider> (w).setValue (5, juce::sendNotificationSync); } },
        { "sliderDragStarted", makeSlider, addToSlider, {}, pressSlider },
        { "sliderDragEnded", makeSlider, addToSlider, {}, pressSlider },

        { "comboBoxChanged", makeComboBox, [] (juce::Component& w, Probe* p) { as<SVGComboBox> (w).addListener (p); }, {},
          [] (juce::Component&, Stage& s)
          {
              // (140, 60) is the centre of the folded button (100, 50, 80, 20).
              s.input.click (s.window, { 140.0f, 60.0f });
              // Keeps the two clicks apart as separate gestures.
              s.input.pause();
              // y = 35 + 2 + 22 + 10 = 69, the centre of the second list entry, so the click
              // selects b.
              s.input.click (s.window, { 140.0f, 35.0f + 2.0f + 22.0f + 10.0f });
          } },
    };
}

// removeA removes probe A, the first one added, which is the last one called.
enum class Action { none, deleteWidget, removeSelf, removeA };

struct Scenario
{
    const char* what;
    // Index into the probes array, which holds A, B and C in the order they are added.
    int actor; ///< 0 A, 1 B, 2 C
    Action action;
    // Expected log joined with commas, in calling order.
    const char* heard;
};

// The scenarios show how the list behaves during a call. Listeners are called from the last added:
// C, B, A. Deleting the widget stops the calls at once. A listener removing itself does not
// disturb the others. B removing A, which has not been called yet, keeps A from being called.
TEST (ListenerTable, everyListCallsFromTheLastAddedAndStopsWhenItsWidgetIsDeleted)
{
    const Scenario scenarios[] = {
        { "nothing happens", 2, Action::none, "C,B,A" },
        { "C deletes the widget", 2, Action::deleteWidget, "C" },
        { "B deletes the widget", 1, Action::deleteWidget, "C,B" },
        { "C removes itself", 2, Action::removeSelf, "C,B,A" },
        { "B removes itself", 1, Action::removeSelf, "C,B,A" },
        { "B removes A", 1, Action::removeA, "C,B" },
    };

    for (const auto& subject : subjects())
    {
        for (const auto& scenario : scenarios)
        {
            // Removal scenarios need a remove function, which only the label and editor rows have.
            const auto removes = scenario.action == Action::removeSelf || scenario.action == Action::removeA;

            if (removes && ! subject.remove)
                continue;

            SCOPED_TRACE (juce::String (subject.callback) + ": " + scenario.what);
            // A new stage for every case, so a deleted widget or an open popup from an earlier
            // case cannot reach the next one.
            Stage stage;
            juce::StringArray log;
            Probe a ("A", subject.callback, log), b ("B", subject.callback, log), c ("C", subject.callback, log);
            Probe* probes[] = { &a, &b, &c };
            // Declared after the probes, so it is destroyed before them and never outlives the
            // listeners it points to.
            auto widget = subject.make();
            // Putting the widget on the window lets mouse input reach it and gives a combo box a
            // skin root to open its list in.
            stage.window.addAndMakeVisible (*widget);

            for (auto* probe : probes)
                subject.add (*widget, probe);

            // Neither null nor a listener already there is added.
            subject.add (*widget, nullptr);
            subject.add (*widget, &b);

            auto& actor = *probes[scenario.actor];

            switch (scenario.action)
            {
                case Action::none: break;
                // Captures the unique_ptr by reference. The reset frees the widget in the middle
                // of its own callback and leaves the pointer null for the final check.
                case Action::deleteWidget: actor.action = [&widget] { widget.reset(); }; break;
                // Both the subject and the actor outlive the call, since they live for the whole
                // iteration.
                case Action::removeSelf: actor.action = [&] { subject.remove (*widget, &actor); }; break;
                case Action::removeA: actor.action = [&] { subject.remove (*widget, &a); }; break;
            }

            // Some callbacks arrive after this returns, for example a combo box notifying later.
            // Hence the wait below.
            subject.fire (*widget, stage);
            // For example, "C,B" splits into {"C", "B"}, so the wait below ends after two names.
            const auto expected = juce::StringArray::fromTokens (scenario.heard, ",", "");
            tessaroon::test::pumpUntil ([&] { return log.size() >= expected.size(); }, 5000);
            // Lets the message loop run on, so a call that arrives late is caught as an extra log
            // entry rather than missed.
            tessaroon::test::pumpMessages (20); // room for a call that must not come

            EXPECT_EQ (log.joinIntoString (","), scenario.heard);
            // The widget is null exactly in the deletion scenarios. No other action may destroy
            // it.
            EXPECT_EQ (widget == nullptr, scenario.action == Action::deleteWidget);
        }
    }
}

/** A user action on the fixture skin that makes one widget call the skin's listener. */
struct RootCase
{
    // The call the skin records, as callback name then widget name.
    const char* heard;
    std::function<void (test::RecordingEditor&, juce::Component& window, test::UserInput&)> fire;
};

// The skin's own listener destroys the skin in each case. Each case checks that exactly the
// expected call was recorded and that the window is left with no children.
TEST (ListenerTable, theSkinsListenerMayDeleteTheSkinInEveryCallback)
{
    using Editor = test::RecordingEditor;
    using Input = test::UserInput;

    const RootCase cases[] = {
        { "buttonClicked recBars4", [] (Editor&, juce::Component& w, Input& in) { in.click (w, { 90.0f, 46.0f }); } },
        { "buttonClicked play", [] (Editor&, juce::Component& w, Input& in) { in.click (w, { 120.0f, 46.0f }); } },
        { "sliderValueChanged playGain", [] (Editor&, juce::Component& w, Input& in) { in.click (w, { 50.0f, 62.0f }); } },
        { "sliderValueChanged recBars",
          [] (Editor& skin, juce::Component& w, Input& in)
          {
              // Range 1 to 16 in steps of 1, so the up button has room to raise the value and a
              // change is reported.
              skin.findWidget<SVGSlider> ("recBars")->setRange (1, 16, 1);
              in.click (w, { 143.0f, 60.0f });  // its up button
          } },
        { "comboBoxChanged tag",
          [] (Editor& skin, juce::Component& w, Input& in)
          {
              auto* tag = skin.findWidget<SVGComboBox> ("tag");
              // The box starts without items here, so two are added to give the list entries to
              // pick.
              tag->addItem ("one", 1);
              tag->addItem ("two", 2);
              // Opens the list; the entry is then looked up as a component rather than by a point.
              in.click (w, { 170.0f, 15.0f });
              // buttons[1] is the second entry, "two", so the selection really changes.
              auto& entry = *tag->getPopup()->getList().buttons[1];
              in.pause();
              // Clicks the entry in its own coordinates, wherever the popup placed it.
              in.click (entry, entry.getLocalBounds().getCentre().toFloat());
          } },
        { "labelTextChanged fileName",
          [] (Editor& skin, juce::Component&, Input& in)
          {
              auto* label = skin.findWidget<SVGLabel> ("fileName");
              // A click on the label's text area opens its editor.
              in.click (*label, label->getTextArea().toFloat().getCentre());
              auto* editor = label->getCurrentTextEditor();
              // Typing before the editor has focus would send the keys elsewhere, so the test
              // waits for focus first.
              tessaroon::test::pumpUntil ([editor] { return editor->hasKeyboardFocus (false); }, 5000);
              in.type ("take");
              // Return commits the typed text, which makes the label report its change.
              in.key (Input::keyCode (juce::KeyPress::returnKey));
          } },
        { "mouseDown Root", [] (Editor&, juce::Component& w, Input& in) { in.click (w, { 5.0f, 95.0f }); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.heard);
        tessaroon::test::CapturingLogger quiet;
        test::NullProcessor processor;
        // Held in a unique_ptr so the callback below can destroy it.
        auto skin = std::make_unique<Editor> (processor);
        skin->loadSVG (test::fixtureSkin());
        skin->setSize (200, 100);
        // A plain component as the window. Once the skin is destroyed it is no longer a child,
        // which the last check reads.
        juce::Component window;
        Input input (window, { 100, 100, 200, 100 });
        window.addAndMakeVisible (*skin);

        juce::String heard;
        skin->onCall = [&]
        {
            // `calls` belongs to the skin, so it is copied out before the reset frees it.
            heard = skin->calls.joinIntoString (",");
            skin.reset();
        };

        c.fire (*skin, window, input);
        // Waits up to 5000 for the deletion, which may come after an asynchronous notification.
        EXPECT_TRUE (tessaroon::test::pumpUntil ([&] { return skin == nullptr; }, 5000));
        tessaroon::test::pumpMessages (20);
        EXPECT_EQ (heard, c.heard);
        EXPECT_EQ (window.getNumChildComponents(), 0);
    }
}

} // namespace
} // namespace zan
