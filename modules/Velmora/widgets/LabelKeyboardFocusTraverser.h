#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zan
{

/** Keyboard traversal from an editable label: an open inline editor stands for its label, so Tab
    in the editor moves on to the component after the label. Message thread only. */
class LabelKeyboardFocusTraverser : public juce::KeyboardFocusTraverser
{
public:
    juce::Component* getNextComponent (juce::Component* current) override;
    juce::Component* getPreviousComponent (juce::Component* current) override;
};

} // namespace zan
