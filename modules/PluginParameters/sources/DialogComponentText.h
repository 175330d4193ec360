#pragma once

#include "DialogComponentContent.h"

#include <memory>

namespace PluginParameters
{

/** A dialog content that shows one centred message on black. [message] */
class DialogComponentText : public DialogComponentContent
{
public:
    DialogComponentText();
    ~DialogComponentText() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The message; its text is set by whoever shows it. */
    std::unique_ptr<juce::Label> label;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogComponentText)
};

} // namespace PluginParameters
