#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tessaroon::test
{

/**
    A host's window around a plug-in instance's editor, as a host shows one: a plain window on
    the desktop at the screen's top left with the editor as its content. The window follows the
    sizes the editor asks for, and a size the host gives the window goes to the editor. The
    window owns the editor and deletes it first when it closes; the instance must outlive it.
    Message thread only.
*/
class HostedEditor : private juce::Component
{
public:
    /** Opens the instance's editor, if it has one, in a window on the screen. */
    explicit HostedEditor (juce::AudioPluginInstance& instance);
    ~HostedEditor() override;

    /** The editor, or null if the instance made none. */
    juce::AudioProcessorEditor* getEditor() const { return editor.get(); }

    /** The window on the desktop (for grabbing its pixels). */
    const juce::Component& getWindow() const { return *this; }

    /** Resizes the window from the host's side; the editor gets the new size. */
    void resizeWindow (int width, int height) { setSize (width, height); }

private:
    void paint (juce::Graphics& g) override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;

    std::unique_ptr<juce::AudioProcessorEditor> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostedEditor)
};

} // namespace tessaroon::test
