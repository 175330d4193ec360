/*
 * Builds a processor with a main view on it and drives them the way a host and the window would.
 * The view is rebuilt from a skin or as a click-counting view, and it is ticked. It is torn down
 * before any replacement and before the processor. Free helpers paint an alternating full-scale
 * waveform into a waveform view to read its centre colour, and cut one element by id out of skin
 * XML.
 */
#include "MainViewRig.h"

#include <gtest/gtest.h>

namespace tessaroon::test
{

MainViewRig::MainViewRig (MyPluginProcessor::Deployment where) : processor (true, where) {}

MainViewRig::~MainViewRig()
{
    view.reset();
}

void MainViewRig::makeView (const juce::String& skin)
{
    // Resetting first destroys the old view before the new one is constructed, so two views never
    // exist on the processor at once.
    view.reset();
    view = std::make_unique<MainComponent> (processor, skin);
}

ClickCountingView& MainViewRig::makeClickCountingView()
{
    view.reset();
    auto counting = std::make_unique<ClickCountingView> (processor);
    // The reference is taken before the move, because counting is empty afterwards.
    auto& result = *counting;
    view = std::move (counting);
    return result;
}

// A view must have been made first, because view is dereferenced directly.
void MainViewRig::ticks (int n)
{
    for (int i = 0; i < n; ++i)
        view->timerCallback();
}

void MainViewRig::hostSets (const juce::String& name, float normalised)
{
    for (auto* parameter : processor.getParameters())
    {
        if (parameter->getName (100) == name)
        {
            parameter->setValue (normalised);
            return;
        }
    }

    // A missing name is a non-fatal failure, and the test carries on.
    ADD_FAILURE() << "the host sees no parameter " << name;
}

std::vector<juce::Component*> MainViewRig::views()
{
    return { processor.playingThumbnails[0].get(), processor.playingThumbnails[1].get(),
             &processor.recordingThumbnails[0], &processor.recordingThumbnails[1] };
}

juce::Colour drawnWaveformColour (juce::Component& view)
{
    constexpr int length = 4800;
    juce::AudioBuffer<float> block (1, length);

    // Alternating +1 and -1 makes the drawn waveform span the view's height, so the centre pixel
    // lands on the waveform rather than on the background.
    for (int i = 0; i < length; ++i)
        block.setSample (0, i, i % 2 == 0 ? 1.0f : -1.0f);

    auto fill = [&] (juce::AudioThumbnail& thumbnail)
    {
        thumbnail.reset (1, 48000.0, length);
        thumbnail.addBlock (0, block, 0, length);
    };

    if (auto* playing = dynamic_cast<PlayingThumbnail*> (&view))
    {
        fill (playing->getThumbnail());
        playing->setDisplayRange (0.0, length / 48000.0);
    }
    else if (auto* recording = dynamic_cast<RecordingThumbnail*> (&view))
    {
        fill (recording->getThumbnail());
        recording->setDisplayEnd (length / 48000.0);
    }

    const auto image = view.createComponentSnapshot (view.getLocalBounds(), false, 1.0f);
    return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
}

namespace
{
bool removeById (juce::XmlElement& parent, const juce::String& id)
{
    // The search is depth-first: each child is checked before its own children, and the first
    // match is removed. Returning at once keeps the loop from going on past the removed child.
    for (auto* child : parent.getChildIterator())
    {
        if (child->getStringAttribute ("id") == id)
        {
            parent.removeChildElement (child, true);
            return true;
        }

        if (removeById (*child, id))
            return true;
    }

    return false;
}
} // namespace

juce::String skinWithout (const juce::String& skin, const juce::String& id)
{
    auto root = juce::XmlDocument::parse (skin);
    jassert (root != nullptr);
    [[maybe_unused]] const bool removed = removeById (*root, id);
    jassert (removed);
    return root->toString();
}

} // namespace tessaroon::test
