#pragma once

#include "DialogComponentContent.h"

#include <memory>

namespace PluginParameters
{

/** A dialog content that shows one centred message on black. [message] */
class DialogComponentText : public DialogComponentContent
{
public:
    /** With Widgets::buildAtFirstUse the label is built when the content gets a parent or
        getLabel is called. */
    explicit DialogComponentText (Widgets widgets = Widgets::buildNow);
    ~DialogComponentText() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The message, built if it is not yet; its text is set by whoever shows it. [message] */
    juce::Label& getLabel();

    /** The message; null until built (see getLabel). */
    std::unique_ptr<juce::Label> label;

private:
    void parentHierarchyChanged() override;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogComponentText)
};

} // namespace PluginParameters
