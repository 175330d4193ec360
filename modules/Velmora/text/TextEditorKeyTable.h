#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace zan
{

class SVGTextEditor;

/**
    The editing keys of SVGTextEditor, tried in order: the first binding that applies to a key
    handles it, and its action's result is the key's result. Built on first use and shared by
    every editor through juce::SharedResourcePointer; read-only afterwards. Message thread only.
*/
class TextEditorKeyTable
{
public:
    struct Binding
    {
        bool (*applies) (const juce::KeyPress&);
        bool (*action) (SVGTextEditor&, const juce::KeyPress&);
    };

    TextEditorKeyTable();

    /** The binding for `key`, or null when none applies. */
    const Binding* find (const juce::KeyPress& key) const;

    /** The one key that still works while the editor is disabled. */
    static bool isCopyKey (const juce::KeyPress& key);

private:
    std::vector<Binding> bindings;
};

} // namespace zan
