/*
 * Draws a click-through message strip, hidden at first, whose text each editor tick chooses: a
 * fresh notice for noticeTicks ticks, else the host-tempo wait line, else nothing. update picks
 * the text, and show applies it only when it changes, hiding the strip for empty text.
 */
#include "editor/StatusLine.h"

namespace tessaroon
{

namespace
{
    const juce::Colour background { 0xf0202329 };
    const juce::Colour edge { 0xfff2a93b };
    const juce::Colour textColour { 0xfff4f4f4 };
}

StatusLine::StatusLine()
{
    setName ("status line");
    setInterceptsMouseClicks (false, false);
    setVisible (false);

    label.setColour (juce::Label::textColourId, textColour);
    label.setJustificationType (juce::Justification::centredLeft);
    label.setMinimumHorizontalScale (0.8f);
    addAndMakeVisible (label);
}

void StatusLine::update (const MyPluginProcessor& processor)
{
    // Any number other than the last one seen, higher or lower, restarts the countdown with that
    // notice's text.
    if (processor.getLatestNoticeNumber() != seenNumber)
    {
        const auto notice = processor.getLatestNotice();
        seenNumber = notice.number;
        noticeText = notice.text;
        noticeTicksLeft = noticeTicks;
    }

    if (noticeTicksLeft > 0)
        show (noticeText.trim());
    else if (processor.waitingForHostTempo.load())
        show (waitingText);
    else
        show ({});

    // Counted down after the choice, so a fresh notice with 120 ticks shows on exactly 120 ticks,
    // from 120 down to 1; it is clamped at zero.
    noticeTicksLeft = std::max (0, noticeTicksLeft - 1);
}

void StatusLine::show (const juce::String& text)
{
    // An unchanged text leaves the label and the visibility alone.
    if (text == shownText)
        return;

    shownText = text;
    label.setText (text, juce::dontSendNotification);
    setVisible (text.isNotEmpty());
}

void StatusLine::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (0.5f);
    const float corner = juce::jmin (6.0f, area.getHeight() * 0.25f);
    g.setColour (background);
    g.fillRoundedRectangle (area, corner);
    g.setColour (edge);
    g.drawRoundedRectangle (area, corner, 1.0f);
}

void StatusLine::resized()
{
    label.setBounds (getLocalBounds().reduced (juce::jmax (2, getHeight() / 4), 0));
}

} // namespace tessaroon
