#include "editor/EditorFactory.h"
#include "engine/processor/MyPluginProcessor.h"

/** The factory JUCE's plug-in wrappers call to create the processor. [host thread] */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    tessaroon::installEditorFactory();
    return new tessaroon::MyPluginProcessor (true);
}
