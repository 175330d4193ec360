/*
 * Maps key presses to text-editor actions through an ordered list of bindings, each pairing a
 * predicate on the key with an action on the SVGTextEditor. find returns the first binding whose
 * predicate holds, so row order settles overlaps. For example, Shift+Delete is taken by the cut
 * row before the delete row can see it. Caret moves pass the Shift state as their selecting flag.
 */
#include "Velmora/text/TextEditorKeyTable.h"

#include "Velmora/widgets/SVGTextEditor.h"

namespace zan
{

namespace
{
    using juce::KeyPress;
    using juce::ModifierKeys;

    bool ctrlOrAlt (const KeyPress& key)
    {
        // The result is passed to moveCaretLeft, moveCaretRight and deleteBackwards, and it makes
        // Home and End jump to the top or end instead of the line's start or end.
        return key.getModifiers().isCtrlDown() || key.getModifiers().isAltDown();
    }

    // Cmd counts as a third modifier on macOS only; elsewhere Command is Ctrl.
    int numCtrlAltCommandKeys (const KeyPress& key)
    {
        const auto mods = key.getModifiers();
        // Shift is never counted, so rows that allow fewer than two of these modifiers still
        // accept Shift for selection.
        int count = (mods.isCtrlDown() ? 1 : 0) + (mods.isAltDown() ? 1 : 0);
       #if JUCE_MAC
        count += mods.isCommandDown() ? 1 : 0;
       #endif
        return count;
    }

    bool isAny (const KeyPress& key, std::initializer_list<int> keyCodes)
    {
        for (auto code : keyCodes)
            if (key.isKeyCode (code))
                return true;

        return false;
    }

    bool isCommand (const KeyPress& key, char letter, int extraModifiers = 0)
    {
        // KeyPress equality compares modifiers exactly, so Cmd+Shift+Z does not match the undo row
        // and reaches the redo row.
        return key == KeyPress (letter, ModifierKeys::commandModifier | extraModifiers, 0);
    }

    bool isInsertCombination (const KeyPress& key, int keyCode, int modifier)
    {
        return key == KeyPress (keyCode, modifier, 0);
    }

    bool selecting (const KeyPress& key) { return key.getModifiers().isShiftDown(); }
} // namespace

TextEditorKeyTable::TextEditorKeyTable()
{
    // Only Ctrl is checked for scrolling, so Ctrl+Shift+Down scrolls as well. Cut also answers
    // Shift+Delete, paste Shift+Insert, and copy Ctrl+Insert.
    bindings = {
        { [] (const KeyPress& k) { return k.getModifiers().isCtrlDown() && k.isKeyCode (KeyPress::downKey); },
          [] (SVGTextEditor& e, const KeyPress&) { return e.scrollDown(); } },
        { [] (const KeyPress& k) { return k.getModifiers().isCtrlDown() && k.isKeyCode (KeyPress::upKey); },
          [] (SVGTextEditor& e, const KeyPress&) { return e.scrollUp(); } },
       #if JUCE_MAC
        { [] (const KeyPress& k) { return k.getModifiers().isCommandDown() && ! ctrlOrAlt (k)
                                          && isAny (k, { KeyPress::upKey, KeyPress::downKey, KeyPress::leftKey, KeyPress::rightKey }); },
          [] (SVGTextEditor& e, const KeyPress& k)
          {
              // On macOS, Cmd with an arrow and no Ctrl or Alt jumps to the top, the end or the
              // line's ends. This row comes before the left/right row, which would otherwise take
              // Cmd+Left as a one-step move.
              if (k.isKeyCode (KeyPress::upKey))   return e.moveCaretToTop (selecting (k));
              if (k.isKeyCode (KeyPress::downKey)) return e.moveCaretToEnd (selecting (k));
              if (k.isKeyCode (KeyPress::leftKey)) return e.moveCaretToStartOfLine (selecting (k));
              return e.moveCaretToEndOfLine (selecting (k));
          } },
       #endif
        { [] (const KeyPress& k) { return numCtrlAltCommandKeys (k) < 2 && isAny (k, { KeyPress::leftKey, KeyPress::rightKey }); },
          [] (SVGTextEditor& e, const KeyPress& k)
          {
              // At most one of Ctrl, Alt and, on macOS, Cmd may be held, so Ctrl+Alt+Left matches
              // no row.
              return k.isKeyCode (KeyPress::leftKey) ? e.moveCaretLeft (ctrlOrAlt (k), selecting (k))
                                                     : e.moveCaretRight (ctrlOrAlt (k), selecting (k));
          } },
        { [] (const KeyPress& k) { return numCtrlAltCommandKeys (k) < 2 && isAny (k, { KeyPress::homeKey, KeyPress::endKey }); },
          [] (SVGTextEditor& e, const KeyPress& k)
          {
              // Ctrl or Alt with Home goes to the top, and plain Home goes to the line start.
              if (k.isKeyCode (KeyPress::homeKey))
                  return ctrlOrAlt (k) ? e.moveCaretToTop (selecting (k)) : e.moveCaretToStartOfLine (selecting (k));

              return ctrlOrAlt (k) ? e.moveCaretToEnd (selecting (k)) : e.moveCaretToEndOfLine (selecting (k));
          } },
        { [] (const KeyPress& k)
          {
              // Up and Page Up move to the line's start, Down and Page Down to its end; any Ctrl,
              // Alt or Cmd leaves these keys to other rows or to none.
              return numCtrlAltCommandKeys (k) == 0 && ! k.getModifiers().isCommandDown()
                  && isAny (k, { KeyPress::upKey, KeyPress::pageUpKey, KeyPress::downKey, KeyPress::pageDownKey });
          },
          [] (SVGTextEditor& e, const KeyPress& k)
          {
              return isAny (k, { KeyPress::upKey, KeyPress::pageUpKey }) ? e.moveCaretToStartOfLine (selecting (k))
                                                                         : e.moveCaretToEndOfLine (selecting (k));
          } },
        { [] (const KeyPress& k) { return isCopyKey (k); },
          [] (SVGTextEditor& e, const KeyPress&) { return e.copyToClipboard(); } },
        { [] (const KeyPress& k) { return isCommand (k, 'x') || isInsertCombination (k, KeyPress::deleteKey, ModifierKeys::shiftModifier); },
          [] (SVGTextEditor& e, const KeyPress&) { return e.cutToClipboard(); } },
        { [] (const KeyPress& k) { return isCommand (k, 'v') || isInsertCombination (k, KeyPress::insertKey, ModifierKeys::shiftModifier); },
          [] (SVGTextEditor& e, const KeyPress&) { return e.pasteFromClipboard(); } },
        { [] (const KeyPress& k) { return numCtrlAltCommandKeys (k) < 2 && isAny (k, { KeyPress::backspaceKey, KeyPress::deleteKey }); },
          [] (SVGTextEditor& e, const KeyPress& k)
          {
              // Backspace passes the Ctrl/Alt state to deleteBackwards, while Delete always calls
              // deleteForwards without it.
              return k.isKeyCode (KeyPress::backspaceKey) ? e.deleteBackwards (ctrlOrAlt (k)) : e.deleteForwards();
          } },
        { [] (const KeyPress& k) { return isCommand (k, 'a'); },
          [] (SVGTextEditor& e, const KeyPress&) { return e.selectAll(); } },
        { [] (const KeyPress& k) { return isCommand (k, 'z'); },
          [] (SVGTextEditor& e, const KeyPress&) { return e.undo(); } },
        { [] (const KeyPress& k) { return isCommand (k, 'y') || isCommand (k, 'z', ModifierKeys::shiftModifier); },
          [] (SVGTextEditor& e, const KeyPress&) { return e.redo(); } },
    };
}

// The search is linear and stops at the first match; it returns null when no row applies.
const TextEditorKeyTable::Binding* TextEditorKeyTable::find (const juce::KeyPress& key) const
{
    for (auto& binding : bindings)
        if (binding.applies (key))
            return &binding;

    return nullptr;
}

bool TextEditorKeyTable::isCopyKey (const juce::KeyPress& key)
{
    // This test is static and is the one the copy row uses.
    return isCommand (key, 'c') || isInsertCombination (key, KeyPress::insertKey, ModifierKeys::ctrlModifier);
}

} // namespace zan
