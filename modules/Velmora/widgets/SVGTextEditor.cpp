/*
 * Keeps its text in a model and shows it through a viewport whose viewed component, the text
 * holder, draws the highlighted selection, the glyphs and any temporary underlines. The caret
 * position and the selection range are shared state: moveCaret only moves and clamps the caret,
 * moveCaretTo also collapses or stretches the selection, and every edit goes through
 * insertTextAtCaret, which replaces the selection and then calls textChanged. textChanged posts a
 * message that reaches listeners later through handleCommandMessage, and writes the text into the
 * shared value when another reference to it exists; textWasChangedByValue takes back only text the
 * editor did not write itself. Keys go first to the key table, then return, escape and printable
 * characters are handled here.
 */
#include "Velmora/widgets/SVGTextEditor.h"

#include "Velmora/widgets/SVGTextEditorViewport.h"
#include "Velmora/text/WordBreaks.h"

namespace zan
{

namespace
{
    // Identifiers of the messages the editor posts to itself for its listeners.
    enum MessageId
    {
        // The later ids follow on by one each, so the four are consecutive; handleCommandMessage
        // switches on them and ignores any other id.
        textChangeMessageId = 0x7a610001,
        returnKeyMessageId,
        escapeKeyMessageId,
        focusLossMessageId
    };

    // Word steps read at most this many characters on the searched side of the caret, so one step
    // never copies a long text whole.
    constexpr int wordSearchWindow = 512;

    juce::String withLineBreaksAsSpaces (const juce::String& text)
    {
        // Each line break becomes exactly one space, so "a\r\nb" turns into "a  b" with the same
        // length of four; insertTextAtCaret's caret arithmetic relies on the length being kept.
        return text.replaceCharacter ('\r', ' ').replaceCharacter ('\n', ' ');
    }
} // namespace

SVGTextEditor::SVGTextEditor (const juce::String& name, juce::juce_wchar, TextModel::Clock clock)
    : juce::Component (name),
      Styled (name, style),
      model (*this, std::move (clock))
{
    // The framework's default face at 15 pixels until a font style is set.
    fontStyle.font = juce::Font (15.0f);
    // The callback given here applies the font style's font to every character already in the
    // model, not only to new typing.
    addFontStyles (style, fontStyle, [this] { applyFontToAllText (fontStyle.font); });
    // The color key goes through the framework's text colour id, so setting it triggers
    // colourChanged, whose flag makes the next setText re-insert even unchanged text in the new
    // colour.
    style[styleKeyText (StyleKey::color)] = {
        [this] (const juce::var& value) { setColour (juce::TextEditor::textColourId, parseColour (value.toString())); },
        [this] { return juce::var (colourText (getTextColour())); } };
    style[styleKeyText (StyleKey::caretColor)] = colourStyle (caretColour);

    // Never opaque: the editor paints no background, and what lies behind it (the label's
    // drawing of the edit field) must show through.
    setMouseCursor (juce::MouseCursor::IBeamCursor);

    // The viewport takes no focus and shows no scrollbars; the view moves through
    // scrollToMakeSureCursorIsVisible, the wheel and scrollUp or scrollDown.
    viewport = std::make_unique<SVGTextEditorViewport> (*this);
    viewport->setWantsKeyboardFocus (false);
    viewport->setScrollBarsShown (false, false);
    // The viewport takes ownership of the holder and deletes it, which is why this stays a plain
    // pointer and the destructor only clears it.
    textHolder = new TextHolderComponent (*this, textValue);
    viewport->setViewedComponent (textHolder);
    addAndMakeVisible (viewport.get());

    setWantsKeyboardFocus (true);
    // Needs the text holder, so it must come after it exists; a disabled editor gets no caret.
    recreateCaret();
}

SVGTextEditor::~SVGTextEditor()
{
    // The input method context is closed only if the editor had been focused, then the peer is
    // pointed away from this editor.
    if (wasFocused)
        if (auto* peer = getPeer())
            peer->closeInputMethodContext();

    giveAwayKeyboardFocus();

    if (auto* peer = getPeer())
        peer->refreshTextInputTarget();

    // The caret is a child of the text holder, so it goes before the viewport deletes the holder.
    caret.reset();
    viewport.reset();
    textHolder = nullptr;
}

//==============================================================================
void SVGTextEditor::setText (const juce::String& newText, bool sendTextChangeMessage)
{
    // The cheap length check comes first; a pending colour change forces the rebuild even for
    // equal text.
    if (newText.length() == getTotalNumChars() && newText == getText() && ! textColourChanged)
        return;

    // Recording the text as written first keeps the value's later report from being taken as a
    // change from outside.
    writeTextValue (newText);
    const auto oldCaretPosition = caretPosition;
    // A caret at the end follows the new end: caret 5 in "hello" set to "hello world" lands at 11;
    // otherwise the old index is kept, clamped by moveCaret, so caret 4 with new text "ab" ends at
    // 2.
    const auto caretWasAtEnd = oldCaretPosition >= getTotalNumChars();

    model.remove ({ 0, getTotalNumChars() }, nullptr, caretPosition);
    model.insert (newText, 0, model.getCurrentFont(), getTextColour(), nullptr, caretPosition);
    moveCaretTo (caretWasAtEnd ? getTotalNumChars() : oldCaretPosition, false);

    if (sendTextChangeMessage)
        textChanged();

    updateTextHolderSize();
    scrollToMakeSureCursorIsVisible();
    // A programmatic set can't be undone back to the text it replaced.
    model.getUndoManager().clearUndoHistory();
    textColourChanged = false;
    repaint();
}

juce::String SVGTextEditor::getText() const
{
    return model.getText();
}

// Only stores the indents; they take effect when the holder is next sized, the caret placed or the
// text painted.
void SVGTextEditor::setIndents (int left, int top)
{
    leftIndent = left;
    topIndent = top;
}

void SVGTextEditor::addListener (Listener* listener)
{
    listeners.add (listener);
}

void SVGTextEditor::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void SVGTextEditor::applyFontToAllText (const juce::Font& font)
{
    model.applyFontToAllText (font, getTextColour());
    updateTextHolderSize();
    scrollToMakeSureCursorIsVisible();
    repaint();
}

juce::Colour SVGTextEditor::getTextColour() const
{
    return findColour (juce::TextEditor::textColourId);
}

//==============================================================================
void SVGTextEditor::moveCaret (int newPosition)
{
    // Clamps to the text: with 5 characters, -1 becomes 0 and 9 becomes 5; an unchanged position
    // returns before any timer restart or scrolling.
    newPosition = juce::jlimit (0, getTotalNumChars(), newPosition);

    if (newPosition == caretPosition)
        return;

    caretPosition = newPosition;
    textHolder->restartTimer();
    scrollToMakeSureCursorIsVisible();
    updateCaretPosition();
}

void SVGTextEditor::moveCaretTo (int newPosition, bool selecting)
{
    if (! selecting)
    {
        // A plain move collapses the selection to the caret and forgets which end was being
        // dragged.
        dragType = DragType::notDragging;
        repaintTextFrom (selection.getStart());
        moveCaret (newPosition);
        selection = juce::Range<int>::emptyRange (caretPosition);
        return;
    }

    const auto oldSelection = selection;
    moveCaret (newPosition);

    // The nearer end becomes the moving one: selection [3,8] with the caret moved to 4 gives |4-3|
    // = 1 < |4-8| = 4, so the start is dragged and the selection becomes [4,8].
    if (dragType == DragType::notDragging)
        dragType = std::abs (caretPosition - selection.getStart()) < std::abs (caretPosition - selection.getEnd())
                       ? DragType::draggingSelectionStart
                       : DragType::draggingSelectionEnd;

    if (dragType == DragType::draggingSelectionStart)
    {
        // Crossing the fixed end swaps roles: from [4,8] with the caret at 10, the end is dragged
        // from now on and the selection becomes [8,10].
        if (caretPosition >= selection.getEnd())
            dragType = DragType::draggingSelectionEnd;

        selection = juce::Range<int>::between (caretPosition, selection.getEnd());
    }
    else
    {
        if (caretPosition < selection.getStart())
            dragType = DragType::draggingSelectionStart;

        selection = juce::Range<int>::between (caretPosition, selection.getStart());
    }

    // Repaints from the earlier start of the old and new selection so cleared highlight is redrawn
    // too.
    repaintTextFrom (selection.getUnionWith (oldSelection).getStart());
}

bool SVGTextEditor::moveCaretWithTransaction (int newPosition, bool selecting)
{
    // Each caret jump starts a new undo transaction, so typing before and after it undo
    // separately; the true result tells the key table the key was used.
    newTransaction();
    moveCaretTo (newPosition, selecting);

    if (auto* peer = getPeer())
        peer->closeInputMethodContext();

    return true;
}

bool SVGTextEditor::moveCaretLeft (bool moveInWholeWordSteps, bool selecting)
{
    // A single-character step at either end is left to moveCaret's clamping.
    const auto target = moveInWholeWordSteps ? findWordBreakBefore (caretPosition) : caretPosition - 1;
    return moveCaretWithTransaction (target, selecting);
}

bool SVGTextEditor::moveCaretRight (bool moveInWholeWordSteps, bool selecting)
{
    const auto target = moveInWholeWordSteps ? findWordBreakAfter (caretPosition) : caretPosition + 1;
    return moveCaretWithTransaction (target, selecting);
}

bool SVGTextEditor::moveCaretToStartOfLine (bool selecting)
{
    const auto caretTop = (float) getCaretRectangleInText (caretPosition).getY();
    // The index at x = 0 on the caret's line is its first one; the end-of-line variant asks for
    // the largest float x to get the last.
    return moveCaretWithTransaction (model.indexAtPosition (0.0f, caretTop), selecting);
}

bool SVGTextEditor::moveCaretToEndOfLine (bool selecting)
{
    const auto caretTop = (float) getCaretRectangleInText (caretPosition).getY();
    return moveCaretWithTransaction (model.indexAtPosition (std::numeric_limits<float>::max(), caretTop), selecting);
}

bool SVGTextEditor::moveCaretToTop (bool selecting)
{
    return moveCaretWithTransaction (0, selecting);
}

bool SVGTextEditor::moveCaretToEnd (bool selecting)
{
    return moveCaretWithTransaction (getTotalNumChars(), selecting);
}

bool SVGTextEditor::scrollDown()
{
    // Steps the hidden vertical scrollbar by one single step, set in resized to one font height.
    viewport->getVerticalScrollBar().moveScrollbarInSteps (1);
    return true;
}

bool SVGTextEditor::scrollUp()
{
    viewport->getVerticalScrollBar().moveScrollbarInSteps (-1);
    return true;
}

int SVGTextEditor::findWordBreakBefore (int position) const
{
    const auto start = juce::jmax (0, position - wordSearchWindow);
    // The found offset is relative to the window: at position 600 the window is [88,600), the
    // search starts at offset 512, and 88 is added back to the result.
    return start + WordBreaks::findWordBreakBefore (getTextInRange ({ start, position }), position - start);
}

int SVGTextEditor::findWordBreakAfter (int position) const
{
    // The window starts at the caret, so the search begins at offset 0 and the result is added to
    // the position.
    return position + WordBreaks::findWordBreakAfter (getTextInRange ({ position, position + wordSearchWindow }), 0);
}

//==============================================================================
bool SVGTextEditor::copyToClipboard()
{
    newTransaction();
    const auto selected = getTextInRange (selection);

    // An empty selection leaves the clipboard as it was; the result is true either way.
    if (selected.isNotEmpty())
        juce::SystemClipboard::copyTextToClipboard (selected);

    return true;
}

bool SVGTextEditor::cutToClipboard()
{
    copyToClipboard();
    // cut does nothing on a disabled editor, so there this only copies.
    cut();
    return true;
}

bool SVGTextEditor::pasteFromClipboard()
{
    newTransaction();

    if (isEnabled())
    {
        const auto clipboard = juce::SystemClipboard::getTextFromClipboard();

        // Pasted line breaks become spaces through insertTextAtCaret.
        if (clipboard.isNotEmpty())
            insertTextAtCaret (clipboard);
    }

    return true;
}

void SVGTextEditor::cut()
{
    if (! isEnabled())
        return;

    // moveCaret leaves the selection untouched; inserting empty text then removes the whole
    // selection and leaves the caret at its start.
    moveCaret (selection.getEnd());
    insertTextAtCaret ({});
}

bool SVGTextEditor::deleteBackwards (bool moveInWholeWordSteps)
{
    // Word steps stretch the selection back to the word break; a non-empty selection is deleted as
    // it is.
    if (moveInWholeWordSteps)
        moveCaretTo (findWordBreakBefore (caretPosition), true);
    else if (selection.isEmpty() && caretPosition > 0)
        selection = { selection.getEnd() - 1, selection.getEnd() };

    cut();
    return true;
}

bool SVGTextEditor::deleteForwards()
{
    // With an empty selection at 5 this gives [5,6]; at the end of the text nothing is removed.
    if (selection.isEmpty() && caretPosition < getTotalNumChars())
        selection = { selection.getStart(), selection.getStart() + 1 };

    cut();
    return true;
}

bool SVGTextEditor::selectAll()
{
    newTransaction();
    // Collapsing at the end and then stretching to 0 gives the selection [0,n] with the caret at 0
    // and the start as the dragged end.
    moveCaretTo (getTotalNumChars(), false);
    moveCaretTo (0, true);
    return true;
}

bool SVGTextEditor::undo() { return undoOrRedo (true); }
bool SVGTextEditor::redo() { return undoOrRedo (false); }

bool SVGTextEditor::undoOrRedo (bool shouldUndo)
{
    if (! isEnabled())
        return false;

    newTransaction();
    auto& um = model.getUndoManager();

    // A false result, also on a disabled editor, lets keyPressed go on to its other checks.
    if (! (shouldUndo ? um.undo() : um.redo()))
        return false;

    scrollToMakeSureCursorIsVisible();
    repaint();
    // Listeners and the shared value see the restored text like any other edit.
    textChanged();
    return true;
}

//==============================================================================
bool SVGTextEditor::isTextInputActive() const
{
    return isEnabled();
}

void SVGTextEditor::setHighlightedRegion (const juce::Range<int>& newRange)
{
    // The caret ends at the range's end.
    moveCaretTo (newRange.getStart(), false);
    moveCaretTo (newRange.getEnd(), true);
}

void SVGTextEditor::setTemporaryUnderlining (const juce::Array<juce::Range<int>>& underlinedRegions)
{
    // Kept until focus is lost, when focusLost clears it.
    underlinedSections = underlinedRegions;
    repaint();
}

juce::String SVGTextEditor::getTextInRange (const juce::Range<int>& range) const
{
    return model.getTextInRange (range);
}

void SVGTextEditor::insertTextAtCaret (const juce::String& textToInsert)
{
    // Typing on a disabled editor does nothing, also through the platform's text input.
    if (! isEnabled())
        return;

    // Because line breaks keep the length, positions computed from the converted text match the
    // typed one.
    const auto text = withLineBreaksAsSpaces (textToInsert);
    const auto insertIndex = selection.getStart();
    const auto newCaretPos = insertIndex + text.length();
    auto& um = model.getUndoManager();

    // Replaces the selection: with [2,5] and "xy" the removal gets caret 3 and the insertion caret
    // 4; with empty text both get 2.
    model.remove (selection, &um, text.isNotEmpty() ? newCaretPos - 1 : newCaretPos);
    model.insert (text, insertIndex, model.getCurrentFont(), getTextColour(), &um, newCaretPos);
    textChanged();
}

juce::Rectangle<int> SVGTextEditor::getCaretRectangleInText (int index) const
{
    // The font height is the default, kept if getCharPosition leaves it; the caret is two pixels
    // wide.
    float x = 0.0f, y = 0.0f, height = model.getCurrentFont().getHeight();
    model.getCharPosition (index, x, y, height);
    return { juce::roundToInt (x), juce::roundToInt (y), 2, juce::roundToInt (height) };
}

juce::Point<int> SVGTextEditor::getTextOffset() const
{
    // Maps text coordinates to editor coordinates: left indent 4, border 1 and view x 30 give an x
    // offset of -25.
    return { leftIndent + borderSize.getLeft() - viewport->getViewPositionX(),
             topIndent + borderSize.getTop() - viewport->getViewPositionY() };
}

juce::Rectangle<int> SVGTextEditor::getCaretRectangleForCharIndex (int index) const
{
    return getCaretRectangleInText (index) + getTextOffset();
}

int SVGTextEditor::getCharIndexForPoint (juce::Point<int> point) const
{
    const auto textArea = getTextBounds ({ 0, getTotalNumChars() }).getBounds();
    // Points outside the text are pulled onto its bounds first, so a click past the end lands on
    // the last index; with no text the point is used as is.
    return getTextIndexAt (textArea.isEmpty() ? point : textArea.getConstrainedPoint (point));
}

juce::RectangleList<int> SVGTextEditor::getTextBounds (juce::Range<int> textRange) const
{
    juce::RectangleList<int> bounds;
    const auto layout = model.layOut();

    // One rectangle per laid-out atom that overlaps the range, spanning the overlapping characters
    // at the line's full height, rounded outward to whole pixels.
    for (auto& placed : layout.getAtoms())
    {
        const auto overlap = textRange.getIntersectionWith ({ placed.indexInText, placed.getEnd() });

        if (overlap.isEmpty())
            continue;

        const auto& line = layout.getLine (placed);
        const auto left = placed.indexToX (overlap.getStart());
        const auto right = placed.indexToX (overlap.getEnd());
        bounds.add (juce::Rectangle<float> (left, line.y, right - left, line.height).getSmallestIntegerContainer());
    }

    bounds.offsetAll (getTextOffset());
    return bounds;
}

int SVGTextEditor::getTextIndexAt (juce::Point<int> position) const
{
    const auto view = viewport->getViewPosition();
    // The inverse of getTextOffset: adds the scroll position back and removes the indents and
    // border.
    return model.indexAtPosition ((float) (position.x + view.x - leftIndent - borderSize.getLeft()),
                                  (float) (position.y + view.y - topIndent - borderSize.getTop()));
}

//==============================================================================
void SVGTextEditor::textChanged()
{
    updateTextHolderSize();

    // Listeners hear of the change only later, through handleCommandMessage; with none, nothing is
    // posted.
    if (listeners.size() > 0)
        postCommandMessage (textChangeMessageId);

    // More than one reference means another Value shares the source, so only then is the text
    // written through.
    if (textValue.getValueSource().getReferenceCount() > 1)
    {
        model.valueTextUpdated();
        writeTextValue (getText());
    }
}

void SVGTextEditor::writeTextValue (const juce::String& text)
{
    // Remembers the editor's own last write so textWasChangedByValue can tell its echo apart.
    textValueWritten = text;
    textValue = text;
}

void SVGTextEditor::textWasChangedByValue()
{
    // The value reports its changes later; what the editor wrote itself is no news, and must not
    // undo typing that happened since.
    if (textValue.toString() != textValueWritten)
        setText (textValue.getValue(), true);
}

// The index is ignored.
void SVGTextEditor::repaintTextFrom (int)
{
    // One line: everything from any index to the end is the whole text area.
    if (textHolder != nullptr)
        textHolder->repaint();
}

void SVGTextEditor::updateTextHolderSize()
{
    const auto extent = model.getTextExtent();
    // The two extra pixels of width match the caret's width, so a caret after the last character
    // still fits in the holder.
    textHolder->setSize (leftIndent + juce::roundToInt (extent.x) + 2,
                         topIndent + juce::roundToInt (extent.y) + 1);
}

void SVGTextEditor::recreateCaret()
{
    if (! isEnabled())
    {
        caret.reset();
        return;
    }

    if (caret == nullptr)
    {
        // The caret is added without being made visible; an existing caret is kept as it is.
        caret.reset (createCaretComponent (this));
        textHolder->addChildComponent (caret.get());
        updateCaretPosition();
    }
}

juce::CaretComponent* SVGTextEditor::createCaretComponent (juce::Component* keyFocusOwner)
{
    auto* newCaret = new juce::CaretComponent (keyFocusOwner);
    // The colour is fixed when the caret is made, which is why styleChanged throws the caret away
    // and makes a new one.
    newCaret->setColour (juce::CaretComponent::caretColourId, caretColour);
    return newCaret;
}

void SVGTextEditor::styleChanged (const juce::String&)
{
    caret.reset();
    recreateCaret();
    repaint();
}

void SVGTextEditor::updateCaretPosition()
{
    if (caret != nullptr)
        caret->setCaretPosition (getCaretRectangleInText (caretPosition).translated (leftIndent, topIndent));
}

void SVGTextEditor::scrollToMakeSureCursorIsVisible()
{
    updateCaretPosition();

    const auto caretRect = getCaretRectangleInText (caretPosition).translated (leftIndent, topIndent);
    auto x = viewport->getViewPositionX();
    const auto relativeX = caretRect.getX() - x;
    const auto visibleWidth = viewport->getMaximumVisibleWidth();

    // A caret nearer the left than 5% of the width (at least 1 pixel) is brought 20% in: width
    // 200, view x 100, caret x 105 gives relative 5 < 10, so x becomes 65.
    if (relativeX < juce::jmax (1, juce::roundToInt (0.05f * (float) getWidth())))
        x = caretRect.getX() - juce::roundToInt (0.2f * (float) getWidth());
    else if (relativeX > juce::jmax (0, visibleWidth - 10))
        x += relativeX + 10 - visibleWidth;

    // The view never goes left of 0 or further right than the holder's width plus 8 allows.
    x = juce::jlimit (0, juce::jmax (0, textHolder->getWidth() + 8 - visibleWidth), x);
    // Half the spare height, negated: editor height 30, holder 18 and top indent 2 give -5.
    const auto y = (getHeight() - textHolder->getHeight() - topIndent) / -2;
    viewport->setViewPosition (x, y);
}

//==============================================================================
bool SVGTextEditor::keyPressed (const juce::KeyPress& key)
{
    if (! isEnabled())
        return TextEditorKeyTable::isCopyKey (key) && copyToClipboard();

    // A binding that returns false lets the key fall through to the checks below.
    if (auto* binding = keyTable->find (key))
        if (binding->action (*this, key))
            return true;

    if (key.isKeyCode (juce::KeyPress::returnKey))
    {
        newTransaction();
        returnPressed();
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        newTransaction();
        // Escape collapses the selection at the caret before listeners are told.
        moveCaretTo (caretPosition, false);
        escapePressed();
        return true;
    }

    // Printable characters are inserted one at a time; a false result lets the key travel on.
    if (key.getTextCharacter() >= ' ')
    {
        insertTextAtCaret (juce::String::charToString (key.getTextCharacter()));
        model.noteTyping();
        return true;
    }

    return false;
}

bool SVGTextEditor::keyStateChanged (bool isKeyDown)
{
    // Claiming presses keeps keys from travelling on to the parent; Command chords stay free
    // for key mappings above.
    return isKeyDown && ! juce::ModifierKeys::currentModifiers.isCommandDown();
}

void SVGTextEditor::returnPressed()
{
    postCommandMessage (returnKeyMessageId);
}

void SVGTextEditor::escapePressed()
{
    postCommandMessage (escapeKeyMessageId);
}

//==============================================================================
void SVGTextEditor::mouseDown (const juce::MouseEvent& e)
{
    // While the button is held, drag events keep coming every 100 ms even when the mouse doesn't
    // move.
    beginDragAutoRepeat (100);
    newTransaction();

    if (e.mods.isPopupMenu())
    {
        showPopupMenu (e);
        return;
    }

    // Shift stretches the selection from its current ends instead of collapsing it.
    moveCaretTo (getTextIndexAt (e.getPosition()), e.mods.isShiftDown());

    if (auto* peer = getPeer())
        peer->closeInputMethodContext();
}

void SVGTextEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        moveCaretTo (getTextIndexAt (e.getPosition()), true);
}

void SVGTextEditor::mouseUp (const juce::MouseEvent& e)
{
    newTransaction();
    textHolder->restartTimer();

    // moveCaret alone keeps the selection mouseDown set.
    if (e.mouseWasClicked() && ! e.mods.isPopupMenu())
        moveCaret (getTextIndexAt (e.getPosition()));

    // Marks the editor so the destructor closes the input method context.
    wasFocused = true;
}

void SVGTextEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The click count picks the token, and it is selected with the caret at its start.
    const auto token = WordBreaks::findClickedToken (getText(), getTextIndexAt (e.getPosition()), e.getNumberOfClicks());
    moveCaretTo (token.getEnd(), false);
    moveCaretTo (token.getStart(), true);
}

void SVGTextEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! viewport->useMouseWheelMoveIfNeeded (e, wheel))
        juce::Component::mouseWheelMove (e, wheel);
}

void SVGTextEditor::showPopupMenu (const juce::MouseEvent& e)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    addPopupMenuItems (menu, &e);

    // The menu is asynchronous, so the result is dropped if the editor was deleted meanwhile or
    // nothing was chosen.
    menu.showMenuAsync (juce::PopupMenu::Options(),
                        [safeThis = SafePointer<SVGTextEditor> (this)] (int menuItemId)
                        {
                            if (safeThis != nullptr && menuItemId != 0)
                                safeThis->performPopupMenuAction (menuItemId);
                        });
}

void SVGTextEditor::addPopupMenuItems (juce::PopupMenu& menu, const juce::MouseEvent*)
{
    const auto enabled = isEnabled();
    auto& um = model.getUndoManager();
    namespace ids = juce::StandardApplicationCommandIDs;

    menu.addItem (ids::cut, TRANS ("Cut"), enabled);
    // Copy depends only on the selection, matching the copy key that keyPressed still lets through
    // on a disabled editor.
    menu.addItem (ids::copy, TRANS ("Copy"), ! selection.isEmpty());
    menu.addItem (ids::paste, TRANS ("Paste"), enabled);
    menu.addItem (ids::del, TRANS ("Delete"), enabled);
    menu.addSeparator();
    menu.addItem (ids::selectAll, TRANS ("Select All"));
    menu.addSeparator();
    menu.addItem (ids::undo, TRANS ("Undo"), um.canUndo());
    menu.addItem (ids::redo, TRANS ("Redo"), um.canRedo());
}

void SVGTextEditor::performPopupMenuAction (int menuItemId)
{
    namespace ids = juce::StandardApplicationCommandIDs;

    switch (menuItemId)
    {
        case ids::cut:        cutToClipboard(); break;
        case ids::copy:       copyToClipboard(); break;
        case ids::paste:      pasteFromClipboard(); break;
        // Delete removes the selection without touching the clipboard.
        case ids::del:        cut(); break;
        case ids::selectAll:  selectAll(); break;
        case ids::undo:       undo(); break;
        case ids::redo:       redo(); break;
        default:              break;
    }
}

//==============================================================================
void SVGTextEditor::focusGained (FocusChangeType)
{
    newTransaction();
    repaint();
    updateCaretPosition();

    // Only an enabled editor becomes the platform's text input target.
    if (isEnabled())
        if (auto* peer = getPeer())
            peer->refreshTextInputTarget();
}

void SVGTextEditor::focusLost (FocusChangeType)
{
    newTransaction();
    wasFocused = false;
    textHolder->stopTimer();
    underlinedSections.clear();

    if (auto* peer = getPeer())
    {
        peer->closeInputMethodContext();
        peer->refreshTextInputTarget();
    }

    updateCaretPosition();
    // Listeners hear of the loss later; handleCommandMessage first brings the value up to date.
    postCommandMessage (focusLossMessageId);
    repaint();
}

void SVGTextEditor::timerTick()
{
    // Marks the editor as focused only while it holds focus and no modal component blocks it.
    if (hasKeyboardFocus (false) && ! isCurrentlyBlockedByAnotherModalComponent())
        wasFocused = true;

    model.closeTransactionAfterPause();
}

void SVGTextEditor::handleCommandMessage (int commandId)
{
    switch (commandId)
    {
        case textChangeMessageId:
            callListeners (&Listener::textEditorTextChanged);
            break;
        case returnKeyMessageId:
            callListeners (&Listener::textEditorReturnKeyPressed);
            break;
        case escapeKeyMessageId:
            callListeners (&Listener::textEditorEscapeKeyPressed);
            break;
        case focusLossMessageId:
            // A stale value is written before listeners hear of the loss, so they read the text as
            // it stands.
            if (model.isValueTextStale())
            {
                model.valueTextUpdated();
                writeTextValue (getText());
            }

            callListeners (&Listener::textEditorFocusLost);
            break;
        default:
            break;
    }
}

void SVGTextEditor::callListeners (void (Listener::*callback) (SVGTextEditor&))
{
    // Every listener's callback is given this editor.
    listeners.call (*this, [this, callback] (Listener& l) { (l.*callback) (*this); });
}

//==============================================================================
void SVGTextEditor::enablementChanged()
{
    recreateCaret();
    repaint();
}

void SVGTextEditor::colourChanged()
{
    repaint();
    // Makes the next setText rebuild the text even when it is unchanged.
    textColourChanged = true;
}

void SVGTextEditor::resized()
{
    viewport->setBoundsInset (borderSize);
    // Horizontal steps are 16 pixels, vertical ones one font height.
    viewport->setSingleStepSizes (16, juce::roundToInt (model.getCurrentFont().getHeight()));
    updateTextHolderSize();
    scrollToMakeSureCursorIsVisible();
}

void SVGTextEditor::paint (juce::Graphics& g)
{
    drawBackground (g, getWidth(), getHeight(), *this);
}

void SVGTextEditor::paintOverChildren (juce::Graphics& g)
{
    drawOutline (g, getWidth(), getHeight(), *this);
}

void SVGTextEditor::paintText (juce::Graphics& g)
{
    // Draws in three passes, all in text coordinates: selection highlight, glyphs, then temporary
    // underlines.
    g.setOrigin (leftIndent, topIndent);
    const auto clip = g.getClipBounds().toFloat();
    const auto layout = model.layOut();
    const auto focused = hasKeyboardFocus (true);

    auto isVisible = [&] (const TextLayout::PlacedAtom& placed)
    {
        const auto& line = layout.getLine (placed);
        // An atom is drawn only when its line overlaps the clip vertically.
        return line.getBottom() > clip.getY() && line.y < clip.getBottom();
    };

    auto xOf = [] (const TextLayout::PlacedAtom& placed, int index) { return placed.indexToX (index); };

    if (! selection.isEmpty())
    {
        juce::RectangleList<float> highlight;

        for (auto& placed : layout.getAtoms())
        {
            const auto overlap = selection.getIntersectionWith ({ placed.indexInText, placed.getEnd() });

            if (overlap.isEmpty() || ! isVisible (placed))
                continue;

            const auto& line = layout.getLine (placed);
            const auto left = xOf (placed, overlap.getStart());
            highlight.add ({ left, line.y, xOf (placed, overlap.getEnd()) - left, line.height });
        }

        const auto colour = findColour (juce::TextEditor::highlightColourId);
        // An unfocused editor shows its selection at half alpha.
        g.setColour (focused ? colour : colour.withMultipliedAlpha (0.5f));
        g.fillRectList (highlight);
    }

    const auto selectedTextColour = findColour (juce::TextEditor::highlightedTextColourId);

    for (auto& placed : layout.getAtoms())
    {
        // Whitespace atoms draw no glyphs, only their share of the highlight.
        if (placed.atom->isWhitespace() || ! isVisible (placed))
            continue;

        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (placed.section->font, placed.atom->atomText, placed.atomX,
                              (float) layout.getLine (placed).getBaseline());

        const auto selected = selection.getIntersectionWith ({ placed.indexInText, placed.getEnd() });

        if (selected.isEmpty())
        {
            g.setColour (placed.section->colour);
            glyphs.draw (g);
            continue;
        }

        // Selected characters in the highlight's text colour, the rest in the section's colour.
        const auto firstSelected = selected.getStart() - placed.indexInText;
        const auto numSelected = selected.getLength();
        auto inSelection = glyphs;
        // Splits the atom's glyphs: atom at 10 of length 6 with selection [12,20] gives overlap
        // [12,16], so glyphs 2 to 5 go to the highlight colour and 0 and 1 keep the section
        // colour.
        inSelection.removeRangeOfGlyphs (firstSelected + numSelected, -1);
        inSelection.removeRangeOfGlyphs (0, firstSelected);
        glyphs.removeRangeOfGlyphs (firstSelected, numSelected);

        g.setColour (placed.section->colour);
        glyphs.draw (g);
        g.setColour (selectedTextColour);
        inSelection.draw (g);
    }

    const auto underlineColour = findColour (juce::TextEditor::textColourId);

    for (auto& underlined : underlinedSections)
    {
        for (auto& placed : layout.getAtoms())
        {
            const auto overlap = underlined.getIntersectionWith ({ placed.indexInText, placed.getEnd() });

            if (overlap.isEmpty())
                continue;

            const auto& line = layout.getLine (placed);
            const auto left = xOf (placed, overlap.getStart());
            // The underline sits just below the ascent: line y 0 and ascent 11.6 give round(12.1)
            // = 12.
            const auto y = (float) juce::roundToInt (line.y + placed.section->font.getAscent() + 0.5f);
            // Alternating 3 by 1 pixel cells of text colour and transparency make a dotted line
            // one pixel high.
            g.fillCheckerBoard ({ left, y, xOf (placed, overlap.getEnd()) - left, 1.0f }, 3.0f, 1.0f,
                                underlineColour, juce::Colours::transparentBlack);
        }
    }
}

} // namespace zan
