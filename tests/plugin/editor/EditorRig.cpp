/*
 * Builds the editor through createEditorIfNeeded after installing the factory, then sizes it and
 * runs one refresh. Teardown takes it off the desktop if needed and tells the processor before
 * freeing it.
 */
#include "EditorRig.h"

#include <editor/EditorFactory.h>

#include <Renders.h>

namespace tessaroon::test
{

EditorRig::EditorRig()
{
    installEditorFactory();
    editor.reset (dynamic_cast<MyPluginUi*> (processor.createEditorIfNeeded()));
    editor->setSize (840, 594);
    editor->timerCallback();
}

EditorRig::~EditorRig()
{
    if (editor != nullptr && editor->isOnDesktop())
        editor->removeFromDesktop();

    processor.editorBeingDeleted (editor.get());
    editor.reset();
}

MainComponent& EditorRig::view() const
{
    // The cast result is dereferenced unchecked, so child 0 must be a MainComponent.
    return *dynamic_cast<MainComponent*> (editor->getChildComponent (0));
}

void EditorRig::ticks (int n)
{
    for (int i = 0; i < n; ++i)
        editor->timerCallback();
}

juce::Image EditorRig::render (const juce::String& name)
{
    return writeRender (*editor, juce::File (TESSAROON_RENDER_FOLDER), name);
}

} // namespace tessaroon::test
