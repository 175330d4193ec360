#include "editor/EditorFactory.h"
#include "engine/processor/MyPluginProcessor.h"

/** The factory JUCE's plug-in wrappers call to create the processor. [host thread] */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The processor builds components, and an LV2 host creates it on its own thread while the
    // plug-in's message thread already delivers their pending updates: the lock keeps that thread
    // out until the processor is whole.
    const juce::MessageManagerLock lock;
    tessaroon::installEditorFactory();
    return new tessaroon::MyPluginProcessor (true);
}
