#pragma once

#include <juce_core/juce_core.h>

namespace zan
{

/** What the text model needs from the widget that shows it: the caret and repaints. The text
    editor implements it; every call comes from the message thread. */
class TextModelHost
{
public:
    virtual ~TextModelHost() = default;

    /** The caret as a character index. [message] */
    virtual int getCaretPosition() const = 0;

    /** Moves the caret, clamped to the text, optionally extending the selection. [message] */
    virtual void moveCaretTo (int newPosition, bool selecting) = 0;

    /** The text from character `index` to the end needs drawing again. [message] */
    virtual void repaintTextFrom (int index) = 0;

    /** The text's extent may have changed: the widget sizes its text area again. [message] */
    virtual void textLayoutChanged() = 0;
};

} // namespace zan
