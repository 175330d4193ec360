#pragma once

#include "Velmora/widgets/ListenerArray.h"
#include "Velmora/skin/Styled.h"
#include "Velmora/text/TextEditorKeyTable.h"
#include "Velmora/text/TextModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zan
{

class SVGTextEditorViewport;

/**
    The one-line text field that a label opens over its text for editing in place. It draws no
    frame or background of its own, offers caret and selection by keyboard and mouse, word and
    line selection by multiple clicks, clipboard, undo and redo and a pop-up menu, and serves the
    platform's text input. Text changes, Return, Escape and loss of focus reach its listeners
    through messages it posts to itself, so they arrive on a later turn of the message loop.
    The text itself, its layout and undo live in a TextModel. Message thread only.
*/
class SVGTextEditor : public juce::Component,
                      public juce::TextInputTarget,
                      public juce::SettableTooltipClient,
                      public Styled,
                      private TextModelHost
{
public:
    /** Receives the editor's posted messages. [message] */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void textEditorTextChanged (SVGTextEditor&) {}
        virtual void textEditorReturnKeyPressed (SVGTextEditor&) {}
        virtual void textEditorEscapeKeyPressed (SVGTextEditor&) {}
        virtual void textEditorFocusLost (SVGTextEditor&) {}
    };

    /** An editor named `name`. Its text is always shown as typed: the password character is not
        used. `clock` times the grouping of typing into undo steps (the framework's approximate
        millisecond counter by default). [message] */
    SVGTextEditor (const juce::String& name, juce::juce_wchar passwordCharacter, TextModel::Clock clock = {});
    ~SVGTextEditor() override;

    //==============================================================================
    /** Replaces the whole text and clears the undo history; nothing happens when the text is the
        same and the text colour did not change. [message] */
    void setText (const juce::String& newText, bool sendTextChangeMessage);
    juce::String getText() const;

    /** The offset of the text inside its scrolled area. [message] */
    void setIndents (int left, int top);
    int getLeftIndent() const noexcept { return leftIndent; }
    int getTopIndent() const noexcept { return topIndent; }

    /** Adds a listener (not owned); null and duplicates are ignored. [message] */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** The font given to typed text. */
    const juce::Font& getFont() const noexcept { return model.getCurrentFont(); }

    /** Makes `font` the font of all text and of typed text, in the current text colour. [message] */
    void applyFontToAllText (const juce::Font& font);

    void setKeyboardType (int type) noexcept { keyboardType = type; }

    //==============================================================================
    /** Caret movements and commands, as the keys and the menu run them; each reports whether it
        handled the request. [message] */
    bool moveCaretLeft (bool moveInWholeWordSteps, bool selecting);
    bool moveCaretRight (bool moveInWholeWordSteps, bool selecting);
    bool moveCaretToStartOfLine (bool selecting);
    bool moveCaretToEndOfLine (bool selecting);
    bool moveCaretToTop (bool selecting);
    bool moveCaretToEnd (bool selecting);
    bool scrollDown();
    bool scrollUp();
    bool copyToClipboard();
    bool cutToClipboard();
    bool pasteFromClipboard();
    bool deleteBackwards (bool moveInWholeWordSteps);
    bool deleteForwards();
    bool selectAll();
    bool undo();
    bool redo();

    /** Moves the caret, clamped to the text; with `selecting` the selection follows it. [message] */
    void moveCaretTo (int newPosition, bool selecting) override;

    /** Ends the current undo step. [message] */
    void newTransaction() { model.newTransaction(); }

    juce::UndoManager& getUndoManager() noexcept { return model.getUndoManager(); }

    //==============================================================================
    // The platform's text input; also used by the editor itself. [message]
    bool isTextInputActive() const override;
    juce::Range<int> getHighlightedRegion() const override { return selection; }
    void setHighlightedRegion (const juce::Range<int>& newRange) override;
    void setTemporaryUnderlining (const juce::Array<juce::Range<int>>& underlinedRegions) override;
    juce::String getTextInRange (const juce::Range<int>& range) const override;
    void insertTextAtCaret (const juce::String& textToInsert) override;
    int getCaretPosition() const override { return caretPosition; }
    juce::Rectangle<int> getCaretRectangleForCharIndex (int index) const override;
    int getTotalNumChars() const override { return model.getTotalNumChars(); }
    int getCharIndexForPoint (juce::Point<int> point) const override;
    juce::RectangleList<int> getTextBounds (juce::Range<int> textRange) const override;
    VirtualKeyboardType getKeyboardType() override { return (VirtualKeyboardType) keyboardType; }

    //==============================================================================
    /** Adds the Cut, Copy, Paste, Delete, Select All, Undo and Redo items. [message] */
    virtual void addPopupMenuItems (juce::PopupMenu& menu, const juce::MouseEvent* mouseClickEvent);

    /** Runs a menu item chosen from the pop-up menu. [message] */
    virtual void performPopupMenuAction (int menuItemId);

    /** Hooks for a background and an outline; both draw nothing. */
    virtual void drawBackground (juce::Graphics&, int /*width*/, int /*height*/, SVGTextEditor&) {}
    virtual void drawOutline (juce::Graphics&, int /*width*/, int /*height*/, SVGTextEditor&) {}

    /** Makes the caret shown for `keyFocusOwner`. */
    virtual juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner);

    /** After style text was applied with notification, makes the caret again in its colour. */
    void styleChanged (const juce::String& styleText) override;

    /** The font and caret colour as style text set them. */
    const FontStyle& getFontStyle() const noexcept { return fontStyle; }
    juce::Colour getCaretColour() const noexcept { return caretColour; }

    /** Posts the Return and Escape messages. */
    virtual void returnPressed();
    virtual void escapePressed();

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void enablementChanged() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    void resized() override;
    void handleCommandMessage (int commandId) override;
    void colourChanged() override;

    class TextHolderComponent;

private:
    friend class SVGTextEditorViewport;

    enum class DragType { notDragging, draggingSelectionStart, draggingSelectionEnd };

    // TextModelHost
    void repaintTextFrom (int index) override;
    void textLayoutChanged() override { updateTextHolderSize(); }

    void moveCaret (int newPosition);
    bool moveCaretWithTransaction (int newPosition, bool selecting);
    void cut();
    bool undoOrRedo (bool shouldUndo);
    void textChanged();
    void recreateCaret();
    void updateCaretPosition();
    void scrollToMakeSureCursorIsVisible();
    void updateTextHolderSize();
    void paintText (juce::Graphics&);
    void timerTick();
    void textWasChangedByValue();
    void writeTextValue (const juce::String& text);
    void showPopupMenu (const juce::MouseEvent&);
    juce::Colour getTextColour() const;
    juce::Rectangle<int> getCaretRectangleInText (int index) const;
    juce::Point<int> getTextOffset() const;
    int getTextIndexAt (juce::Point<int> position) const;
    int findWordBreakBefore (int position) const;
    int findWordBreakAfter (int position) const;
    void callListeners (void (Listener::*callback) (SVGTextEditor&));

    FontStyle fontStyle;
    juce::Colour caretColour { 0xff000000 };
    std::unique_ptr<SVGTextEditorViewport> viewport;
    TextHolderComponent* textHolder = nullptr;
    juce::BorderSize<int> borderSize { 1, 1, 1, 3 };
    bool wasFocused = false;
    bool textColourChanged = false;
    std::unique_ptr<juce::CaretComponent> caret;
    juce::Range<int> selection;
    int leftIndent = 4, topIndent = 4;
    int caretPosition = 0;
    juce::Value textValue;
    juce::String textValueWritten;  // what the editor last put into textValue
    int keyboardType = 0;
    DragType dragType = DragType::notDragging;
    ListenerArray<Listener> listeners;
    juce::Array<juce::Range<int>> underlinedSections;
    TextModel model;
    StyleMap style;
    juce::SharedResourcePointer<TextEditorKeyTable> keyTable;  // built with the first editor, shared by all

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SVGTextEditor)
};

} // namespace zan
