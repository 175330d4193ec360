/*
 * Builds a black content with one centred, non-editable white label, either in the constructor or
 * lazily when getLabel is first called, which includes the moment the content gets a parent.
 * resized places the label only once it exists, and getLabel calls resized itself, so a label
 * built after setSize still gets its bounds.
 */
#include "DialogComponentText.h"

#include "LayoutRounding.h"

namespace PluginParameters
{

DialogComponentText::DialogComponentText (Widgets widgets)
{
    setSize (280, 250);

    if (widgets == Widgets::buildNow)
        getLabel();
}

DialogComponentText::~DialogComponentText() = default;

juce::Label& DialogComponentText::getLabel()
{
    if (label != nullptr)
        return *label;

    label = std::make_unique<juce::Label> ("new label", TRANS ("Message contents."));
    addAndMakeVisible (label.get());
    label->setFont (juce::Font (16.0f, juce::Font::plain));
    label->setJustificationType (juce::Justification::centred);
    label->setEditable (false, false, false);
    label->setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    label->setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    // The constructor's setSize ran before the label existed, so without this call a lazily built
    // label would keep empty bounds until the next resize.
    resized();
    return *label;
}

void DialogComponentText::parentHierarchyChanged()
{
    if (getParentComponent() != nullptr)
        getLabel();
}

void DialogComponentText::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
}

void DialogComponentText::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    // The label is inset 10 px on each side and centred. For example, with w = 280 and h = 250, x
    // = 140 - 130 = 10 and y = 125 - 115 = 10, and the size is 260 x 230.
    if (label != nullptr)
        label->setBounds (nearest (w * 0.5) - (w - 20) / 2, nearest (h * 0.5) - (h - 20) / 2, w - 20, h - 20);
}

} // namespace PluginParameters
