#include "editor/MainComponent.h"

namespace tessaroon
{

void MainComponent::mouseDown (const juce::MouseEvent&) {}
void MainComponent::buttonClicked (zan::SVGButton*) {}
void MainComponent::sliderValueChanged (zan::SVGSlider*) {}
void MainComponent::comboBoxChanged (zan::SVGComboBox*) {}
void MainComponent::labelTextChanged (zan::SVGLabel*) {}

} // namespace tessaroon
