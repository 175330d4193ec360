#pragma once

#include <editor/MyPluginUi.h>

#include <memory>

namespace tessaroon::test
{

/** A processor and the editor a host makes on it, at the default size with its first refresh
    done, deleted as a host deletes it (editorBeingDeleted first). */
struct EditorRig
{
    EditorRig();
    ~EditorRig();

    /** The skinned main view inside the editor. */
    MainComponent& view() const;
    /** Runs the editor's refresh timer n times. */
    void ticks (int n);
    /** Writes a picture of the editor into the test's render folder and returns it. */
    juce::Image render (const juce::String& name);

    MyPluginProcessor processor { true };
    std::unique_ptr<MyPluginUi> editor;
};

} // namespace tessaroon::test
