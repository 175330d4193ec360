// The main view drawn as a host shows it, at the default size and at twice that size, written as
// PNGs into the build folder for a look, and checked where the drawing must differ.

#include "MainViewRig.h"

#include "Velmora/widgets/SVGComboBoxPopUp.h"

#include <editor/MyPluginUi.h>

#include <PeerEvents.h>
#include <Renders.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

namespace tessaroon
{
namespace
{

using P = MyPluginProcessor;
using test::differingPixels;

juce::Image render (juce::Component& component, const juce::String& name)
{
    return test::writeRender (component, juce::File (TESSAROON_RENDER_FOLDER), name);
}

/** The area of a widget in the view's pixels. */
juce::Rectangle<int> areaOf (const juce::Component& view, const juce::Component& widget)
{
    return view.getLocalArea (&widget, widget.getLocalBounds()).getIntersection (view.getLocalBounds());
}

class MainViewRender : public ::testing::TestWithParam<int>
{
protected:
    MainViewRender()
    {
        rig.makeView();
        rig.view->setSize (840 * scale, 594 * scale);
        rig.processor.setChangedFlags (true, true);
        rig.ticks (1);
    }

    juce::String sized (const juce::String& name) const { return name + "-" + juce::String (840 * scale) + "x" + juce::String (594 * scale); }

    const int scale = GetParam();
    test::MainViewRig rig;
};

TEST_P (MainViewRender, theBackgroundIsTheSkinsColour)
{
    const auto image = render (*rig.view, sized ("main-view"));

    for (const auto point : { juce::Point<int> (2, 2), juce::Point<int> (836, 2), juce::Point<int> (2, 590) })
        EXPECT_EQ (image.getPixelAt (point.x * scale, point.y * scale), juce::Colour (0xff121418)) << point.toString();
}

TEST_P (MainViewRender, thePlayToggleLooksDifferentOnAndOff)
{
    auto& play = *rig.view->getWidgets().buttonFor (P::startButtonIndex);
    play.setToggleState (true, juce::dontSendNotification);
    const auto on = render (*rig.view, sized ("play-on"));
    play.setToggleState (false, juce::dontSendNotification);
    const auto off = render (*rig.view, sized ("play-off"));

    EXPECT_GT (differingPixels (on, off, areaOf (*rig.view, play)), 20 * scale * scale);
}

TEST_P (MainViewRender, aShiftButtonLooksDisabledWhileTheTransportStands)
{
    auto& shift = *rig.view->getWidgets().buttonFor (P::playPlus1BarsIndex);

    rig.processor.playing = true;
    rig.processor.playingChanged = true;
    rig.ticks (1);
    const auto running = render (*rig.view, sized ("shift-running"));

    rig.processor.playing = false;
    rig.processor.playingChanged = true;
    rig.ticks (1);
    const auto stopped = render (*rig.view, sized ("shift-stopped"));

    EXPECT_GT (differingPixels (running, stopped, areaOf (*rig.view, shift)), 20 * scale * scale);
}

TEST_P (MainViewRender, theAboutLayerCoversThePlayerView)
{
    auto& player = *rig.processor.playingThumbnails[0];
    rig.processor.currentPlayer = 0;
    rig.processor.playerFileChanged = true;
    rig.ticks (1);
    ASSERT_EQ (test::drawnWaveformColour (player), juce::Colour (0xff325981));

    const auto centre = areaOf (*rig.view, player).getCentre();
    const auto without = render (*rig.view, sized ("player-view"));
    EXPECT_EQ (without.getPixelAt (centre.x, centre.y), juce::Colour (0xff325981)) << "the waveform shows";

    rig.view->getWidgets().aboutScreen->setVisible (true);
    const auto with = render (*rig.view, sized ("about"));
    EXPECT_NE (with.getPixelAt (centre.x, centre.y), juce::Colour (0xff325981)) << "the layer lies above the views";
    EXPECT_GT (differingPixels (without, with, areaOf (*rig.view, player)), areaOf (*rig.view, player).getWidth());
}

/** The brightest channel of the pixels in an area, summed: a dimmed area sums far less. */
double brightness (const juce::Image& image, juce::Rectangle<int> area)
{
    double sum = 0.0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += image.getPixelAt (x, y).getBrightness();

    return sum;
}

TEST_P (MainViewRender, theSettingsPageDimsTheViewAroundIt)
{
    rig.view.reset();
    auto editor = std::make_unique<MyPluginUi> (rig.processor);
    editor->setSize (840 * scale, 594 * scale);
    auto& view = *dynamic_cast<MainComponent*> (editor->getChildComponent (0));
    // The About button, at the top right, lies outside the page at every size.
    auto& about = *view.getWidgets().about;
    const auto aboutArea = editor->getLocalArea (&about, about.getLocalBounds());
    const auto before = render (*editor, sized ("editor"));

    rig.processor.settingsComponent.setProcessor (&rig.processor);
    rig.processor.dialog.setContent (&rig.processor.settingsComponent, "Ok", {});
    rig.processor.dialog.showDialog (500, 520, true, false, false, false);
    editor->updateDialogOverlay (false);
    const auto withSettings = render (*editor, sized ("settings"));

    EXPECT_LT (brightness (withSettings, aboutArea), 0.5 * brightness (before, aboutArea));
    const auto page = editor->getLocalArea (&rig.processor.dialog, rig.processor.dialog.getLocalBounds()).reduced (4 * scale);
    EXPECT_GT (differingPixels (before, withSettings, page), page.getWidth() * page.getHeight() / 4) << "the page is drawn";

    rig.processor.dialog.closeDialog();
    rig.processor.editorBeingDeleted (editor.get());
}

/** Which pixels of an area show ink of colour: those nearer to it than to the area's first
    pixel, the ground the ink is drawn on. */
std::vector<bool> inkMask (const juce::Image& image, juce::Rectangle<int> area, juce::Colour ink)
{
    const auto ground = image.getPixelAt (area.getX(), area.getY());
    const auto distance = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
    };

    std::vector<bool> mask;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            mask.push_back (distance (image.getPixelAt (x, y), ink) < distance (image.getPixelAt (x, y), ground));

    return mask;
}

/** The text as the label would draw it by itself, at the view's scale, on a ground of its own. */
juce::Image textAlone (const zan::SVGLabel& label, const juce::String& text, juce::Rectangle<int> area, float scale)
{
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    g.setColour (label.getTextColour());
    g.setFont (label.getFont().withHeight (label.getFont().getHeight() * scale));
    g.drawFittedText (text, image.getBounds(), label.getJustificationType(), 1, 0.0f);
    return image;
}

/** The share of the pixels inked in either mask that are inked in both. */
double overlap (const std::vector<bool>& a, const std::vector<bool>& b)
{
    int both = 0, either = 0;

    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    {
        both += a[i] && b[i] ? 1 : 0;
        either += a[i] || b[i] ? 1 : 0;
    }

    return either == 0 ? 0.0 : (double) both / either;
}

struct OpenListCase
{
    const char* name;
    zan::SVGComboBox* MainWidgets::*box;
};

// An open list of the product skin, opened by a click in a window, as a person sees it: every row
// shows its item's text, drawn as the item's label draws that text by itself.
TEST_P (MainViewRender, anOpenListShowsEachItemsText)
{
    rig.view->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    rig.view->setVisible (true);

    for (const auto& c : { OpenListCase { "tag", &MainWidgets::tag }, OpenListCase { "startMode", &MainWidgets::startMode } })
    {
        SCOPED_TRACE (c.name);
        auto& box = *(rig.view->getWidgets().*c.box);
        // Beside the text: a click on the tag's text would start editing it.
        test::PeerEvents::click (box, test::PeerEvents::Button::left, {}, juce::Point<int> (box.getWidth() - 8, box.getHeight() / 2));
        auto* popup = box.getPopup();
        ASSERT_NE (popup, nullptr);

        const auto image = render (*rig.view, sized (juce::String ("open-") + c.name));
        const auto& items = popup->getList().buttons;
        ASSERT_EQ ((int) items.size(), box.getNumItems());
        ASSERT_GE (items.size(), 3u);

        for (const auto& item : items)
        {
            SCOPED_TRACE (item->getButtonText());
            auto* label = item->getShownLabel();
            ASSERT_NE (label, nullptr);
            const auto area = rig.view->getLocalArea (label, label->getTextArea());
            ASSERT_TRUE (rig.view->getLocalBounds().contains (area));

            const auto drawn = inkMask (image, area, label->getTextColour());
            const auto alone = inkMask (textAlone (*label, item->getButtonText(), area.withZeroOrigin(), (float) scale),
                                        area.withZeroOrigin(), label->getTextColour());
            EXPECT_GT (std::count (alone.begin(), alone.end(), true), 20 * scale * scale) << "the text has ink";
            EXPECT_GT (overlap (drawn, alone), 0.8);
        }

        test::PeerEvents::click (*popup, test::PeerEvents::Button::left, {}, juce::Point<int> (2, 2));
        EXPECT_EQ (box.getPopup(), nullptr);
    }
}

// The two toggles of outputs 3 and 4 show only while the host has such outputs; behind them the
// skin says that it has none. That caption must show only while they are hidden.
TEST_P (MainViewRender, theCaptionBehindTheOutputs34TogglesShowsOnlyWhileTheyAreHidden)
{
    auto& loopTo = *rig.view->getWidgets().buttonFor (P::playTo34Index);
    auto& inputTo = *rig.view->getWidgets().buttonFor (P::inputTo34Index);
    const auto loopArea = areaOf (*rig.view, loopTo), inputArea = areaOf (*rig.view, inputTo);
    const auto pair = loopArea.getUnion (inputArea);
    const auto panel = juce::Colour (0xff1a1d23);

    /** The pixels of the pair's surroundings, gap included, that are not the bare panel. */
    const auto inkAround = [&] (const juce::Image& image)
    {
        int ink = 0;

        for (int y = pair.getY() - 4 * scale; y < pair.getBottom() + 4 * scale; ++y)
            for (int x = pair.getX() - 4 * scale; x < pair.getRight() + 4 * scale; ++x)
                if (! loopArea.expanded (1).contains (x, y) && ! inputArea.expanded (1).contains (x, y))
                    ink += image.getPixelAt (x, y) != panel ? 1 : 0;

        return ink;
    };

    const auto bare = [&] (const juce::Image& image, juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y) != panel)
                    return false;

        return true;
    };

    rig.processor.outputs34Available = false;
    rig.ticks (1);
    ASSERT_FALSE (loopTo.isVisible());
    ASSERT_FALSE (inputTo.isVisible());
    const auto hidden = render (*rig.view, sized ("outputs34-hidden"));
    EXPECT_FALSE (bare (hidden, loopArea)) << "a caption in the place of the first";
    EXPECT_FALSE (bare (hidden, inputArea)) << "and of the second";
    EXPECT_EQ (inkAround (hidden), 0) << "nothing beside them";

    rig.processor.outputs34Available = true;
    rig.ticks (1);
    ASSERT_TRUE (loopTo.isVisible());
    ASSERT_TRUE (inputTo.isVisible());
    const auto shown = render (*rig.view, sized ("outputs34-shown"));
    EXPECT_EQ (inkAround (shown), 0) << "the caption hides wholly behind the toggles";
    EXPECT_GT (differingPixels (hidden, shown, pair), pair.getWidth() * pair.getHeight() / 2) << "the toggles are drawn";
}

/** Four bars of a plucked part at 120 bpm: a note on every beat, louder on the bar's first,
    decaying until the next; `bars` of them. */
juce::AudioBuffer<float> pluckedBars (int bars, double sampleRate)
{
    const int beat = juce::roundToInt (sampleRate / 2.0);
    juce::AudioBuffer<float> audio (1, beat * 4 * bars);
    juce::Random random (7);

    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        const int beatIndex = i / beat;
        const auto sinceNote = (double) (i % beat) / sampleRate;
        const auto level = (beatIndex % 4 == 0 ? 0.9 : 0.5 + 0.15 * random.nextDouble()) * std::exp (-sinceNote * 5.0);
        const auto pitch = 110.0 * (1 + beatIndex % 3);
        const auto sound = std::sin (juce::MathConstants<double>::twoPi * pitch * sinceNote) + 0.3 * (random.nextDouble() - 0.5);
        audio.setSample (0, i, (float) (level * sound));
    }

    return audio;
}

void showWaveform (juce::AudioThumbnail& thumbnail, const juce::AudioBuffer<float>& audio, int length, double sampleRate)
{
    thumbnail.reset (1, sampleRate, audio.getNumSamples());
    thumbnail.addBlock (0, audio, 0, length);
}

// The editor as a musician sees it at work, the picture in the README (docs/editor.png is a copy
// of editor-840x594.png): the transport runs, the current take is half recorded, the previous one
// and the loop show their waveforms, a tag is chosen and outputs 3 and 4 are offered.
TEST (EditorPicture, showsTheEditorAtWork)
{
    using PluginParameters::ChangeSource::program;
    test::MainViewRig rig;
    rig.makeView();
    rig.view->setSize (840, 594);

    const auto set = [&] (int index, const juce::var& value) { rig.processor.getParam (index)->setValueFromVar (value, nullptr, false, program); };
    set (P::recBarsIndex, 4);
    set (P::playBarsIndex, 4);
    set (P::contentIndex, "guitar");
    set (P::playerFileNameIndex, "guitar-riff(4)-120.wav");
    rig.processor.playing = true;
    rig.processor.outputs34Available = true;
    rig.processor.currentPlayer = 0;
    rig.processor.setChangedFlags (true, true);
    rig.processor.playingChanged = rig.processor.playerFileChanged = rig.processor.outputFileChanged = true;
    rig.ticks (1);
    const auto& widgets = rig.view->getWidgets();
    // The engine's job takes the tag over into the name.
    ASSERT_TRUE (test::pumpUntil ([&] { rig.ticks (1); return widgets.outputFile->getText().startsWith ("guitar"); }, 10000));

    constexpr double rate = 8000.0;
    const auto take = pluckedBars (4, rate);
    auto& loop = *rig.processor.playingThumbnails[0];
    showWaveform (loop.getThumbnail(), take, take.getNumSamples(), rate);
    loop.setDisplayRange (0.0, take.getNumSamples() / rate);
    loop.setPlayPosition (2.7);
    loop.updateCursor();

    auto& current = rig.processor.recordingThumbnails[0];
    showWaveform (current.getThumbnail(), take, take.getNumSamples() * 5 / 8, rate);
    current.setDisplayEnd (take.getNumSamples() / rate);
    auto& previous = rig.processor.recordingThumbnails[1];
    showWaveform (previous.getThumbnail(), take, take.getNumSamples(), rate);
    previous.setDisplayEnd (take.getNumSamples() / rate);

    ASSERT_TRUE (widgets.buttonFor (P::startButtonIndex)->getToggleState());
    ASSERT_TRUE (widgets.buttonFor (P::playTo34Index)->isVisible());
    ASSERT_EQ (widgets.tag->getText(), "guitar");
    ASSERT_EQ (widgets.playerFileName->getText(), "guitar-riff(4)-120.wav");

    const auto picture = render (*rig.view, "editor-840x594");

    for (auto* view : { static_cast<juce::Component*> (&loop), static_cast<juce::Component*> (&current),
                        static_cast<juce::Component*> (&previous) })
    {
        const auto area = areaOf (*rig.view, *view);
        int waveform = 0;

        for (int x = area.getX(); x < area.getRight(); ++x)
            waveform += picture.getPixelAt (x, area.getCentreY()) == juce::Colour (0xff325981) ? 1 : 0;

        EXPECT_GT (waveform, area.getWidth() / 4) << view->getName() << ": the waveform shows";
    }
}

INSTANTIATE_TEST_SUITE_P (MainView, MainViewRender, ::testing::Values (1, 2),
                          [] (const auto& testInfo) { return "scale" + std::to_string (testInfo.param); });

} // namespace
} // namespace tessaroon
