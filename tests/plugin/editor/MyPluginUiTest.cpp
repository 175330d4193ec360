/*
 * Tests the plugin editor window against its processor. It covers how the window size sets the UI
 * scale, font heights, resize corner and dialog bounds, and the 20 to 5000 pixel limits that apply
 * to dragging, host requests and stored sizes. Other tests check that the size is stored without
 * counting as a parameter change, that an open dialog dims the view and may grow the window, and
 * how editor ticks time the busy message. OpenEditor builds the editor through the processor and
 * deletes it after editorBeingDeleted. Dialogs open on the processor's dialog and are waited for
 * by pumping messages.
 */
#include <editor/EditorFactory.h>
#include <editor/MyPluginUi.h>
#include <editor/ProductWebPage.h>

#include <PeerEvents.h>
#include <StderrCapture.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <climits>

namespace tessaroon
{
namespace
{

using PluginParameters::DialogComponent;

/** An editor made as a host makes it, deleted as a host deletes it (editorBeingDeleted first). */
struct OpenEditor
{
    explicit OpenEditor (MyPluginProcessor& p) : processor (p)
    {
        installEditorFactory();
        // The processor is asked for its editor as a host asks, and the dynamic_cast yields null
        // unless the editor is a MyPluginUi.
        editor.reset (dynamic_cast<MyPluginUi*> (processor.createEditorIfNeeded()));
    }

    ~OpenEditor() { close(); }

    void close()
    {
        // A second call does nothing, so an explicit close and the destructor can both run.
        if (editor == nullptr)
            return;

        // The processor is told first, while the editor still exists, which is the order a host
        // uses.
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    /** Puts the editor in a window of its own on the test display. */
    void show()
    {
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
    }

    // The main view is taken to be the editor's first child.
    juce::Component& mainView() const { return *editor->getChildComponent (0); }

    juce::Component* corner() const
    {
        // The corner is found by type among the editor's children, and the result is null if there
        // is none.
        for (auto* child : editor->getChildren())
            if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
                return child;

        return nullptr;
    }

    MyPluginProcessor& processor;
    std::unique_ptr<MyPluginUi> editor;
};

/** Opens the processor's dialog on content, as the settings button or a MIDI-learn menu does. */
void openDialog (MyPluginProcessor& processor, PluginParameters::DialogComponentContent& content,
                 int width, int height, bool withCancel = false)
{
    processor.dialog.setContent (&content, "Ok", "Cancel");
    processor.dialog.showDialog (width, height, true, withCancel, false, false);
}

void pressOk (MyPluginProcessor& processor)
{
    // OK is clicked through the dialog's own handler, with no mouse events.
    processor.dialog.buttonClicked (processor.dialog.okButton.get());
}

bool waitForDialogVisible (const MyPluginProcessor& processor, bool visible)
{
    // The message loop is pumped for up to 10000 ms until the dialog's visibility matches, and the
    // result is false on timeout.
    return test::pumpUntil ([&] { return processor.dialog.isVisible() == visible; }, 10000);
}

juce::Colour paintedColour (juce::Component& component)
{
    // Only the component's own paint runs, into a transparent 8 x 8 image, whatever the
    // component's bounds, and a pixel inside that image is read.
    juce::Image image (juce::Image::ARGB, 8, 8, true);
    juce::Graphics g (image);
    component.paint (g);
    return image.getPixelAt (4, 4);
}

TEST (EditorWindow, theSizeGivesTheScaleTheFontHeightsAndTheCorner)
{
    struct Case
    {
        int width, height;
        float scale, fontHeight;
        int cornerSide;
    };

    // The cases fit scale = min(width / 732, height / 630), a font height of 14 x scale and a
    // corner side of 16 x scale in whole pixels, at least 5. So 840 x 594 gives 594 / 630 ≈ 0.943,
    // fonts of 13.2 and a corner of 15. 1464 x 1260 gives 2, 28 and 32, and 100 x 60 gives 1.52,
    // which is kept at 5.
    const Case cases[] {
        { 840, 594, 594.0f / 630.0f, 13.2f, 15 }, // the default size: the height decides
        { 1464, 1260, 2.0f, 28.0f, 32 },
        { 2000, 630, 1.0f, 14.0f, 16 },            // a wide window: the height decides
        { 732, 2000, 1.0f, 14.0f, 16 },            // a tall one: the width decides
        { 100, 60, 60.0f / 630.0f, 1.3333f, 5 },   // 16 x scale near 2: the corner keeps 5
    };

    MyPluginProcessor processor (true);
    OpenEditor open (processor);
    auto& editor = *open.editor;
    auto* corner = open.corner();
    ASSERT_NE (corner, nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        editor.setSize (c.width, c.height);

        // The scale reaches both the processor and its dialog, and each of the four
        // look-and-feels' font heights follows it.
        EXPECT_FLOAT_EQ (processor.uiScale, c.scale);
        EXPECT_FLOAT_EQ (processor.dialog.scale, c.scale);
        EXPECT_EQ (open.mainView().getBounds(), editor.getLocalBounds());

        for (float height : { processor.lookAndFeel.fontHeight, processor.minimalFeel.fontHeight,
                              processor.dialog.toggleLookAndFeel.fontHeight,
                              dynamic_cast<MyLookAndFeel&> (editor.getLookAndFeel()).fontHeight })
            EXPECT_NEAR (height, c.fontHeight, 1.0e-4f);

        // The corner sits flush in the window's bottom right.
        EXPECT_EQ (corner->getBounds(), juce::Rectangle<int> (c.width - c.cornerSide, c.height - c.cornerSide,
                                                             c.cornerSide, c.cornerSide));
    }
}

TEST (EditorWindow, theDialogIsScaledCentredAndNeverLargerThanTheWindow)
{
    struct Case
    {
        int width, height, contentWidth, contentHeight;
        juce::Rectangle<int> bounds;
    };

    // The cases fit a dialog of the content plus 11 x 46 pixels, all times the scale, centred in
    // the window. At 732 x 630 and scale 1, 200 x 50 becomes 211 x 96 at (261, 267). At scale 2,
    // 350 x 150 becomes 722 x 392. Content larger than the window is clipped to it.
    const Case cases[] {
        { 732, 630, 200, 50, { 261, 267, 211, 96 } },   // the busy message at scale 1
        { 840, 594, 500, 520, { 179, 30, 482, 534 } },  // the settings page at the default size
        { 1464, 1260, 350, 150, { 371, 434, 722, 392 } },
        { 732, 630, 1000, 700, { 0, 0, 732, 630 } },    // clipped to the window, centred
    };

    MyPluginProcessor processor (true);
    OpenEditor open (processor);
    PluginParameters::DialogComponentContent content;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.contentWidth) + " x " + juce::String (c.contentHeight));
        open.editor->setSize (c.width, c.height);
        openDialog (processor, content, c.contentWidth, c.contentHeight);
        ASSERT_TRUE (waitForDialogVisible (processor, true));

        EXPECT_EQ (processor.dialog.getBounds(), c.bounds);
        EXPECT_EQ (processor.dialog.getParentComponent(), open.editor.get());
        // The MIDI-learn size stays 350 x 150 whatever content is shown.
        EXPECT_EQ (processor.dialog.midiLearnWidth, 350);
        EXPECT_EQ (processor.dialog.midiLearnHeight, 150);

        // The dialog is closed after each case, so the next one opens it from closed.
        pressOk (processor);
        ASSERT_TRUE (waitForDialogVisible (processor, false));
    }
}

TEST (EditorWindow, theCornerKeepsTheWindowWithinItsLimits)
{
    struct Case
    {
        juce::Point<int> drag;
        int width, height;
    };

    // The window keeps 20 to 5000 pixels a side. From 840 x 594, a drag of (-900, -900) stops at
    // 20 x 20, (4200, 4500) stops at 5000 x 5000, and (-300, 100) lands at 540 x 694.
    const Case cases[] {
        { { -900, -900 }, 20, 20 },     // towards 19 x 19 and below
        { { 4200, 4500 }, 5000, 5000 }, // towards 5001 x 5001 and beyond
        { { -300, 100 }, 540, 694 },    // within the limits, followed exactly
    };

    MyPluginProcessor processor (true);
    OpenEditor open (processor);
    open.show();
    auto& editor = *open.editor;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.drag.toString());
        editor.setSize (840, 594);
        auto* corner = open.corner();
        ASSERT_NE (corner, nullptr);
        const auto grip = corner->getLocalBounds().getCentre();
        // The corner is dragged from its centre through the window's peer, as a mouse would drag
        // it.
        test::PeerEvents::drag (*corner, grip, grip + c.drag);

        EXPECT_EQ (editor.getWidth(), c.width);
        EXPECT_EQ (editor.getHeight(), c.height);
    }

    // A host asks through the same limits.
    editor.setBoundsConstrained ({ 0, 0, 19, 5001 });
    // A host asking for 19 x 5001 gets the nearest size within the limits.
    EXPECT_EQ (editor.getBounds().getWidth(), 20);
    EXPECT_EQ (editor.getBounds().getHeight(), 5000);
    EXPECT_TRUE (editor.isResizable());
}

TEST (EditorWindow, aStoredSizeOutsideTheLimitsOpensWithinThem)
{
    // The stored size comes from a host's state or the default settings.
    struct Case
    {
        int storedWidth, storedHeight, width, height;
    };

    // A stored size is clamped to the same limits and the clamped size is written back to the
    // processor, so INT_MAX x 100000 opens at 5000 x 5000.
    const Case cases[] {
        { 840, 594, 840, 594 },
        { 0, -5, 20, 20 },
        { 19, 5001, 20, 5000 },
        { INT_MAX, 100000, 5000, 5000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.storedWidth) + " x " + juce::String (c.storedHeight));
        // A fresh processor per case lets each editor open from its own stored size.
        MyPluginProcessor processor (true);
        processor.lastUIWidth = c.storedWidth;
        processor.lastUIHeight = c.storedHeight;
        OpenEditor open (processor);

        EXPECT_EQ (open.editor->getWidth(), c.width);
        EXPECT_EQ (open.editor->getHeight(), c.height);
        EXPECT_EQ (processor.lastUIWidth, c.width);
        EXPECT_EQ (processor.lastUIHeight, c.height);
    }
}

/** Counts the parameter changes that reach the engine. */
struct CountingProcessor : MyPluginProcessor
{
    CountingProcessor() : MyPluginProcessor (true) {}

    void parameterChanged (int paramIndex, int source) override
    {
        ++changes;
        MyPluginProcessor::parameterChanged (paramIndex, source);
    }

    int changes = 0;
};

TEST (EditorWindow, theSizeIsKeptWithoutAChangeAndTravelsWithTheState)
{
    juce::MemoryBlock state;

    {
        CountingProcessor processor;
        OpenEditor open (processor);
        // The flags and the count are cleared first, so anything the resize raises is seen.
        processor.setChangedFlags (false, true);
        processor.changes = 0;

        open.editor->setSize (1000, 700);

        EXPECT_EQ (processor.lastUIWidth, 1000);
        EXPECT_EQ (processor.lastUIHeight, 700);
        // Storing the size neither reaches parameterChanged nor marks the size parameters changed
        // for the UI.
        EXPECT_EQ (processor.changes, 0);
        EXPECT_FALSE (processor.getParam (MyPluginProcessor::lastUIWidthIndex)->changedForUi);
        EXPECT_FALSE (processor.getParam (MyPluginProcessor::lastUIHeightIndex)->changedForUi);
        processor.getStateInformation (state);
    }

    MyPluginProcessor restored (true);
    // A new processor restored from the saved state opens its editor at 1000 x 700.
    restored.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    OpenEditor reopened (restored);
    EXPECT_EQ (reopened.editor->getBounds(), juce::Rectangle<int> (0, 0, 1000, 700));
}

TEST (EditorWindow, theEditorAndItsViewPaintTheirBackgrounds)
{
    MyPluginProcessor processor (true);
    OpenEditor open (processor);

    // The editor and its main view each fill with their own background colour.
    EXPECT_EQ (paintedColour (*open.editor), juce::Colour (0xff111111));
    EXPECT_EQ (paintedColour (open.mainView()), juce::Colour (0xff0a0a0a));
}

TEST (EditorWindow, theSkinStretchedIntoAnExtremeWindowPaintsWithoutAnAssertion)
{
    // At 5000 x 27 the start mode's text is drawn under a pixel high, where JUCE's glyph
    // rasteriser asserted.
    test::StderrCapture stderrText;
    MyPluginProcessor processor (true);
    OpenEditor open (processor);

    // An extremely flat window and an extremely tall one are each ticked and drawn whole; the
    // snapshot width shows the drawing ran at that size.
    for (const auto size : { juce::Point<int> (5000, 27), juce::Point<int> (5000, 20), juce::Point<int> (27, 5000) })
    {
        open.editor->setSize (size.x, size.y);
        open.editor->timerCallback();
        const auto image = open.editor->createComponentSnapshot (open.editor->getLocalBounds());
        EXPECT_EQ (image.getWidth(), size.x);
    }

    // Any JUCE assertion text on stderr during painting fails the test.
    EXPECT_FALSE (stderrText.text().contains ("JUCE Assertion")) << stderrText.text();
}

TEST (EditorWindow, anOpenDialogDimsTheViewAndLendsTheWindowHeight)
{
    struct Case
    {
        const char* name;
        int height;
        int heightWhileOpen;
        int widthChangedWhileOpen; ///< 0: the user leaves the size alone
        int heightAfter;
    };

    // A window lower than 220 grows to 220 while the dialog is open and returns to its height
    // afterwards. If the user resized it meanwhile, it keeps 220. At 300, nothing changes.
    const Case cases[] {
        { "low window", 200, 220, 0, 200 },
        { "high enough", 300, 300, 0, 300 },
        { "resized by the user meanwhile", 200, 220, 900, 220 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MyPluginProcessor processor (true);
        OpenEditor open (processor);
        auto& editor = *open.editor;
        editor.setSize (840, c.height);
        auto& view = open.mainView();

        openDialog (processor, processor.settingsComponent, 500, 520);
        ASSERT_TRUE (waitForDialogVisible (processor, true));
        EXPECT_EQ (editor.getHeight(), c.heightWhileOpen);
        // While the dialog is open, the view is drawn at 0.2 alpha and takes no clicks, either for
        // itself or for its children.
        EXPECT_FLOAT_EQ (view.getAlpha(), 0.2f);
        bool childrenClick = true;
        bool viewClicks = true;
        view.getInterceptsMouseClicks (viewClicks, childrenClick);
        EXPECT_FALSE (viewClicks);
        EXPECT_FALSE (childrenClick);

        // Only the width changes, and per the case that is enough for the grown height to stay
        // after the dialog closes.
        if (c.widthChangedWhileOpen != 0)
            editor.setSize (c.widthChangedWhileOpen, editor.getHeight());

        pressOk (processor);
        ASSERT_TRUE (waitForDialogVisible (processor, false));
        EXPECT_EQ (editor.getHeight(), c.heightAfter);
        EXPECT_FLOAT_EQ (view.getAlpha(), 1.0f);
        view.getInterceptsMouseClicks (viewClicks, childrenClick);
        EXPECT_TRUE (viewClicks);
        EXPECT_TRUE (childrenClick);
    }
}

TEST (EditorWindow, theBusyMessageShowsWithoutButtonsAndClosesOnTheTickAfterTheWork)
{
    MyPluginProcessor processor (true);
    OpenEditor open (processor);
    auto& editor = *open.editor;
    editor.setSize (732, 630);
    auto& dialog = processor.dialog;

    // The text is set before busy, and it is the editor's tick that opens the message.
    processor.setBusyText ("Loading file ...");
    processor.busy = true;
    editor.timerCallback();

    EXPECT_EQ (dialog.getContent(), &processor.dialogText);
    EXPECT_EQ (processor.dialogText.label->getText(), "Loading file ...");
    ASSERT_TRUE (waitForDialogVisible (processor, true));
    // These are the 211 x 96 bounds that a 200 x 50 content gets at scale 1.
    EXPECT_EQ (dialog.getBounds().getWidth(), 211);
    EXPECT_EQ (dialog.getBounds().getHeight(), 96);

    // The busy message shows no OK, Cancel or don't-show-again button.
    for (auto* button : std::initializer_list<juce::Component*> { dialog.okButton.get(), dialog.cancelButton.get(),
                                                                  dialog.dontShowAgainButton.get() })
        EXPECT_FALSE (button->isVisible());

    // The message follows the engine's text while the work goes on.
    processor.setBusyText ("Resampling player ...");
    // Each tick copies the engine's current busy text into the label, while the dialog stays open.
    editor.timerCallback();
    EXPECT_EQ (processor.dialogText.label->getText(), "Resampling player ...");
    EXPECT_EQ (dialog.state, DialogComponent::stateOpen);

    processor.busy = false;
    // The first tick after busy clears closes the dialog and marks the text content closed.
    editor.timerCallback();
    EXPECT_EQ (dialog.state, DialogComponent::stateClosed);
    EXPECT_TRUE (processor.dialogText.closed);
    EXPECT_TRUE (waitForDialogVisible (processor, false));
}

TEST (EditorWindow, theBusyMessageWaitsUntilAnotherContentIsClosed)
{
    MyPluginProcessor processor (true);
    OpenEditor open (processor);
    auto& editor = *open.editor;
    auto& settings = processor.settingsComponent;
    processor.setBusyText ("Loading file ...");

    // Still busy when the other content closes: the message follows on the next tick.
    openDialog (processor, settings, 500, 520);
    processor.busy = true;
    editor.timerCallback();
    // Two ticks while busy leave the settings in place, and the busy content stays closed behind
    // them.
    editor.timerCallback();
    EXPECT_EQ (processor.dialog.getContent(), &settings);
    EXPECT_FALSE (settings.closed);
    EXPECT_TRUE (processor.dialogText.closed);

    pressOk (processor);
    // One tick after OK brings up the busy message in the settings' place.
    editor.timerCallback();
    EXPECT_EQ (processor.dialog.getContent(), &processor.dialogText);
    EXPECT_FALSE (processor.dialogText.closed);
    EXPECT_EQ (processor.dialog.state, DialogComponent::stateOpen);

    processor.busy = false;
    editor.timerCallback();
    EXPECT_EQ (processor.dialog.state, DialogComponent::stateClosed);

    // Work that ended while the other content was open leaves nothing to show.
    openDialog (processor, settings, 500, 520);
    // Here busy is set and cleared while the settings are open, so the tick after they close opens
    // nothing.
    processor.busy = true;
    editor.timerCallback();
    processor.busy = false;
    editor.timerCallback();
    pressOk (processor);
    editor.timerCallback();
    EXPECT_TRUE (processor.dialogText.closed);
    EXPECT_EQ (processor.dialog.state, DialogComponent::stateClosed);
}

TEST (EditorWindow, aDialogLeftOpenIsShownAgainByTheNextEditor)
{
    MyPluginProcessor processor (true);
    auto open = std::make_unique<OpenEditor> (processor);
    openDialog (processor, processor.settingsComponent, 500, 520);
    ASSERT_TRUE (waitForDialogVisible (processor, true));
    std::vector<juce::Component*> views { processor.playingThumbnails[0].get(), processor.playingThumbnails[1].get(),
                                          &processor.recordingThumbnails[0], &processor.recordingThumbnails[1] };

    // Deleting the editor leaves the dialog open, still holding the settings.
    open.reset();

    // The processor's parts outlive the editor, detached from it.
    EXPECT_EQ (processor.dialog.getParentComponent(), nullptr);
    EXPECT_EQ (processor.dialog.state, DialogComponent::stateOpen);
    EXPECT_EQ (processor.dialog.getContent(), &processor.settingsComponent);

    for (auto* view : views)
        EXPECT_EQ (view->getParentComponent(), nullptr);

    // No listener is left behind: a message now reaches no deleted editor.
    processor.dialog.sendSynchronousChangeMessage();

    // A new editor adopts the open dialog and shows it. It dims its own view to 0.2 and places the
    // dialog as before, at 482 x 534 and (179, 30) in the default 840 x 594 window.
    OpenEditor reopened (processor);
    EXPECT_EQ (processor.dialog.getParentComponent(), reopened.editor.get());
    EXPECT_TRUE (processor.dialog.isVisible());
    EXPECT_FLOAT_EQ (reopened.mainView().getAlpha(), 0.2f);
    EXPECT_EQ (processor.dialog.getBounds(), juce::Rectangle<int> (179, 30, 482, 534));
}

TEST (EditorWindow, focusIsTakenOnTheFirstTickOnWhichTheWindowShows)
{
    test::StderrCapture stderrText;
    MyPluginProcessor processor (true);
    OpenEditor open (processor);
    auto& editor = *open.editor;

    // A tick before the window shows leaves keyboard focus unwanted.
    editor.timerCallback();
    EXPECT_FALSE (editor.getWantsKeyboardFocus());

    open.show();
    // The first tick with the window showing asks for focus. Gaining it takes message-loop passes,
    // so the test waits up to 10 s for it.
    editor.timerCallback();
    EXPECT_TRUE (editor.getWantsKeyboardFocus());
    EXPECT_TRUE (test::pumpUntil ([&] { return editor.hasKeyboardFocus (true); }, 10000));

    EXPECT_FALSE (stderrText.text().contains ("JUCE Assertion")) << stderrText.text();
}

TEST (EditorWindow, theProductPageIsASecureAddressOnTheSite)
{
    const auto address = getProductWebPageUrl();
    // The address must use https, end in the product's folder with no doubled slash before it, and
    // parse as a well-formed URL.
    EXPECT_TRUE (address.startsWith ("https://")) << address;
    EXPECT_TRUE (address.endsWith ("/tessaroon/")) << address;
    EXPECT_FALSE (address.contains ("//tessaroon/")) << address;
    EXPECT_TRUE (juce::URL (address).isWellFormed()) << address;
}

} // namespace
} // namespace tessaroon
