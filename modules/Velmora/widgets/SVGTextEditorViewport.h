#pragma once

#include "Velmora/widgets/SVGTextEditor.h"

namespace zan
{

/** Scrolls the text of an SVGTextEditor. Message thread only. */
class SVGTextEditorViewport : public juce::Viewport
{
public:
    explicit SVGTextEditorViewport (SVGTextEditor& ownerToUse) : owner (ownerToUse) {}

    /** Sizes the text again when the width available for wrapping changed. */
    void visibleAreaChanged (const juce::Rectangle<int>&) override;

private:
    SVGTextEditor& owner;
    float lastWordWrapWidth = 0.0f;
    bool reentrant = false;
};

/** The scrolled component that paints an SVGTextEditor's text. Its timer closes a typing burst's
    undo step once typing pauses; it mirrors the editor's text value when that is shared. It takes
    no clicks itself, so they reach the editor. Message thread only. */
class SVGTextEditor::TextHolderComponent : public juce::Component,
                                           public juce::Timer,
                                           private juce::Value::Listener
{
public:
    /** The period of the typing-pause timer, restarted by every caret movement. */
    static constexpr int timerPeriodMs = 350;

    TextHolderComponent (SVGTextEditor& ownerToUse, juce::Value& textValueToWatch);
    ~TextHolderComponent() override;

    void restartTimer() { startTimer (timerPeriodMs); }

    void paint (juce::Graphics&) override;
    void timerCallback() override;

private:
    void valueChanged (juce::Value&) override;

    SVGTextEditor& owner;
    juce::Value& textValue;
};

} // namespace zan
