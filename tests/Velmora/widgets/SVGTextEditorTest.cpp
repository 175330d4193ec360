// The inline text editor, driven through its window's peer as a user would drive it.

#include "Velmora/widgets/SVGTextEditorViewport.h"
#include "Velmora/text/WordBreaks.h"
#include "TestSupport.h"
#include "UserInput.h"

#include <gtest/gtest.h>

namespace zan
{
namespace
{

using test::UserInput;
using juce::KeyPress;
using juce::ModifierKeys;

/** Counts the editor's posted messages. */
struct CountingListener : SVGTextEditor::Listener
{
    // Each override counts one kind of message and nothing else.
    void textEditorTextChanged (SVGTextEditor&) override { ++changes; }
    void textEditorReturnKeyPressed (SVGTextEditor&) override { ++returns; }
    void textEditorEscapeKeyPressed (SVGTextEditor&) override { ++escapes; }
    void textEditorFocusLost (SVGTextEditor&) override { ++focusLosses; }

    int changes = 0, returns = 0, escapes = 0, focusLosses = 0;
};

/** An editor in a window on the desktop, its typing timed by a clock the test moves. */
class TextEditorTest : public ::testing::Test
{
protected:
    // The editor is shown inside the window and sized before the listener is added. No test sees
    // messages from this setup.
    void SetUp() override
    {
        window.addAndMakeVisible (*editor);
        editor->setBounds (10, 10, 200, 24);
        editor->addListener (&listener);
    }

    // Closes any menu a test opened so it does not outlive the test.
    void TearDown() override { juce::PopupMenu::dismissAllActiveMenus(); }

    /** The editor focused and holding `text`, caret at its end. */
    void start (const juce::String& text)
    {
        // ASSERT_TRUE inside a void helper only returns from the helper. The test itself goes on
        // after a failed focus.
        ASSERT_TRUE (input.focus (*editor));
        editor->setText (text, false);
    }

    /** Lets `ms` pass; the typing-pause timer fires once if it would have. */
    void pauseTyping (juce::uint32 ms)
    {
        // now is the clock the editor reads through its constructor's lambda. Moving it forward
        // stands for time passing between keys.
        now += ms;

        // Instead of waiting on the real timer, the callback is invoked directly, exactly once,
        // when the pause reaches the timer period.
        if (ms >= (juce::uint32) SVGTextEditor::TextHolderComponent::timerPeriodMs)
            textHolderTimer().timerCallback();
    }

    juce::Timer& textHolderTimer()
    {
        // The text holder is reached as the viewed component of the editor's first child, a
        // Viewport. The reference dynamic_cast throws std::bad_cast if that component is not a
        // Timer.
        auto* viewport = dynamic_cast<juce::Viewport*> (editor->getChildComponent (0));
        return dynamic_cast<juce::Timer&> (*viewport->getViewedComponent());
    }

    /** The point in the editor over the place between characters index-1 and index. */
    juce::Point<float> pointAt (int index) const
    {
        return editor->getCaretRectangleForCharIndex (index).toFloat().getCentre();
    }

    juce::uint32 now = 50000;
    juce::Component window;
    // editor is declared after now and window. It is therefore built after them, and destroyed
    // before the window that shows it.
    std::unique_ptr<SVGTextEditor> editor = std::make_unique<SVGTextEditor> ("field", 0, [this] { return now; });
    UserInput input { window, { 100, 100, 300, 60 } };
    CountingListener listener;
};

//==============================================================================
TEST_F (TextEditorTest, pastedLineBreaksBecomeSpaces)
{
    start ("");
    juce::SystemClipboard::copyTextToClipboard ("a\nb\r\nc");

    EXPECT_TRUE (input.key (UserInput::command ('v')));
    // \n and \r each become a space, so "\r\n" gives two. The result has 6 characters, with the
    // caret after the last one.
    EXPECT_EQ (editor->getText(), "a b  c");
    EXPECT_EQ (editor->getCaretPosition(), 6);
}

TEST_F (TextEditorTest, aBurstOfTypingIsOneUndoStepAndPausesSplitIt)
{
    struct Case { juce::uint32 gap; std::vector<const char*> afterEachUndo; };
    // The gaps fall either side of the point where a pause splits the burst: 349 keeps one undo
    // step, while 350 and 1000 give one step per character.
    const Case cases[] = {
        { 100, { "" } },
        { 349, { "" } },
        { 350, { "ab", "a", "" } },
        { 1000, { "ab", "a", "" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.gap);
        start ("");
        editor->getUndoManager().clearUndoHistory();

        for (auto* character : { "a", "b", "c" })
        {
            input.type (character);
            // Every character typed restarts the typing-pause timer.
            EXPECT_TRUE (textHolderTimer().isTimerRunning());
            pauseTyping (c.gap);
        }

        ASSERT_EQ (editor->getText(), "abc");

        for (auto* expected : c.afterEachUndo)
        {
            EXPECT_TRUE (input.key (UserInput::command ('z')));
            EXPECT_EQ (editor->getText(), expected);
        }
    }
}

TEST_F (TextEditorTest, undoWithNothingToUndoIsLeftUnhandled)
{
    start ("abc");
    EXPECT_FALSE (editor->getUndoManager().canUndo());
    // Undo and redo with an empty history return false, so the key is left to other handlers.
    EXPECT_FALSE (input.key (UserInput::command ('z')));
    EXPECT_FALSE (input.key (UserInput::command ('y')));
    EXPECT_EQ (editor->getText(), "abc");

    input.type ("d");
    EXPECT_TRUE (input.key (UserInput::command ('z')));
    // Shift+Command+Z redoes the undo, bringing back "abcd".
    EXPECT_TRUE (input.key (UserInput::command ('z', ModifierKeys::shiftModifier)));
    EXPECT_EQ (editor->getText(), "abcd");
}

TEST_F (TextEditorTest, returnAndEscapeAreHeardAfterTheMessageLoopRuns)
{
    start ("hello");
    editor->setHighlightedRegion ({ 1, 3 });

    EXPECT_TRUE (input.key (UserInput::keyCode (KeyPress::escapeKey)));
    EXPECT_EQ (listener.escapes, 0) << "posted, not called at once";
    // Escape clears the selection {1,3} but leaves the caret at its end, 3. The listener is told
    // later, through the message loop.
    EXPECT_EQ (editor->getCaretPosition(), 3) << "Escape keeps the caret";
    EXPECT_TRUE (editor->getHighlightedRegion().isEmpty());
    EXPECT_TRUE (tessaroon::test::pumpUntil ([&] { return listener.escapes == 1; }, 5000));

    EXPECT_TRUE (input.key (UserInput::keyCode (KeyPress::returnKey)));
    EXPECT_EQ (listener.returns, 0);
    EXPECT_TRUE (tessaroon::test::pumpUntil ([&] { return listener.returns == 1; }, 5000));
    EXPECT_EQ (editor->getText(), "hello");
}

TEST_F (TextEditorTest, typedTextChangesAreReportedAfterwards)
{
    start ("");
    input.type ("ab");
    EXPECT_EQ (listener.changes, 0);
    // Each character typed is reported separately, after the message loop runs.
    EXPECT_TRUE (tessaroon::test::pumpUntil ([&] { return listener.changes == 2; }, 5000));
}

TEST_F (TextEditorTest, keysActOnTheCaretAndTheSelection)
{
    // Each case starts from "hello world" with 1..4 selected by Shift+Right, caret at 4.
    struct Case
    {
        const char* name;
        std::vector<KeyPress> keys;
        const char* text;
        int caret;
        juce::Range<int> selection;
    };

    const auto shift = ModifierKeys (ModifierKeys::shiftModifier);
    const auto ctrl = ModifierKeys (ModifierKeys::ctrlModifier);
    const Case cases[] = {
        { "left moves from the caret", { UserInput::keyCode (KeyPress::leftKey) }, "hello world", 3, { 3, 3 } },
        { "right moves from the caret", { UserInput::keyCode (KeyPress::rightKey) }, "hello world", 5, { 5, 5 } },
        { "typing replaces the selection", { KeyPress ('X', {}, 'X') }, "hXo world", 2, { 2, 2 } },
        { "backspace deletes the selection", { UserInput::keyCode (KeyPress::backspaceKey) }, "ho world", 1, { 1, 1 } },
        { "delete deletes the selection", { UserInput::keyCode (KeyPress::deleteKey) }, "ho world", 1, { 1, 1 } },
        { "shift left shrinks", { UserInput::keyCode (KeyPress::leftKey, shift) }, "hello world", 3, { 1, 3 } },
        { "home", { UserInput::keyCode (KeyPress::homeKey) }, "hello world", 0, { 0, 0 } },
        { "shift end", { UserInput::keyCode (KeyPress::endKey, shift) }, "hello world", 11, { 1, 11 } },
        { "ctrl right to the next word", { UserInput::keyCode (KeyPress::rightKey, ctrl) }, "hello world", 6, { 6, 6 } },
        { "ctrl left to the word start", { UserInput::keyCode (KeyPress::leftKey, ctrl) }, "hello world", 0, { 0, 0 } },
        { "up is the line start", { UserInput::keyCode (KeyPress::upKey) }, "hello world", 0, { 0, 0 } },
        { "page down is the line end", { UserInput::keyCode (KeyPress::pageDownKey) }, "hello world", 11, { 11, 11 } },
        { "select all", { UserInput::command ('a') }, "hello world", 0, { 0, 11 } },
        { "ctrl backspace deletes the word before",
          { UserInput::keyCode (KeyPress::endKey), UserInput::keyCode (KeyPress::backspaceKey, ctrl) }, "hello ", 6, { 6, 6 } },
        { "delete after the end does nothing",
          { UserInput::keyCode (KeyPress::endKey), UserInput::keyCode (KeyPress::deleteKey) }, "hello world", 11, { 11, 11 } },
        { "backspace at the start does nothing",
          { UserInput::keyCode (KeyPress::homeKey), UserInput::keyCode (KeyPress::backspaceKey) }, "hello world", 0, { 0, 0 } },
        { "cut and paste", { UserInput::command ('x'), UserInput::keyCode (KeyPress::endKey), UserInput::command ('v') },
          "ho worldell", 11, { 11, 11 } },
        { "shift delete cuts, shift insert pastes",
          { UserInput::keyCode (KeyPress::deleteKey, shift), UserInput::keyCode (KeyPress::insertKey, shift),
            UserInput::keyCode (KeyPress::insertKey, shift) }, "hellello world", 7, { 7, 7 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        start ("hello world");
        // Home, then Right, then three Shift+Right give the selection 1..4 with the caret at 4,
        // which the asserts below check.
        input.key (UserInput::keyCode (KeyPress::homeKey));
        input.key (UserInput::keyCode (KeyPress::rightKey));

        for (int i = 0; i < 3; ++i)
            input.key (UserInput::keyCode (KeyPress::rightKey, shift));

        // Within the cases, Left and Right move from the caret at 4 rather than collapsing to an
        // end of the selection. Ctrl+Right goes to 6, the start of "world". Up and Page Down act
        // as Home and End on the single line.
        ASSERT_EQ (editor->getHighlightedRegion(), juce::Range<int> (1, 4));
        ASSERT_EQ (editor->getCaretPosition(), 4);

        // Each key must be reported as handled, including keys that end up changing nothing.
        for (auto& k : c.keys)
            EXPECT_TRUE (input.key (k)) << k.getTextDescription();

        EXPECT_EQ (editor->getText(), c.text);
        EXPECT_EQ (editor->getCaretPosition(), c.caret);
        EXPECT_EQ (editor->getHighlightedRegion(), c.selection);
    }
}

TEST_F (TextEditorTest, copyPutsTheSelectionOnTheClipboardOnlyWhenThereIsOne)
{
    start ("copy me");
    juce::SystemClipboard::copyTextToClipboard ("before");

    EXPECT_TRUE (input.key (UserInput::command ('c')));
    // Copy with nothing selected still counts as handled, but the clipboard keeps its old text.
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "before") << "nothing selected, nothing copied";

    // From the caret at the end, Shift+Home selects all 7 characters. Ctrl+Insert copies them
    // without changing the text.
    input.key (UserInput::keyCode (KeyPress::homeKey, ModifierKeys::shiftModifier));
    EXPECT_TRUE (input.key (UserInput::keyCode (KeyPress::insertKey, ModifierKeys::ctrlModifier)));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "copy me");
    EXPECT_EQ (editor->getText(), "copy me");
}

TEST_F (TextEditorTest, aDisabledEditorOnlyCopies)
{
    start ("locked");
    editor->setHighlightedRegion ({ 0, 3 });
    editor->setEnabled (false);
    juce::SystemClipboard::copyTextToClipboard ("clip");

    const KeyPress edits[] = {
        KeyPress ('x', {}, 'x'), UserInput::keyCode (KeyPress::backspaceKey), UserInput::keyCode (KeyPress::deleteKey),
        UserInput::command ('v'), UserInput::command ('x'), UserInput::command ('z'), UserInput::keyCode (KeyPress::leftKey),
        UserInput::keyCode (KeyPress::returnKey),
    };

    // A disabled component gets no keyboard focus, so its keys are handed to it directly.
    for (auto& k : edits)
        EXPECT_FALSE (editor->keyPressed (k)) << k.getTextDescription();

    EXPECT_EQ (editor->getText(), "locked");
    // Copy is the only key a disabled editor handles, and it copies the selection 0..3, "loc".
    EXPECT_TRUE (editor->keyPressed (UserInput::command ('c')));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "loc");
    // A disabled editor does not serve platform text input.
    EXPECT_FALSE (editor->isTextInputActive());
}

TEST_F (TextEditorTest, disabledCommandsChangeNothing)
{
    start ("abc");
    input.type ("d");
    editor->setEnabled (false);
    juce::SystemClipboard::copyTextToClipboard ("clip");

    // Called directly while disabled, paste and deleteBackwards return true, yet the text stays
    // "abcd". undo returns false.
    EXPECT_FALSE (editor->undo());
    EXPECT_TRUE (editor->pasteFromClipboard());
    EXPECT_TRUE (editor->deleteBackwards (false));
    editor->insertTextAtCaret ("typed");
    EXPECT_EQ (editor->getText(), "abcd");
}

//==============================================================================
TEST_F (TextEditorTest, thePopupMenuOffersTheCommandsThatApply)
{
    start ("some text");

    struct Item { const char* text; int id; bool enabled; };
    // An id of 0 marks a separator row. This table is for "some text" with nothing selected and no
    // undo history.
    const Item expected[] = {
        { "Cut", 0x1003, true }, { "Copy", 0x1004, false }, { "Paste", 0x1005, true }, { "Delete", 0x1002, true },
        { "", 0, false }, { "Select All", 0x1006, true }, { "", 0, false }, { "Undo", 0x1008, false }, { "Redo", 0x1009, false },
    };

    juce::PopupMenu menu;
    editor->addPopupMenuItems (menu, nullptr);
    juce::PopupMenu::MenuItemIterator items (menu);
    size_t i = 0;

    for (; items.next(); ++i)
    {
        ASSERT_LT (i, std::size (expected));
        const auto& item = items.getItem();
        EXPECT_EQ (item.isSeparator, expected[i].id == 0) << i;

        if (! item.isSeparator)
        {
            EXPECT_EQ (item.text, expected[i].text);
            EXPECT_EQ (item.itemID, expected[i].id);
            EXPECT_EQ (item.isEnabled, expected[i].enabled) << item.text;
        }
    }

    EXPECT_EQ (i, std::size (expected));
}

TEST_F (TextEditorTest, aRightClickOpensTheMenuWithoutMovingTheCaret)
{
    start ("some text");
    ASSERT_EQ (editor->getCaretPosition(), 9);

    // A right click at index 2 opens the menu but leaves the caret where it was, at 9.
    input.click (*editor, pointAt (2), ModifierKeys (ModifierKeys::rightButtonModifier));
    EXPECT_EQ (editor->getCaretPosition(), 9);
    // dismissAllActiveMenus returns true only when a menu was open, which proves the click opened
    // one.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F (TextEditorTest, menuActionsEditTheText)
{
    struct Case { int id; const char* text; const char* clipboard; };
    const Case cases[] = {
        { 0x1003, "one three", "two " },
        { 0x1004, "one two three", "two " },
        { 0x1005, "one CLIPthree", "CLIP" },
        { 0x1002, "one three", "CLIP" },
        { 0x1006, "one two three", "CLIP" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        start ("one two three");
        juce::SystemClipboard::copyTextToClipboard ("CLIP");
        // {4,8} selects "two " in "one two three". Cut takes it out onto the clipboard, Paste puts
        // "CLIP" in its place, Delete removes it without touching the clipboard, and Copy and
        // Select All leave the text unchanged.
        editor->setHighlightedRegion ({ 4, 8 });
        editor->performPopupMenuAction (c.id);
        EXPECT_EQ (editor->getText(), c.text);
        EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), c.clipboard);
    }

    // After the last case the text is "one two three" again. Select All, Cut, Undo, Redo then
    // empties it, brings it back and empties it once more.
    editor->performPopupMenuAction (0x1006);
    EXPECT_EQ (editor->getHighlightedRegion(), juce::Range<int> (0, 13));
    editor->performPopupMenuAction (0x1003);
    editor->performPopupMenuAction (0x1008);
    EXPECT_EQ (editor->getText(), "one two three");
    editor->performPopupMenuAction (0x1009);
    EXPECT_EQ (editor->getText(), "");
}

//==============================================================================
TEST_F (TextEditorTest, clicksPlaceTheCaretAndShiftClicksAndDragsSelect)
{
    start ("alpha beta gamma");

    input.click (*editor, pointAt (3));
    EXPECT_EQ (editor->getCaretPosition(), 3);
    EXPECT_TRUE (editor->getHighlightedRegion().isEmpty());

    input.pause();
    // A shift-click extends the selection from the caret at 3 to 8.
    input.click (*editor, pointAt (8), ModifierKeys (ModifierKeys::shiftModifier | ModifierKeys::leftButtonModifier));
    EXPECT_EQ (editor->getHighlightedRegion(), juce::Range<int> (3, 8));

    input.pause();
    input.press (*editor, pointAt (12));
    input.drag (*editor, pointAt (14));
    input.drag (*editor, pointAt (6));
    input.release (*editor, pointAt (6));
    // A drag keeps its anchor at the press point, 12. Its end follows the mouse to 14 and back to
    // 6, leaving the caret at 6.
    EXPECT_EQ (editor->getHighlightedRegion(), juce::Range<int> (6, 12));
    EXPECT_EQ (editor->getCaretPosition(), 6);
}

TEST_F (TextEditorTest, multipleClicksSelectAWordTheLineOrEverything)
{
    struct Case { int clicks; juce::Range<int> selection; };
    const Case cases[] = { { 2, { 6, 10 } }, { 3, { 0, 16 } }, { 4, { 0, 16 } } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.clicks);
        start ("alpha beta gamma");
        input.pause();
        // Index 7 lies inside "beta" (6..10). A double click picks the word, a triple click the
        // line, and a quadruple click everything, which here is the same line.
        input.clickRepeatedly (*editor, pointAt (7), c.clicks);
        EXPECT_EQ (editor->getHighlightedRegion(), c.selection);
    }
}

TEST_F (TextEditorTest, wordAndLineSelectionStopAtTheirBounds)
{
    // Line breaks only arrive through setText; a triple click stays on its line.
    struct Case { int clicks; int at; juce::Range<int> selection; };
    const Case cases[] = { { 2, 1, { 0, 3 } }, { 3, 5, { 4, 9 } }, { 4, 5, { 0, 11 } } };

    for (auto& c : cases)
    {
        // In "abc\nde fg\nh", the lines are 0..3, 4..9 and 10..11. A double click at 1 picks
        // "abc", a triple click at 5 picks "de fg", and a quadruple click picks all 11 characters.
        const auto token = WordBreaks::findClickedToken ("abc\nde fg\nh", c.at, c.clicks);
        EXPECT_EQ (token, c.selection) << c.clicks;
    }
}

//==============================================================================
TEST_F (TextEditorTest, setTextWithTheSameTextKeepsEverythingUntilTheColourChanges)
{
    start ("abc");
    input.type ("d");
    ASSERT_TRUE (editor->getUndoManager().canUndo());

    // Setting the text it already holds leaves the undo history alone.
    editor->setText ("abcd", false);
    EXPECT_TRUE (editor->getUndoManager().canUndo()) << "same text: nothing happened";

    editor->setColour (juce::TextEditor::textColourId, juce::Colours::red);
    // After a colour change, the same text is set anew, which clears the undo history.
    editor->setText ("abcd", false);
    EXPECT_FALSE (editor->getUndoManager().canUndo());
    EXPECT_EQ (editor->getText(), "abcd");
}

TEST_F (TextEditorTest, setTextKeepsTheCaretAtTheEndOrWhereItWas)
{
    start ("hello");
    EXPECT_EQ (editor->getCaretPosition(), 5);
    editor->setText ("hello there", false);
    // A caret at the end stays at the end as the text grows from 5 to 11 characters.
    EXPECT_EQ (editor->getCaretPosition(), 11);

    input.key (UserInput::keyCode (KeyPress::homeKey));
    input.key (UserInput::keyCode (KeyPress::rightKey));
    // A caret inside the text keeps its index, 1, and is clamped to 0 when the text becomes empty.
    editor->setText ("hi", false);
    EXPECT_EQ (editor->getCaretPosition(), 1);
    editor->setText ("", false);
    EXPECT_EQ (editor->getCaretPosition(), 0);
}

TEST_F (TextEditorTest, servesThePlatformTextInput)
{
    start ("abc");
    EXPECT_EQ (input.getPeer().findCurrentTextInputTarget(), editor.get());
    EXPECT_TRUE (editor->isTextInputActive());

    // For every index from 0 to 3, the point at a caret rectangle maps back to that same index.
    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ (editor->getCharIndexForPoint (editor->getCaretRectangleForCharIndex (i).getPosition()), i) << i;

    const auto whole = editor->getTextBounds ({ 0, 3 }).getBounds();
    EXPECT_EQ (whole.getX(), editor->getCaretRectangleForCharIndex (0).getX());
    EXPECT_GE (whole.getRight(), editor->getCaretRectangleForCharIndex (3).getX());
    // Points left or right of the text clamp to the first and last index.
    EXPECT_EQ (editor->getCharIndexForPoint ({ -50, 5 }), 0);
    EXPECT_EQ (editor->getCharIndexForPoint ({ 500, 5 }), 3);

    editor->setHighlightedRegion ({ 0, 1 });
    // Text inserted this way replaces the selection, and its line break becomes a space: "a" is
    // replaced by "xy " to give "xy bc".
    editor->insertTextAtCaret ("xy\n");
    EXPECT_EQ (editor->getText(), "xy bc");
    EXPECT_EQ (editor->getTextInRange ({ 1, 4 }), "y b");
    EXPECT_EQ (editor->getTotalNumChars(), 5);

    editor->setKeyboardType (juce::TextInputTarget::numericKeyboard);
    EXPECT_EQ (editor->getKeyboardType(), juce::TextInputTarget::numericKeyboard);
}

TEST_F (TextEditorTest, theCaretExistsOnlyWhileEnabled)
{
    auto caretCount = [this]
    {
        auto* viewport = dynamic_cast<juce::Viewport*> (editor->getChildComponent (0));
        int count = 0;

        for (auto* child : viewport->getViewedComponent()->getChildren())
            count += dynamic_cast<juce::CaretComponent*> (child) != nullptr ? 1 : 0;

        return count;
    };

    EXPECT_EQ (caretCount(), 1);
    // Disabling removes the caret component, and enabling creates it again.
    editor->setEnabled (false);
    EXPECT_EQ (caretCount(), 0);
    editor->setEnabled (true);
    EXPECT_EQ (caretCount(), 1);
}

TEST_F (TextEditorTest, styleTextSetsFontTextColourAndCaretColour)
{
    start ("ab");
    EXPECT_EQ (editor->getStyleValue ("font-size"), "12pt");
    // The default style value reads "12pt", and the font is 15 high.
    EXPECT_FLOAT_EQ (editor->getFontStyle().font.getHeight(), 15.0f);

    editor->applyStyle ("color:#ff0000;caret-color:#00ff00;font-size:20px", true);
    // Colours read back as #AARRGGBB, with full alpha added.
    EXPECT_EQ (editor->getStyleValue ("color"), "#ffff0000");
    EXPECT_EQ (editor->getStyleValue ("caret-color"), "#ff00ff00");
    EXPECT_EQ (editor->getStyleValue ("text-align"), "") << "not an editor key";
    // A font set by style applies to the text already there, so the caret is as tall as the new
    // size.
    EXPECT_EQ (editor->getCaretRectangleForCharIndex (0).getHeight(), 20) << "a font style applies to all text";
    EXPECT_FLOAT_EQ (editor->getFont().getHeight(), 20.0f) << "and to typed text";

    auto* viewport = dynamic_cast<juce::Viewport*> (editor->getChildComponent (0));
    juce::CaretComponent* caret = nullptr;

    for (auto* child : viewport->getViewedComponent()->getChildren())
        if (auto* c = dynamic_cast<juce::CaretComponent*> (child))
            caret = c;

    ASSERT_NE (caret, nullptr);
    // The caret component is created again after styling, so it carries the new caret colour.
    EXPECT_EQ (caret->findColour (juce::CaretComponent::caretColourId).getARGB(), 0xff00ff00u) << "made again after styling";

    input.type ("c");
    // This style change also applies to the "c" typed before it.
    editor->applyStyle ("font-size:30px", false);
    EXPECT_EQ (editor->getCaretRectangleForCharIndex (3).getHeight(), 30);
    EXPECT_EQ (editor->getText(), "abc");
}

TEST_F (TextEditorTest, aListenerMayDeleteTheEditor)
{
    struct Deleter : SVGTextEditor::Listener
    {
        explicit Deleter (std::unique_ptr<SVGTextEditor>& e) : owned (e) {}
        // Destroying the editor from within the Return report must stop every report still to
        // come.
        void textEditorReturnKeyPressed (SVGTextEditor&) override { owned.reset(); }
        std::unique_ptr<SVGTextEditor>& owned;
    } deleter (editor);

    start ("bye");
    editor->addListener (&deleter);   // called first: the last added
    input.key (UserInput::keyCode (KeyPress::returnKey));

    EXPECT_TRUE (tessaroon::test::pumpUntil ([&] { return editor == nullptr; }, 5000));
    tessaroon::test::pumpMessages (20);
    // The fixture's listener was added before the deleter, so it would only have been called after
    // it, by which point the editor was gone.
    EXPECT_EQ (listener.returns, 0) << "the deleted editor calls nobody after";
}

TEST_F (TextEditorTest, losingFocusIsReportedAfterwards)
{
    juce::Component other;
    other.setWantsKeyboardFocus (true);
    window.addAndMakeVisible (other);
    other.setBounds (0, 40, 50, 20);

    start ("x");
    // Moving the focus away is reported later, through the message loop, and it stops the typing
    // timer.
    ASSERT_TRUE (input.focus (other));
    EXPECT_TRUE (tessaroon::test::pumpUntil ([&] { return listener.focusLosses == 1; }, 5000));
    EXPECT_FALSE (textHolderTimer().isTimerRunning());
}

} // namespace
} // namespace zan

namespace zan
{
namespace
{

/** A plain coloured rectangle. */
struct Swatch : juce::Component
{
    // Swatch fills its whole bounds with one colour. It serves as a backdrop behind an editor.
    explicit Swatch (juce::Colour c) : colour (c) {}
    void paint (juce::Graphics& g) override { g.fillAll (colour); }
    juce::Colour colour;
};

TEST (TextEditorDrawing, theSelectionIsHighlightedFullyOnlyWhileFocused)
{
    juce::Component window;
    SVGTextEditor editor ("field", 0);
    window.addAndMakeVisible (editor);
    editor.setBounds (10, 10, 200, 24);
    editor.setColour (juce::TextEditor::highlightColourId, juce::Colours::blue);
    editor.applyFontToAllText (juce::Font (20.0f));
    // Indices 1..5 are the four blanks, so the selected area holds no glyph pixels.
    editor.setText ("H    H", false);
    editor.setHighlightedRegion ({ 1, 5 });

    test::UserInput input (window, { 100, 100, 220, 44 });
    // The middle of the selected range, in the window's coordinates.
    const auto inside = editor.getTextBounds ({ 1, 5 }).getBounds().getCentre() + editor.getPosition();
    ASSERT_TRUE (input.focus (editor));

    auto pixelAt = [&] (juce::Point<int> p)
    {
        return window.createComponentSnapshot (window.getLocalBounds()).getPixelAt (p.x, p.y);
    };

    // Over selected blanks: nothing but the highlight is drawn there.
    const auto probe = inside;
    // While the editor has focus, the highlight there is opaque blue.
    EXPECT_EQ (pixelAt (probe).getAlpha(), 255);
    EXPECT_EQ (pixelAt (probe).withAlpha ((juce::uint8) 255), juce::Colours::blue);

    editor.giveAwayKeyboardFocus();
    // Without focus, the highlight is drawn at about half alpha. 40 pixels lower, outside the
    // editor, nothing is drawn at all.
    EXPECT_NEAR (pixelAt (probe).getAlpha(), 128, 2);
    EXPECT_EQ (pixelAt (inside + juce::Point<int> (0, 40)).getAlpha(), 0);
}

TEST (TextEditorDrawing, drawsTextInItsColourOverWhatLiesBehindIt)
{
    juce::Component window;
    Swatch field (juce::Colours::green);
    SVGTextEditor editor ("field", 0);
    window.setSize (220, 44);
    window.addAndMakeVisible (field);
    window.addAndMakeVisible (editor);
    field.setBounds (10, 10, 200, 24);
    editor.setBounds (10, 10, 200, 24);
    editor.setColour (juce::TextEditor::textColourId, juce::Colours::red);
    editor.applyFontToAllText (juce::Font (20.0f));
    editor.setText ("HHHH", false);
    // The background colour is set but never painted, which the pixel check below relies on.
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::white);

    const auto image = window.createComponentSnapshot (window.getLocalBounds());

    // (200,30) lies inside the editor but past the text, so the green swatch behind it shows
    // through.
    EXPECT_EQ (image.getPixelAt (200, 30), juce::Colours::green) << "the editor paints no background";

    int redPixels = 0;

    // The text is searched for in the editor's left 70 columns, where "HHHH" is drawn at height
    // 20.
    for (int y = 10; y < 34; ++y)
        for (int x = 10; x < 80; ++x)
            redPixels += image.getPixelAt (x, y) == juce::Colours::red ? 1 : 0;

    EXPECT_GT (redPixels, 20);
}

} // namespace
} // namespace zan
