#include "PeerEvents.h"

namespace tessaroon::test
{

namespace
{
    /** Each event gets a later time, by default so much later that no two presses are taken for
        one double click; a click's release follows its press as quickly as a person's does, so
        the press does not count as held (JUCE takes a press of 300 ms as dragged). */
    juce::int64 nextEventTime (int gapMilliseconds = 400)
    {
        static juce::int64 time = juce::Time::currentTimeMillis();
        time += gapMilliseconds;
        return time;
    }

    constexpr int clickMilliseconds = 80;
}

void PeerEvents::send (juce::ComponentPeer& peer, juce::Point<float> position, juce::ModifierKeys mods, int gapMilliseconds)
{
    juce::ModifierKeys::currentModifiers = mods;
    peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                           nextEventTime (gapMilliseconds));
}

void PeerEvents::click (juce::Component& target, Button button, juce::ModifierKeys keys, std::optional<juce::Point<int>> localPoint)
{
    auto* peer = target.getPeer();
    jassert (peer != nullptr);

    if (peer == nullptr)
        return;

    const auto local = localPoint.value_or (target.getLocalBounds().getCentre());
    const auto inPeer = peer->getComponent().getLocalPoint (&target, local).toFloat();
    const auto held = keys.withFlags (button == Button::left ? juce::ModifierKeys::leftButtonModifier
                                                             : juce::ModifierKeys::rightButtonModifier);

    send (*peer, inPeer, keys);
    send (*peer, inPeer, held);
    send (*peer, inPeer, keys, clickMilliseconds);
}

void PeerEvents::drag (juce::Component& target, juce::Point<int> from, juce::Point<int> to, int moves)
{
    auto* peer = target.getPeer();
    jassert (peer != nullptr);

    if (peer == nullptr)
        return;

    const auto inPeer = [&] (juce::Point<int> local) { return peer->getComponent().getLocalPoint (&target, local).toFloat(); };
    const juce::ModifierKeys held (juce::ModifierKeys::leftButtonModifier);

    send (*peer, inPeer (from), {});
    send (*peer, inPeer (from), held);

    for (int i = 1; i <= moves; ++i)
        send (*peer, inPeer (from + (to - from) * i / moves), held);

    send (*peer, inPeer (to), {});
}

void PeerEvents::pressKey (juce::Component& target, const juce::KeyPress& key)
{
    auto* peer = target.getPeer();
    jassert (peer != nullptr);

    if (peer == nullptr)
        return;

    target.grabKeyboardFocus();
    juce::ModifierKeys::currentModifiers = key.getModifiers();
    peer->handleKeyPress (key);
    juce::ModifierKeys::currentModifiers = {};
}

} // namespace tessaroon::test
