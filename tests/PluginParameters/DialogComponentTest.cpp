// The overlay dialog: construction, layout at several scales, the opening and closing protocol
// with its change messages, the "Don't show again" toggle, replaced and destroyed contents, its
// drawing, and clicks through a real window.

#include "DialogTestSupport.h"

#include <DialogComponentText.h>
#include <PeerEvents.h>
#include <TestSupport.h>
#include <TypefaceRegistry.h>

#include <optional>

using namespace PluginParameters;
using namespace tessaroon::test;

namespace
{
    using Hooks = std::vector<std::string>;

    /** Puts content into the dialog and opens it, sized as an editor would. */
    void openOn (DialogComponent& dialog, DialogComponentContent& content, int w, int h, bool ok, bool cancel,
                 bool dontShowAgain = false)
    {
        // showDialog is asked to open without sending its message at once. setSize triggers
        // resized only when the size changes, so resized is called directly to make sure the
        // layout runs.
        dialog.setContent (&content, "Ok", "Cancel");
        dialog.showDialog (w, h, ok, cancel, dontShowAgain, false);
        dialog.setSize (dialog.dialogWidth, dialog.dialogHeight);
        dialog.resized();
    }
}

TEST (Dialog, isBuiltClosedWithItsButtonsSizesAndToggleColours)
{
    DialogComponent dialog;

    // A fresh dialog is 400 by 100 and closed with no content, and its toggle uses the dialog's
    // own look.
    EXPECT_EQ (dialog.okButton->getButtonText(), "OK");
    EXPECT_EQ (dialog.cancelButton->getButtonText(), "Cancel");
    EXPECT_EQ (dialog.dontShowAgainButton->getButtonText(), "Don't show again");
    EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (0, 0, 400, 100));
    EXPECT_EQ (dialog.dialogWidth, 400);
    EXPECT_EQ (dialog.dialogHeight, 100);
    EXPECT_EQ (dialog.midiLearnWidth, 320);
    EXPECT_EQ (dialog.midiLearnHeight, 250);
    EXPECT_EQ (dialog.state, DialogComponent::stateClosed);
    EXPECT_EQ (dialog.getContent(), nullptr);

    auto& toggle = *dialog.dontShowAgainButton;
    EXPECT_EQ (&toggle.getLookAndFeel(), &dialog.toggleLookAndFeel);
    EXPECT_EQ (toggle.findColour (juce::ToggleButton::textColourId).getARGB(), 0xffffffffu);
    EXPECT_EQ (toggle.findColour (juce::ToggleButton::tickColourId).getARGB(), 0xfff5f5f5u);
    EXPECT_EQ (toggle.findColour (juce::ToggleButton::tickDisabledColourId).getARGB(), 0xff808080u);
}

TEST (Dialog, setContentNamesTheButtons)
{
    DialogComponent dialog;
    ProbeContent content;

    // setContent renames both buttons and makes the dialog the content's parent.
    dialog.setContent (&content, "Ok", "Abort");

    EXPECT_EQ (dialog.okButton->getButtonText(), "Ok");
    EXPECT_EQ (dialog.cancelButton->getButtonText(), "Abort");
    EXPECT_EQ (dialog.getContent(), &content);
    EXPECT_EQ (content.getParentComponent(), &dialog);
}

TEST (Dialog, laysOutContentAndButtonsForEachKindOfContent)
{
    using R = juce::Rectangle<int>;

    struct Case
    {
        const char* what;
        int w, h;
        float scale;
        bool ok, cancel;
        R dialogSize, okBounds, cancelBounds, contentBounds;
        std::optional<R> labelBounds;
    };

    // At scale 1 the dialog is the content size plus 11 wide and 46 tall. Content sits at (5, 5),
    // one pixel wider than asked. OK and Cancel are 60 × 26 with a 4-pixel gap, centred: (361 −
    // 124) / 2 = 118 and 118 + 64 = 182, at y = 5 + 150 + 5. Scale 2 doubles every figure. Without
    // buttons the content grows 36 taller and the label keeps a 10-pixel inset, so 201 × 86
    // becomes 181 × 66. A lone OK is centred: (511 − 60) / 2 = 225.
    const Case cases[] {
        { "OK and Cancel", 350, 150, 1.0f, true, true, { 361, 196 }, { 118, 160, 60, 26 }, { 182, 160, 60, 26 }, { 5, 5, 351, 150 }, {} },
        { "at scale 2", 350, 150, 2.0f, true, true, { 722, 392 }, { 237, 320, 120, 52 }, { 365, 320, 120, 52 }, { 10, 10, 702, 300 }, {} },
        { "message, no buttons", 200, 50, 1.0f, false, false, { 211, 96 }, {}, {}, { 5, 5, 201, 86 }, R { 10, 10, 181, 66 } },
        { "settings, OK only", 500, 520, 1.0f, true, false, { 511, 566 }, { 225, 530, 60, 26 }, {}, { 5, 5, 501, 520 }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        DialogComponent dialog;
        DialogComponentText content;
        dialog.scale = c.scale;

        openOn (dialog, content, c.w, c.h, c.ok, c.cancel);

        EXPECT_EQ (dialog.getLocalBounds(), c.dialogSize);
        EXPECT_EQ (dialog.okButton->isVisible(), c.ok);
        EXPECT_EQ (dialog.cancelButton->isVisible(), c.cancel);
        EXPECT_FALSE (dialog.dontShowAgainButton->isVisible());

        if (c.ok)
        {
            EXPECT_EQ (dialog.okButton->getBounds(), c.okBounds);
        }

        if (c.cancel)
        {
            EXPECT_EQ (dialog.cancelButton->getBounds(), c.cancelBounds);
        }

        EXPECT_EQ (content.getBounds(), c.contentBounds);

        if (c.labelBounds)
        {
            EXPECT_EQ (content.label->getBounds(), *c.labelBounds);
        }
    }
}

TEST (Dialog, showDialogWithoutContentDoesNothing)
{
    DialogComponent dialog;
    ChangeCounter messages (dialog);

    // Without content, neither the synchronous nor the asynchronous call opens, resizes or sends a
    // message.
    dialog.showDialog (350, 150, true, true, false, true);
    dialog.showDialog (350, 150, true, true, false, false);
    pumpMessages (50);

    EXPECT_EQ (dialog.state, DialogComponent::stateClosed);
    EXPECT_EQ (dialog.dialogWidth, 400);
    EXPECT_EQ (messages.count, 0);
}

TEST (Dialog, showDialogOpensWithOneMessageSynchronousOrNot)
{
    for (const bool synchronous : { true, false })
    {
        SCOPED_TRACE (synchronous ? "synchronous" : "asynchronous");
        DialogComponent dialog;
        ProbeContent content;
        ChangeCounter messages (dialog);
        dialog.setContent (&content, "Ok", "Cancel");

        dialog.showDialog (350, 150, true, true, false, synchronous);

        // The synchronous open sends its message during the call, and the other only once messages
        // are pumped. Either way there is exactly one message and one "shown".
        EXPECT_EQ (messages.count, synchronous ? 1 : 0);
        EXPECT_TRUE (pumpUntil ([&] { return messages.count > 0; }, 5000));
        EXPECT_EQ (messages.count, 1);
        EXPECT_EQ (dialog.state, DialogComponent::stateOpen);
        EXPECT_FALSE (content.closed);
        EXPECT_EQ (content.hooks, Hooks ({ "shown" }));
        EXPECT_FALSE (dialog.isVisible() && dialog.getParentComponent() != nullptr); // its listener shows it
    }
}

TEST (Dialog, okAndCancelFinishTheContentAndKeepItAttached)
{
    struct Case
    {
        const char* button;
        Hooks hooks;
    };

    for (const auto& c : { Case { "ok", { "shown", "ok", "closed" } }, Case { "cancel", { "shown", "cancel", "closed" } } })
    {
        SCOPED_TRACE (c.button);
        DialogComponent dialog;
        ProbeContent content;
        openOn (dialog, content, 350, 150, true, true);
        pumpMessages (20);
        ChangeCounter messages (dialog);

        // OK and Cancel call their hook and then "closed", send one message and leave the content
        // attached to the dialog.
        clickNow (*(std::string (c.button) == "ok" ? dialog.okButton : dialog.cancelButton));
        EXPECT_TRUE (pumpUntil ([&] { return messages.count > 0; }, 5000));
        pumpMessages (20);

        EXPECT_EQ (content.hooks, c.hooks);
        EXPECT_TRUE (content.closed);
        EXPECT_EQ (dialog.state, DialogComponent::stateClosed);
        EXPECT_EQ (messages.count, 1);
        EXPECT_EQ (dialog.getContent(), &content);
        EXPECT_EQ (content.getParentComponent(), &dialog);
    }
}

TEST (Dialog, closeDialogFinishesAndDetachesTheContent)
{
    DialogComponent dialog;
    ProbeContent content;
    openOn (dialog, content, 200, 50, false, false);
    pumpMessages (20);
    ChangeCounter messages (dialog);

    // Unlike the buttons, closeDialog also detaches the content.
    dialog.closeDialog();
    EXPECT_TRUE (pumpUntil ([&] { return messages.count > 0; }, 5000));

    EXPECT_EQ (content.hooks, Hooks ({ "shown", "closed" }));
    EXPECT_TRUE (content.closed);
    EXPECT_EQ (dialog.state, DialogComponent::stateClosed);
    EXPECT_EQ (dialog.getContent(), nullptr);
    EXPECT_EQ (content.getParentComponent(), nullptr);

    dialog.closeDialog(); // nothing left to close: no hook, no message
    pumpMessages (20);
    EXPECT_EQ (content.hooks.size(), 2u);
    EXPECT_EQ (messages.count, 1);
}

TEST (Dialog, theTickedToggleIsRecordedByOkAndByCancel)
{
    struct Case
    {
        const char* button;
        bool ticked;
    };

    for (const auto& c : { Case { "ok", true }, Case { "cancel", true }, Case { "ok", false }, Case { "cancel", false } })
    {
        SCOPED_TRACE (std::string (c.button) + (c.ticked ? " ticked" : " not ticked"));
        DialogComponent dialog;
        ProbeContent content;
        // Starts opposite to the tick, so the recorded value must have come from the toggle.
        content.dontShowAgain = ! c.ticked;
        openOn (dialog, content, 350, 150, true, true, true);

        // Ticking sends a notification, but only the button click hands the toggle's state to the
        // content.
        dialog.dontShowAgainButton->setToggleState (c.ticked, juce::sendNotification);
        EXPECT_EQ (content.hooks.size(), 1u); // the toggle alone finishes nothing
        clickNow (*(std::string (c.button) == "ok" ? dialog.okButton : dialog.cancelButton));
        pumpMessages (20);

        EXPECT_EQ (content.dontShowAgain, c.ticked);
    }
}

TEST (Dialog, aContentNotToBeShownAgainIsToldButTheDialogStaysClosed)
{
    DialogComponent dialog;
    ProbeContent content;
    content.dontShowAgain = true;
    dialog.setContent (&content, "Ok", "Cancel");
    ChangeCounter messages (dialog);

    // Offering the toggle to a content that asked not to be shown calls its "shown" hook but
    // leaves the dialog closed, at its old size and without a message.
    dialog.showDialog (350, 150, true, true, true, true);
    pumpMessages (20);

    EXPECT_EQ (content.hooks, Hooks ({ "shown" }));
    EXPECT_FALSE (content.closed);
    EXPECT_EQ (dialog.state, DialogComponent::stateClosed);
    EXPECT_EQ (dialog.dialogWidth, 400);
    EXPECT_EQ (messages.count, 0);

    // Without the toggle on offer, the same content opens.
    dialog.showDialog (350, 150, true, true, false, true);
    EXPECT_EQ (dialog.state, DialogComponent::stateOpen);
    EXPECT_EQ (messages.count, 1);
}

TEST (Dialog, anOpenContentReplacedByAnotherIsFinishedFirst)
{
    DialogComponent dialog;
    ProbeContent panel;
    DialogComponentText busy;
    openOn (dialog, panel, 350, 150, true, true, true);
    dialog.dontShowAgainButton->setToggleState (true, juce::dontSendNotification);

    // The open panel is finished with "closed" and the toggle's true before the new content
    // replaces it, and it is detached.
    dialog.setContent (&busy, "Ok", "Cancel");

    EXPECT_EQ (panel.hooks, Hooks ({ "shown", "closed" }));
    EXPECT_TRUE (panel.closed);
    EXPECT_TRUE (panel.dontShowAgain);
    EXPECT_EQ (panel.getParentComponent(), nullptr);
    EXPECT_EQ (dialog.getContent(), &busy);

    // A content the dialog already finished is not finished twice.
    dialog.showDialog (200, 50, false, false, false, true);
    // The panel was finished above, so attaching it again and replacing it adds no second
    // "closed".
    dialog.closeDialog();
    dialog.setContent (&panel, "Ok", "Cancel");
    dialog.setContent (&busy, "Ok", "Cancel");
    EXPECT_EQ (panel.hooks.size(), 2u);
}

TEST (Dialog, aContentDestroyedFirstLeavesNothingDangling)
{
    // Run under the address sanitizer: the dialog must not touch the dead content.
    auto dialog = std::make_unique<DialogComponent>();
    {
        // The content dies while the dialog is still open. Afterwards the dialog reports no
        // content, and the click, close, empty setContent and layout all run without it.
        ProbeContent content;
        openOn (*dialog, content, 350, 150, true, true);
    }

    EXPECT_EQ (dialog->getContent(), nullptr);
    clickNow (*dialog->okButton);
    dialog->closeDialog();
    dialog->setContent (nullptr, "Ok", "Cancel");
    dialog->resized();
    pumpMessages (20);
    // With nothing to finish, the state stays open.
    EXPECT_EQ (dialog->state, DialogComponent::stateOpen);
    dialog.reset();
}

TEST (Dialog, drawsItsFrameBackgroundAndTheToggleBand)
{
    DialogComponent dialog;
    ProbeContent content; // draws nothing
    openOn (dialog, content, 350, 150, true, true, true);
    ASSERT_EQ (dialog.getLocalBounds(), juce::Rectangle<int> (0, 0, 361, 196));

    // Drawn at scale 1 and converted to ARGB so argbAt reads exact pixel values. The snapshot is
    // saved, and four fixed pixels are checked.
    const auto image = dialog.createComponentSnapshot (dialog.getLocalBounds(), true, 1.0f)
                           .convertedToFormat (juce::Image::ARGB);
    saveSnapshot (image, "dialog-toggle");

    EXPECT_EQ (argbAt (image, 0, 98), 0xff7d7d7du);
    EXPECT_EQ (argbAt (image, 1, 98), 0xff7d7d7du);
    EXPECT_EQ (argbAt (image, 3, 98), 0xff181818u);
    EXPECT_EQ (argbAt (image, 6, 121), 0xff000000u);
}

TEST (DialogToggle, fitsItsWidthToTheTextInTheUiFont)
{
    ToggleLookAndFeel look;

    for (const int height : { 10, 20, 30 })
    {
        SCOPED_TRACE (height);
        juce::ToggleButton toggle ("t");
        toggle.setButtonText ("Don't show again");
        toggle.setSize (10, height);

        look.changeToggleButtonWidthToFitText (toggle);

        // The font height is 0.8 × height capped at 15: 8 for height 10 and 15 for 20 and 30. The
        // width is the text width plus min(24, height) plus 8, so height 10 adds 18 and height 30
        // adds 32.
        const auto font = tessaroon::makeUiFont (std::min (15.0f, height * 0.8f));
        EXPECT_EQ (toggle.getWidth(), font.getStringWidth ("Don't show again") + std::min (24, height) + 8);
        EXPECT_EQ (toggle.getHeight(), height);
    }
}

TEST (DialogToggle, loadsTheUiFaceAtItsFirstPaintAndKeepsItWhileTheLookLives)
{
    // Holders of the shared face registry besides this probe: with none, every font made would
    // read the embedded faces again.
    const auto otherRegistryHolders = [] {
        const juce::SharedResourcePointer<tessaroon::TypefaceRegistry> probe;
        // Subtracts the probe's own reference.
        return probe.getReferenceCount() - 1;
    };
    ASSERT_EQ (otherRegistryHolders(), 0);

    auto look = std::make_unique<ToggleLookAndFeel>();
    juce::ToggleButton toggle ("t");
    toggle.setButtonText ("Don't show again");
    toggle.setLookAndFeel (look.get());
    toggle.setSize (135, 26);
    EXPECT_EQ (otherRegistryHolders(), 0) << "building the look loads no font";

    for (int paint = 0; paint < 2; ++paint)
    {
        toggle.createComponentSnapshot (toggle.getLocalBounds());
        // The first paint takes one reference to the registry, and the second paint adds none.
        EXPECT_EQ (otherRegistryHolders(), 1) << "paint " << paint;
    }

    look->changeToggleButtonWidthToFitText (toggle);
    EXPECT_EQ (otherRegistryHolders(), 1);

    toggle.setLookAndFeel (nullptr);
    // Destroying the look releases its reference, so no holder is left.
    look.reset();
    EXPECT_EQ (otherRegistryHolders(), 0);
}

TEST (DialogToggle, drawsTheTickInItsColourAndADisabledToggleAtHalfOpacity)
{
    /** The brightest channel value inside the tick box of a toggle drawn on black. */
    const auto brightestTick = [] (bool ticked, bool enabled) {
        // A fresh look for each call, so the face loads inside the helper.
        ToggleLookAndFeel look;
        juce::ToggleButton toggle;
        toggle.setLookAndFeel (&look);
        toggle.setSize (135, 26);
        toggle.setToggleState (ticked, juce::dontSendNotification);
        toggle.setEnabled (enabled);

        juce::Image image (juce::Image::ARGB, 135, 26, true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colours::black);
            toggle.paintEntireComponent (g, true);
        }
        toggle.setLookAndFeel (nullptr);

        int brightest = 0;
        // Only the leftmost 20 columns are scanned for the brightest green channel, which keeps
        // the measurement to the tick box.
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x < 20; ++x)
                brightest = std::max (brightest, static_cast<int> (image.getPixelAt (x, y).getGreen()));

        return brightest;
    };

    EXPECT_GE (brightestTick (true, true), 0xf0);           // 0xfff5f5f5
    EXPECT_LT (brightestTick (false, true), 0x58);          // the box outline only, 0x808080 at 0.6
    EXPECT_NEAR (brightestTick (true, false), 0x40, 0x08);  // 0xff808080 at half opacity
}

//==============================================================================
TEST (DialogRealUi, aWindowShowsTheDialogAndPeerClicksFinishIt)
{
    // A single dialog and content serve both cases through a real window. The hooks and the toggle
    // are reset at the start of each round.
    DialogComponent dialog;
    DialogHostWindow window (dialog);
    ProbeContent content;

    struct Case
    {
        const char* button;
        bool tickFirst;
        Hooks lastHooks;
    };

    const Case cases[] {
        { "ok", false, { "shown", "ok", "closed" } },
        { "cancel", true, { "shown", "cancel", "closed" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button);
        content.hooks.clear();
        dialog.dontShowAgainButton->setToggleState (false, juce::dontSendNotification);
        dialog.setContent (&content, "Ok", "Cancel");
        // Opened without the immediate message. The window shows the dialog only after messages
        // are pumped.
        dialog.showDialog (350, 150, true, true, true, false);
        ASSERT_TRUE (pumpUntil ([&] { return window.showsDialog(); }, 5000));
        EXPECT_EQ (dialog.getLocalBounds(), juce::Rectangle<int> (0, 0, 361, 196));

        if (c.tickFirst)
            PeerEvents::click (*dialog.dontShowAgainButton);

        EXPECT_EQ (dialog.dontShowAgainButton->getToggleState(), c.tickFirst);
        EXPECT_EQ (content.hooks, Hooks ({ "shown" }));

        // Clicks pass through the window's peer instead of calling the button directly.
        PeerEvents::click (std::string (c.button) == "ok" ? *dialog.okButton : *dialog.cancelButton);
        EXPECT_TRUE (pumpUntil ([&] { return ! window.showsDialog(); }, 5000));

        EXPECT_EQ (content.hooks, c.lastHooks);
        EXPECT_EQ (content.dontShowAgain, c.tickFirst);
        EXPECT_TRUE (content.closed);
    }
}

//==============================================================================
TEST (DialogTranslations, everyTextOfTheDialogIsTranslatedWhileMappingsAreInstalled)
{
    struct Case
    {
        const char* what;
        std::function<juce::String (DialogComponent&, DialogComponentText&)> read;
        const char* english;
        const char* translated;
    };

    const Case cases[] {
        { "OK", [] (auto& d, auto&) { return d.okButton->getButtonText(); }, "OK", "Gut" },
        { "Cancel", [] (auto& d, auto&) { return d.cancelButton->getButtonText(); }, "Cancel", "Lass" },
        { "toggle", [] (auto& d, auto&) { return d.dontShowAgainButton->getButtonText(); }, "Don't show again", "Nie wieder" },
        { "message", [] (auto&, auto& t) { return t.label->getText(); }, "Message contents.", "Botschaft." },
        { "setContent's OK", [] (auto& d, auto& t) { d.setContent (&t, "Ok", "Stop"); return d.okButton->getButtonText(); }, "Ok", "Jawohl" },
        { "setContent's Cancel", [] (auto& d, auto& t) { d.setContent (&t, "Ok", "Stop"); return d.cancelButton->getButtonText(); }, "Stop", "Halt" },
    };

    const juce::String mappings = "\"OK\" = \"Gut\"\n\"Cancel\" = \"Lass\"\n\"Don't show again\" = \"Nie wieder\"\n"
                                  "\"Message contents.\" = \"Botschaft.\"\n\"Ok\" = \"Jawohl\"\n\"Stop\" = \"Halt\"\n";

    for (const bool translated : { true, false })
    {
        // The mappings stay installed only for the translated pass and are removed when the
        // optional resets.
        std::optional<ScopedTranslations> translations;

        if (translated)
            translations.emplace (mappings);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + (translated ? " translated" : " in English"));
            // A fresh dialog for every case, so texts set in the constructor are read under the
            // current mappings.
            DialogComponent dialog;
            DialogComponentText text;
            EXPECT_EQ (c.read (dialog, text), translated ? c.translated : c.english);
        }
    }
}
