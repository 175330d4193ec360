#pragma once

#include "editor/MainComponent.h"

namespace tessaroon
{

/** The plug-in's editor window: the skinned main view filling it. [message] */
class MyPluginUi : public juce::AudioProcessorEditor
{
public:
    explicit MyPluginUi (MyPluginProcessor& processor);
    ~MyPluginUi() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    MyPluginProcessor& processor;
    std::unique_ptr<MainComponent> mainComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyPluginUi)
};

} // namespace tessaroon
