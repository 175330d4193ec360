/*
 * Registers a factory with MyPluginProcessor so that every editor it creates is a new MyPluginUi
 * for that processor.
 */
#include "editor/EditorFactory.h"

#include "editor/MyPluginUi.h"

namespace tessaroon
{

void installEditorFactory()
{
    MyPluginProcessor::setEditorFactory ([] (MyPluginProcessor& processor) -> juce::AudioProcessorEditor*
                                         { return new MyPluginUi (processor); });
}

} // namespace tessaroon
