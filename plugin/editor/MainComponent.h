#pragma once

#include "engine/processor/MyPluginProcessor.h"

#include <SVGEditor.h>

namespace tessaroon
{

/** The editor's main view: the compiled-in skin, its widgets bound by name to the engine's
    parameters and to the view's actions. [message] */
class MainComponent : public zan::SVGEditor,
                      public juce::Timer
{
public:
    explicit MainComponent (MyPluginProcessor& processor);
    ~MainComponent() override;

    void paint (juce::Graphics& g) override;

    // User actions.
    void mouseDown (const juce::MouseEvent& event) override;
    void buttonClicked (zan::SVGButton* button) override;
    void sliderValueChanged (zan::SVGSlider* slider) override;
    void comboBoxChanged (zan::SVGComboBox* comboBox) override;
    void labelTextChanged (zan::SVGLabel* label) override;

    /** The refresh tick, called by the editor window's timer. */
    void timerCallback() override;

private:
    MyPluginProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};

} // namespace tessaroon
