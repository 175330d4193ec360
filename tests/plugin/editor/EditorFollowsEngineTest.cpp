// The editor in a window on the test display, driven by clicks and keys through the window's
// peer while the engine changes under it: what it shows follows what the engine runs, and a
// change from outside never throws away what the musician is typing. The renders are written
// for a look.

#include "EditorRig.h"

#include <LoopFixtures.h>
#include <PeerEvents.h>
#include <Renders.h>
#include <TestSupport.h>
#include <UserInput.h>

#include <gtest/gtest.h>

namespace tessaroon
{
namespace
{

using P = MyPluginProcessor;

/** An editor on a processor, as a host makes it. */
struct EditorWindow : test::EditorRig
{
    /** Pixels that differ between two pictures within the component's area. */
    int differingPixels (const juce::Image& a, const juce::Image& b, const juce::Component& within) const
    {
        return test::differingPixels (a, b, editor->getLocalArea (&within, within.getLocalBounds()));
    }
};

TEST (SettingsPageWhileRunning, showsTheTimeSignatureTheEngineTakesOverFromTheHostMidRun)
{
    EditorWindow e;
    test::BlockDriver driver (e.processor, 48000.0, 480);
    zan::test::UserInput input (*e.editor, { 50, 50, 840, 594 });
    auto& numerator = e.processor.settingsComponent.getTimeSigNumComboBox();

    test::PeerEvents::click (*e.view().getWidgets().settings);
    ASSERT_TRUE (test::pumpUntil ([&] { return e.processor.dialog.isVisible(); }, 20000));
    ASSERT_TRUE (numerator.isShowing());

    // A run in 4/4 that follows the host.
    driver.head.play (0.0);
    ASSERT_TRUE (driver.runUntil ([&] { return e.processor.takeRunning; }, 96000));
    e.editor->timerCallback();
    ASSERT_EQ (numerator.getText(), "4");

    // The host goes to 3/4 in the middle of the take; the page looks before the engine takes it.
    driver.head.numerator = 3;
    driver.runBlock();
    e.editor->timerCallback();
    EXPECT_EQ (numerator.getText(), "4") << "the engine still runs in 4/4";

    const int boundaries = e.processor.takeCycle.getBoundaryCount();
    ASSERT_TRUE (driver.runUntil ([&] { return e.processor.takeCycle.getBoundaryCount() > boundaries; }, 96000));
    ASSERT_EQ (e.processor.currentTimeSigNum, 3);
    e.editor->timerCallback();
    const auto shown = e.render ("settings-after-host-metre-change");

    EXPECT_EQ (numerator.getText(), "3");
    EXPECT_EQ (e.processor.timeSigNum, 3) << "the page wrote nothing back";

    // What the list draws is its "3": as it draws "4" the picture differs, as "3" it is the same.
    numerator.setText ("4", juce::dontSendNotification);
    EXPECT_GT (e.differingPixels (shown, e.render ("settings-metre-as-4"), numerator), 10);
    numerator.setText ("3", juce::dontSendNotification);
    EXPECT_EQ (e.differingPixels (shown, e.render ("settings-metre-as-3"), numerator), 0);
}

TEST (NameFieldWhileTyping, aStateLoadedMeanwhileLeavesTheTypingToTheMusician)
{
    using zan::test::UserInput;

    // The state a host loads while the musician types: another name, and another take length.
    P other (true);
    test::set (other, P::fileNameIndex, "from-the-state");
    test::set (other, P::recBarsIndex, 8);
    juce::MemoryBlock state;
    other.getStateInformation (state);

    struct Case
    {
        const char* what;
        int key;
        const char* name; // fileName once the key closed the field
    };

    for (const auto& c : { Case { "Return commits the typing", juce::KeyPress::returnKey, "drums" },
                           Case { "Escape leaves the state's name", juce::KeyPress::escapeKey, "from-the-state" } })
    {
        SCOPED_TRACE (c.what);
        EditorWindow e;
        UserInput input (*e.editor, { 50, 50, 840, 594 });
        e.editor->timerCallback(); // the window's first tick on the screen takes the focus
        auto& field = *e.view().getWidgets().fileName;

        input.click (field, field.getTextArea().toFloat().getCentre());
        ASSERT_NE (field.getCurrentTextEditor(), nullptr);
        ASSERT_TRUE (test::pumpUntil ([&] { return field.getCurrentTextEditor()->hasKeyboardFocus (false); }, 5000));
        input.key (UserInput::command ('a'));
        input.type ("drums");
        const auto typing = e.render ("name-field-typing");

        e.processor.setStateInformation (state.getData(), (int) state.getSize());
        e.editor->timerCallback();
        const auto afterLoad = e.render ("name-field-typing-after-state-load");

        ASSERT_EQ (e.processor.recBars, 8) << "the state was loaded and shown";
        ASSERT_NE (field.getCurrentTextEditor(), nullptr) << "the field is still being edited";
        EXPECT_EQ (field.getText (true), "drums");
        EXPECT_EQ (e.differingPixels (typing, afterLoad, field), 0) << "the field looks as it did";

        input.key (UserInput::keyCode (c.key));
        ASSERT_TRUE (test::pumpUntil ([&] { return field.getCurrentTextEditor() == nullptr; }, 5000));
        e.editor->timerCallback();
        EXPECT_EQ (e.processor.fileName, c.name);
        EXPECT_EQ (field.getText(), c.name);
        input.pause();
    }
}

} // namespace
} // namespace tessaroon
