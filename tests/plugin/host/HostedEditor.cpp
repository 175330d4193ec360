#include "HostedEditor.h"

#include <TestSupport.h>

#include <memory>

namespace tessaroon::test
{

namespace
{
    constexpr int passes = 3;
    constexpr int editorDeadlineMilliseconds = 20000;

    /** Runs the message loop until what is queued now has been delivered, a few times over, so
        that what the X events read meanwhile queue is delivered too. */
    void deliverQueuedMessages()
    {
        for (int pass = 0; pass < passes; ++pass)
        {
            const auto delivered = std::make_shared<bool> (false);
            juce::MessageManager::callAsync ([delivered] { *delivered = true; });
            pumpUntil ([&] { return *delivered; }, editorDeadlineMilliseconds);
        }
    }
} // namespace

HostedEditor::HostedEditor (juce::AudioPluginInstance& instance)
    : editor (instance.createEditorIfNeeded())
{
    setOpaque (true);

    if (editor != nullptr)
    {
        addAndMakeVisible (*editor);
        setSize (editor->getWidth(), editor->getHeight());
    }

    addToDesktop (0);
    setTopLeftPosition (0, 0);
    setVisible (true);
}

HostedEditor::~HostedEditor()
{
    // JUCE's X11 embedding, which both formats' editors use, answers each ConfigureNotify of the
    // plug-in's window with a queued call on itself: the call must come before the editor goes.
    deliverQueuedMessages();
    editor.reset();
    removeFromDesktop();
}

void HostedEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void HostedEditor::resized()
{
    if (editor != nullptr)
        editor->setBounds (getLocalBounds());
}

void HostedEditor::childBoundsChanged (juce::Component* child)
{
    if (child == editor.get())
        setSize (child->getWidth(), child->getHeight());
}

} // namespace tessaroon::test
