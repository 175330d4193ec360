#include "editor/MainComponent.h"

namespace tessaroon
{

void MainComponent::timerCallback() {}

} // namespace tessaroon
