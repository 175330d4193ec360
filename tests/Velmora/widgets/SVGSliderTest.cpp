/*
 * Gtest cases that drive an SVGSlider through simulated mouse, wheel and keyboard input and
 * through its listener, checking layout, value snapping, when reports arrive and in what order,
 * velocity drags that hide the display's pointer, style keys and typed values. makeSlider and
 * makeDial build the two shapes every test uses, and SliderLog turns each listener call into a
 * string so a test can compare the whole sequence at once. TypingRig builds a slider from a skin
 * inside a RecordingEditor so typed text reaches the label's edit field. Every case that moves the
 * real pointer sits in one test so that no two of them run at once.
 */
#include "UserInput.h"
#include "SkinFixture.h"
#include "SkinPieces.h"
#include "Velmora/widgets/SVGSlider.h"
#include "Velmora/widgets/SliderRange.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace zan
{
namespace
{

using Rect = juce::Rectangle<int>;

/** Records every report of a slider, in order, with the value at the time. */
struct SliderLog : public SVGSlider::Listener
{
    // juce::String (double) drops a zero fraction, so the expected strings read "value 10" for
    // 10.0 and "value 2.5" for 2.5.
    void sliderValueChanged (SVGSlider* s) override { events.add ("value " + juce::String (s->getValue())); }
    void sliderDragStarted (SVGSlider*) override { events.add ("start"); }
    void sliderDragEnded (SVGSlider*) override { events.add ("end"); }

    juce::StringArray events;
};

/** The slider of the examples: track and fill (10,40,200,10), thumb (10,35,20,20). */
std::unique_ptr<SVGSlider> makeSlider (double minimum = 0, double maximum = 10, double interval = 0)
{
    // The arguments to setDrawables are body, track, fill, thumb, value label, increase button and
    // decrease button. Here the body and all three label and button parts are null, and the track
    // and the fill share one rectangle.
    auto slider = std::make_unique<SVGSlider> ("gain");
    slider->setDrawables (nullptr, test::rectangle ({ 10, 40, 200, 10 }), test::rectangle ({ 10, 40, 200, 10 }, juce::Colours::red),
                          test::rectangle ({ 10, 35, 20, 20 }, juce::Colours::blue), nullptr, nullptr, nullptr);
    // The range is set after the drawables, so the thumb and fill are placed for the starting
    // value within this range.
    slider->setRange (minimum, maximum, interval);
    return slider;
}

/** A dial with a value label and up and down buttons along its top; its body below them is bare. */
std::unique_ptr<SVGSlider> makeDial (double minimum, double maximum, double interval)
{
    auto dial = std::make_unique<SVGSlider> ("bars");
    // The style is set before the drawables, so the parts are laid out as a dial.
    dial->setSliderStyle (SVGSlider::incDecButtons);

    auto label = std::make_unique<SVGLabel> ("barsLabel", juce::String());
    label->setBounds (100, 100, 60, 20);
    auto inc = std::make_unique<SVGButton> ("barsInc");
    inc->setBounds (160, 100, 20, 10);
    auto dec = std::make_unique<SVGButton> ("barsDec");
    dec->setBounds (160, 110, 20, 10);

    // The body spans the label and both buttons (100..180 by 100..140). The bare area below y 120
    // is where the drag and wheel tests press.
    dial->setDrawables (test::rectangle ({ 100, 100, 80, 40 }), nullptr, nullptr, nullptr, std::move (label),
                        std::move (inc), std::move (dec));
    dial->setRange (minimum, maximum, interval);
    return dial;
}

TEST (SVGSlider, fitsAroundItsPartsAndPlacesThumbAndFillAtTheValue)
{
    auto slider = makeSlider();
    // The union of track and thumb is (10,35,200,20). Grown by 2 on every side, it gives these
    // bounds.
    EXPECT_EQ (slider->getBounds(), Rect (8, 33, 204, 24));
    // The slider rectangle runs between the thumb centres at the two ends. It starts at x 2 + 10
    // and y 7 + 10, and its width is 200 - 20 = 180.
    EXPECT_EQ (slider->getSliderLayout(), Rect (12, 17, 180, 0));
    EXPECT_EQ (slider->getTrack()->getBounds(), Rect (2, 7, 200, 10));

    slider->setValue (5, juce::dontSendNotification);
    // 5 of the range 0..10 is 90 of the 180 pixels, so the thumb's left edge is at 2 + 90 = 92.
    EXPECT_EQ (slider->getThumb()->getPosition(), juce::Point<int> (92, 7));
    EXPECT_TRUE (slider->getFill()->isVisible());
    // The fill runs from the track's left edge to the thumb centre at 102, so its width is 100.
    EXPECT_EQ (slider->getFill()->getBoundsInParent(), Rect (2, 7, 100, 10));

    slider->setValue (0, juce::dontSendNotification);
    // At the minimum the fill would be zero wide, so it is hidden instead.
    EXPECT_FALSE (slider->getFill()->isVisible());
    EXPECT_EQ (slider->getThumb()->getPosition(), juce::Point<int> (2, 7));

    // An empty range clamps the value to 5 and puts the thumb in the middle: 2 + 180 / 2 = 92.
    slider->setRange (5, 5, 0);
    EXPECT_EQ (slider->getValue(), 5.0);
    EXPECT_EQ (slider->getThumb()->getPosition(), juce::Point<int> (92, 7));
}

TEST (SVGSlider, notificationsArriveOnceAsynchronouslyOrAtOnceWhenSynchronous)
{
    auto slider = makeSlider (0, 10, 1);
    SliderLog log;
    slider->addListener (&log);

    // Three changes in a row produce a single report, holding the last value only. The synchronous
    // set sends nothing, and sendNotification is delivered later like the async one.
    slider->setValue (3, juce::dontSendNotification);
    slider->setValue (4, juce::sendNotification);
    slider->setValue (5, juce::sendNotificationAsync);
    EXPECT_TRUE (log.events.isEmpty());
    EXPECT_TRUE (tessaroon::test::pumpUntil ([&] { return ! log.events.isEmpty(); }, 5000));
    // Running more messages after the first report shows that no second report was queued.
    tessaroon::test::pumpMessages (20);
    EXPECT_EQ (log.events, juce::StringArray ("value 5"));

    log.events.clear();
    slider->setValue (7, juce::sendNotificationSync);
    EXPECT_EQ (log.events, juce::StringArray ("value 7"));

    slider->setValue (7.2, juce::sendNotificationSync); // snaps back to 7: no change, no report
    EXPECT_EQ (log.events, juce::StringArray ("value 7"));
}

TEST (SVGSlider, aClickJumpsToTheMouseAndReportsOneDrag)
{
    auto slider = makeSlider();
    SliderLog log;
    slider->addListener (&log);
    test::UserInput input (*slider, slider->getBounds());

    // x 57 is 45 pixels into the slider rectangle, which starts at 12. 45 / 180 of the range 0..10
    // gives 2.5. A plain click jumps straight to that point.
    input.press (*slider, { 57, 12 });
    EXPECT_EQ (slider->getValue(), 2.5);
    EXPECT_EQ (log.events, juce::StringArray ({ "start", "value 2.5" }));

    input.release (*slider, { 57, 12 });
    EXPECT_EQ (log.events, juce::StringArray ({ "start", "value 2.5", "end" }));

    // This keeps the second press from counting as part of a repeated click on the first.
    input.pause();
    // x 147 gives 135 / 180 = 0.75, which is 7.5. The drag to 300 then clamps at the maximum of
    // 10.
    input.press (*slider, { 147, 12 });
    input.drag (*slider, { 300, 12 });
    EXPECT_EQ (slider->getValue(), 10.0);
    input.release (*slider, { 300, 12 });
    EXPECT_EQ (log.events.joinIntoString (","), "start,value 2.5,end,start,value 7.5,value 10,end");
}

TEST (SVGSlider, aReleaseEndsTheDragEvenWhenTheSliderWasDisabledDuringThePress)
{
    auto slider = makeSlider();
    SliderLog log;
    slider->addListener (&log);
    test::UserInput input (*slider, slider->getBounds());

    input.press (*slider, { 57, 12 });
    // Disabling the slider mid-press must still end the drag, or a listener would see a start with
    // no matching end.
    slider->setEnabled (false);
    input.release (*slider, { 57, 12 });
    EXPECT_EQ (log.events, juce::StringArray ({ "start", "value 2.5", "end" }));
    // A disabled slider is drawn at 40% opacity.
    EXPECT_FLOAT_EQ (slider->getAlpha(), 0.4f);
}

TEST (SVGSlider, aDialIgnoresShortDragsThenSpansItsRangeIn250PixelsUp)
{
    auto dial = makeDial (0, 16, 1);
    SliderLog log;
    dial->addListener (&log);
    test::UserInput input (*dial, dial->getBounds());
    // y 32 in the dial's own coordinates lies below the label and the buttons, on the bare body.
    const juce::Point<float> start (20, 32);

    input.press (*dial, start);
    // A 9-pixel drag is still under the dial's threshold and moves nothing.
    input.drag (*dial, start.translated (0, -9));
    EXPECT_EQ (dial->getValue(), 0.0);

    input.drag (*dial, start.translated (0, -10)); // the drag begins here
    EXPECT_EQ (dial->getValue(), 0.0);
    // The value is counted from the point where the drag began, 10 pixels up. Another 125 pixels
    // is half of 250, so half of 16 gives 8.
    input.drag (*dial, start.translated (0, -135));
    EXPECT_EQ (dial->getValue(), 8.0);
    // While a drag raises the value, the increase button is shown pressed.
    EXPECT_EQ (dial->getIncButton()->getState(), juce::Button::buttonDown);
    EXPECT_EQ (dial->getDecButton()->getState(), juce::Button::buttonNormal);

    // 250 pixels past the start of the drag covers the whole range, so the value reaches 16.
    input.drag (*dial, start.translated (0, -260));
    EXPECT_EQ (dial->getValue(), 16.0);
    input.release (*dial, start.translated (0, -260));

    // The start is reported when the threshold is crossed, before any value has changed.
    EXPECT_EQ (log.events.joinIntoString (","), "start,value 8,value 16,end");
    EXPECT_EQ (dial->getIncButton()->getState(), juce::Button::buttonNormal);
}

TEST (SVGSlider, aDragOnTheValueLabelTurnsADialButNeverMovesASlider)
{
    struct Case
    {
        const char* name;
        int style;
        double valueAfter;
        const char* reports;
    };

    const Case cases[] = {
        { "dial", SVGSlider::incDecButtons, 8.0, "start,value 8,end" },
        { "slider", SVGSlider::linearHorizontal, 0.0, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto control = makeDial (0, 16, 1);

        // For the slider case the dial is replaced by a linear slider. It has a track and a label
        // but no thumb and no fill.
        if (c.style != SVGSlider::incDecButtons)
        {
            control = std::make_unique<SVGSlider> ("gain");
            auto label = std::make_unique<SVGLabel> ("gainLabel", juce::String());
            label->setBounds (100, 100, 60, 20);
            control->setDrawables (nullptr, test::rectangle ({ 10, 140, 200, 10 }), nullptr, nullptr, std::move (label), nullptr, nullptr);
            control->setRange (0, 16, 1);
        }

        SliderLog log;
        control->addListener (&log);
        test::UserInput input (*control, control->getBounds());
        auto& label = *control->getValueLabel();
        // This point is in the label's own coordinates, which is where the presses below are
        // delivered.
        const auto start = label.getLocalBounds().getCentre().toFloat();

        input.press (label, start);
        input.drag (label, start.translated (0, -10));
        input.drag (label, start.translated (0, -135));
        input.release (label, start.translated (0, -135));

        EXPECT_EQ (control->getValue(), c.valueAfter);
        EXPECT_EQ (log.events.joinIntoString (","), juce::String (c.reports));
        // A press followed by a drag on the label must not open the label's text editor.
        EXPECT_EQ (label.getCurrentTextEditor(), nullptr) << "a drag does not start typing";
    }
}

TEST (SVGSlider, aDisabledSliderIsDimmedIgnoresTheMouseAndPassesTheWheelOn)
{
    struct WheelSpy : public juce::Component
    {
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
        int wheels = 0;
    } parent;

    parent.setBounds (0, 0, 300, 200);
    auto dial = makeDial (0, 16, 1);
    parent.addAndMakeVisible (*dial);
    SliderLog log;
    dial->addListener (&log);
    test::UserInput input (parent, parent.getBounds());
    // onBody is a point on the dial's bare body, given in the parent's coordinates.
    const auto onBody = dial->getPosition().toFloat() + juce::Point<float> (20, 32);

    dial->setEnabled (false);
    EXPECT_FLOAT_EQ (dial->getAlpha(), 0.4f);
    EXPECT_FALSE (dial->getValueLabel()->isEditable());

    // A disabled dial passes the wheel on to its parent and ignores the press and drag that
    // follow.
    input.wheel (parent, onBody, 0.0f, 1.0f);
    input.press (parent, onBody);
    input.drag (parent, onBody.translated (0, -100));
    input.release (parent, onBody.translated (0, -100));
    EXPECT_EQ (parent.wheels, 1);
    EXPECT_EQ (dial->getValue(), 0.0);
    EXPECT_TRUE (log.events.isEmpty());

    dial->setEnabled (true);
    EXPECT_FLOAT_EQ (dial->getAlpha(), 1.0f);
    EXPECT_TRUE (dial->getValueLabel()->isEditable());
    // Once enabled again, the dial takes the wheel itself: the parent's count stays at 1 and the
    // value rises by one interval.
    input.wheel (parent, onBody, 0.0f, 1.0f);
    EXPECT_EQ (parent.wheels, 1);
    EXPECT_EQ (dial->getValue(), 1.0);
}

TEST (SVGSlider, aListenerThatDeletesTheSliderEndsTheReports)
{
    struct Deleter : public SVGSlider::Listener
    {
        void sliderValueChanged (SVGSlider*) override {}
        // Destroying the slider from inside its own drag-start report must stop the reports still
        // to come.
        void sliderDragStarted (SVGSlider*) override { slider.reset(); }
        std::unique_ptr<SVGSlider> slider;
    } deleter;

    juce::Component parent;
    parent.setBounds (0, 0, 300, 100);
    deleter.slider = makeSlider();
    parent.addAndMakeVisible (*deleter.slider);
    SliderLog before, after;
    deleter.slider->addListener (&before);
    deleter.slider->addListener (&deleter);
    deleter.slider->addListener (&after);
    // Listeners are called with the last added first: after hears the start, then deleter destroys
    // the slider, so before hears nothing.
    test::UserInput input (parent, parent.getBounds());

    // The slider's bounds start at (8,33), so this parent point is (57,12) inside the slider.
    input.press (parent, { 65, 45 });
    input.release (parent, { 65, 45 });
    EXPECT_EQ (deleter.slider, nullptr);
    EXPECT_EQ (after.events, juce::StringArray ("start"));
    EXPECT_TRUE (before.events.isEmpty());
}

TEST (SVGSlider, styleKeysSetTheRangeAndATinyIntervalKeepsSevenDecimals)
{
    auto slider = makeSlider();
    // Style text is a list of key:value pairs separated by semicolons. The keys min, max and
    // interval set the range.
    slider->applyStyle ("min:1;max:16;interval:0.5", true);
    EXPECT_EQ (slider->getMinimum(), 1.0);
    EXPECT_EQ (slider->getMaximum(), 16.0);
    EXPECT_EQ (slider->getInterval(), 0.5);

    slider->applyStyle ("interval:0.00000001", true);
    EXPECT_EQ (slider->getInterval(), 1.0e-8);
    slider->setValue (2.5, juce::dontSendNotification);
    // With an interval of 1e-8 the value text keeps seven decimals.
    EXPECT_EQ (slider->getTextFromValue (slider->getValue()), "2.5000000");
}

/** A slider built by the skin, with a value label that has an edit field, in a root on the desktop. */
struct TypingRig
{
    TypingRig()
    {
        // The id of each group is a widget name, followed by semicolon-separated style. The label
        // group holds an "editor" group, which gives the value label an edit field.
        root.loadSVG (test::tinySkin (R"(<g id="gain;slider">
              <rect id="track" x="10" y="20" width="50" height="4" fill="#404040"/>
              <rect id="thumb" x="10" y="17" width="6" height="10" fill="#808080"/>
              <g id="label;color:#ffffff"><rect x="65" y="15" width="30" height="14" fill="#202020"/>
                <g id="editor"><rect x="65" y="15" width="30" height="14" fill="#303030"/></g></g></g>)"));
        // findWidget can return null. Each test asserts on this pointer before using it.
        slider = root.findWidget<SVGSlider> ("gain");
    }

    /** Types `text` into the value label as a user does: a click on it, the keys, Return. */
    void type (const juce::String& text)
    {
        auto& label = *slider->getValueLabel();
        // A pause first, so that the click opens the editor rather than joining an earlier click.
        input.pause();
        input.click (label, label.getTextArea().toFloat().getCentre());
        auto* editor = label.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        // Keys only reach the editor once it has keyboard focus, so the typing waits for that.
        ASSERT_TRUE (tessaroon::test::pumpUntil ([editor] { return editor->hasKeyboardFocus (false); }, 5000));
        input.type (text);
        input.key (test::UserInput::keyCode (juce::KeyPress::returnKey));
        // Return commits the text and closes the editor. Extra messages are then run so that any
        // report posted afterwards is logged too.
        ASSERT_TRUE (tessaroon::test::pumpUntil ([&label] { return label.getCurrentTextEditor() == nullptr; }, 5000));
        tessaroon::test::pumpMessages (20);
    }

    test::NullProcessor processor;
    test::RecordingEditor root { processor };
    SVGSlider* slider = nullptr;
    test::UserInput input { root, { 100, 100, 100, 50 } };
};

// A single typed-value case: the slider's range and starting value, the suffix and typed text, and
// then the expected value, reports and label text.
struct TypedCase
{
    double minimum, maximum, interval, start;
    const char* suffix;
    const char* typed;
    double value;
    const char* reports; ///< what the slider's listener hears
    const char* shown;
};

TEST (SVGSlider, aValueTypedIntoTheLabelIsOneUserChangeAndTheLabelShowsTheValueAgain)
{
    // "+ 7.5dB" reads as 7.5. "3.3" snaps to 3.5 on a 0.5 interval.
    const TypedCase cases[] = {
        { 0, 10, 0.5, 0, "", "+ 7.5dB", 7.5, "start,value 7.5,end", "7.5" },
        { 0, 10, 0.5, 2, "", "3.3", 3.5, "start,value 3.5,end", "3.5" },
        // Out of range: the pair of drag reports, no change, the value's text again.
        { 0, 10, 1, 10, "", "12", 10, "start,end", "10" },
        { 0, 10, 1, 10, "", "10", 10, "", "10" },
        // Text without a number changes nothing, also where 0 would have been a change.
        { 1, 16, 1, 1, "", "abc", 1, "", "1" },
        { 1, 16, 1, 5, "", "abc", 5, "", "5" },
        { -5, 5, 1, 3, "", "-", 3, "", "3" },
        // A gain in dB: the value's text carries the suffix and reads back with it.
        { -60, 18, 0.1, 0, " dB", "-6 dB", -6, "start,value -6,end", "-6.0 dB" },
        { -60, 18, 0.1, -20, " dB", "dB", -20, "", "-20.0 dB" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        TypingRig rig;
        ASSERT_NE (rig.slider, nullptr);
        ASSERT_NE (rig.slider->getValueLabel(), nullptr);
        rig.slider->setRange (c.minimum, c.maximum, c.interval);
        rig.slider->setTextValueSuffix (c.suffix);
        rig.slider->setValue (c.start, juce::dontSendNotification);
        SliderLog log;
        rig.slider->addListener (&log);

        rig.type (c.typed);
        EXPECT_EQ (rig.slider->getValue(), c.value);
        EXPECT_EQ (log.events.joinIntoString (","), juce::String (c.reports));
        EXPECT_EQ (rig.slider->getValueLabel()->getText(), c.shown);
        // The skin's root hears the value change only when the slider's listener got a value
        // report.
        EXPECT_EQ (rig.root.calls.contains ("sliderValueChanged gain"), juce::String (c.reports).contains ("value"));
    }
}

//==============================================================================
/** Whether the main mouse source is in unbounded (hidden pointer) mode. */
bool pointerHidden()
{
    return juce::Desktop::getInstance().getMainMouseSource().isUnboundedMouseMovementEnabled();
}

/** Where the display's pointer really is, in screen pixels. */
juce::Point<int> pointerOnScreen()
{
    return juce::Desktop::getInstance().getMousePosition();
}

/** Where a value of a 0..100 slider from makeSlider is drawn, on the screen: on its slider
    rectangle (12, 17, 180, 0), at half the slider's height. */
juce::Point<int> valueOnScreen (SVGSlider& slider, double value)
{
    // The value is mapped onto x 12..192, for example 55 → 12 + 99 = 111. The 12 for y is half of
    // the slider's height of 24.
    return slider.localPointToGlobal (juce::Point<float> (12.0f + (float) value / 100.0f * 180.0f, 12.0f)).roundToInt();
}

struct VelocityCase
{
    const char* what;
    bool dial;
    juce::ModifierKeys key;
    bool disabledDuringPress;
};

// One test for every case that moves the display's real pointer, so that no two run at once.
TEST (SVGSlider, velocityDragsStepByMouseSpeedAndTheReleasePutsThePointerBackOnTheValue)
{
    using Mods = juce::ModifierKeys;
    // Each case names a shape (slider or dial), the velocity key held, and whether the slider is
    // disabled before the release.
    const VelocityCase cases[] = {
        { "slider, Ctrl", false, Mods (Mods::ctrlModifier), false },
        { "slider, Alt", false, Mods (Mods::altModifier), false },
        { "slider disabled during the press", false, Mods (Mods::ctrlModifier), true },
        { "dial, Ctrl", true, Mods (Mods::ctrlModifier), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // 0..100 over a 180-pixel slider rectangle: more than one interval per pixel.
        auto slider = c.dial ? makeDial (0, 100, 0) : makeSlider (0, 100, 0);
        // The dial starts at its minimum so that an upward drag has room. The slider starts in the
        // middle.
        slider->setValue (c.dial ? 0 : 50, juce::dontSendNotification);
        SliderLog log;
        slider->addListener (&log);
        test::UserInput input (*slider, slider->getBounds());

        // A slider's press does not jump to the mouse; a dial's drag moves up to raise it.
        const juce::Point<float> start (30, c.dial ? 32.0f : 12.0f);
        const auto movement = c.dial ? juce::Point<float> (0, -12) : juce::Point<float> (10, 0);
        // The expected value comes from the same SliderRange::velocityStep helper, scaled by the
        // range of 100. The pixel spans passed to it are 180 for the slider's rectangle and 1 for
        // a dial.
        const auto expected = c.dial ? 100 * SliderRange::velocityStep (12, 1) : 50 + 100 * SliderRange::velocityStep (10, 180);

        input.press (*slider, start, c.key);
        // With the velocity key held, the press leaves the value alone, even though x 30 would
        // mean 10 on an absolute slider.
        EXPECT_EQ (slider->getValue(), c.dial ? 0.0 : 50.0);
        input.drag (*slider, start + movement, c.key);
        EXPECT_NEAR (slider->getValue(), expected, 1.0e-9);
        // During a velocity drag the main mouse source runs in unbounded mode.
        EXPECT_TRUE (pointerHidden());

        if (c.disabledDuringPress)
            slider->setEnabled (false);

        input.release (*slider, start + movement, c.key);
        // The release leaves unbounded mode, even when the slider was disabled during the press.
        EXPECT_FALSE (pointerHidden());
        EXPECT_EQ (log.events.joinIntoString (","), "start,value " + juce::String (slider->getValue()) + ",end");

        // Back where the value is drawn: the thumb's place for a slider, the middle of a dial.
        const auto shown = c.dial ? slider->localPointToGlobal (slider->getLocalBounds().getCentre())
                                  : valueOnScreen (*slider, expected);
        // The pointer is placed back within one pixel of where the value is shown.
        EXPECT_LE (pointerOnScreen().getDistanceFrom (shown), 1);
    }

    // Releasing the key mid-drag shows the pointer on the value; the drag goes on absolutely.
    {
        SCOPED_TRACE ("key released mid-drag");
        auto slider = makeSlider (0, 100, 0);
        slider->setValue (50, juce::dontSendNotification);
        SliderLog log;
        slider->addListener (&log);
        test::UserInput input (*slider, slider->getBounds());
        const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);

        input.press (*slider, { 30, 12 }, ctrl);
        input.drag (*slider, { 45, 12 }, ctrl);
        ASSERT_TRUE (pointerHidden());
        const auto reached = slider->getValue();

        // Letting go of the key in the middle of a drag leaves unbounded mode and shows the
        // pointer at the value reached so far.
        input.modifiers ({});
        EXPECT_FALSE (pointerHidden());
        EXPECT_LE (pointerOnScreen().getDistanceFrom (valueOnScreen (*slider, reached)), 1);

        input.drag (*slider, { 57, 12 });
        // From here on the drag is absolute again: x 57 is 45 / 180 of 100, which is 25.
        EXPECT_EQ (slider->getValue(), 25.0);
        input.release (*slider, { 57, 12 });
        EXPECT_EQ (log.events.joinIntoString (","), "start,value " + juce::String (reached) + ",value 25,end");
    }
}

TEST (SVGSlider, aVelocityKeyOnACoarseIntervalKeepsTheDragAbsolute)
{
    // 0..10 step 1 over 180 pixels: less than one interval per pixel.
    auto slider = makeSlider (0, 10, 1);
    test::UserInput input (*slider, slider->getBounds());
    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);

    input.press (*slider, { 57, 12 }, ctrl);
    // x 57 gives 2.5, which rounds to 3 on the interval of 1. With fewer than one interval per
    // pixel there is no velocity mode, so the click jumps.
    EXPECT_EQ (slider->getValue(), 3.0);
    input.drag (*slider, { 147, 12 }, ctrl);
    // x 147 gives 7.5, which rounds to 8. The pointer stays visible the whole time.
    EXPECT_EQ (slider->getValue(), 8.0);
    EXPECT_FALSE (pointerHidden());
    input.release (*slider, { 147, 12 }, ctrl);
}

TEST (SVGSlider, styleValuesThatAreNoNumberLeaveTheRangeAsItWas)
{
    // Empty text, trailing units, a space inside the number, a lone sign and values outside the
    // range of a double are all rejected. A rejected key keeps its old value.
    const char* const styles[] = { "min:abc", "max:", "interval:fast", "max:12px", "min:1e999", "max:-1e999",
                                   "interval:1 0", "min:-" };

    for (const auto* text : styles)
    {
        auto slider = makeSlider (1, 16, 0.5);
        slider->applyStyle (text, true);
        EXPECT_EQ (slider->getMinimum(), 1.0) << text;
        EXPECT_EQ (slider->getMaximum(), 16.0) << text;
        EXPECT_EQ (slider->getInterval(), 0.5) << text;
    }

    auto slider = makeSlider (1, 16, 0.5);
    // Spaces around a value are trimmed and exponent notation is accepted. Here max is set before
    // min within the same text.
    slider->applyStyle ("max: 20 ;min:-2.5;interval:1e-1", true);
    EXPECT_EQ (slider->getMaximum(), 20.0);
    EXPECT_EQ (slider->getMinimum(), -2.5);
    EXPECT_EQ (slider->getInterval(), 0.1);
}

struct WheelCase
{
    bool dial;
    double maximum, interval, start;
    float deltaY;
    double expected;
};

TEST (SVGSlider, theWheelStepsByAtLeastOneInterval)
{
    // A dial moves one step of 1 for a wheel delta of ±0.3. On the 0..100 slider with interval
    // 0.1, a delta of 1.0 adds 2, and 0.01 still adds one interval of 0.1.
    const WheelCase cases[] = {
        { true, 16, 1, 5, 0.3f, 6 },      { true, 16, 1, 5, -0.3f, 4 },
        { false, 100, 0.1, 50, 1.0f, 52 }, { false, 100, 0.1, 50, 0.01f, 50.1 },
    };

    for (const auto& c : cases)
    {
        auto slider = c.dial ? makeDial (0, c.maximum, c.interval) : makeSlider (0, c.maximum, c.interval);
        slider->setValue (c.start, juce::dontSendNotification);
        SliderLog log;
        slider->addListener (&log);
        test::UserInput input (*slider, slider->getBounds());

        input.wheel (*slider, { 20.0f, c.dial ? 32.0f : 12.0f }, 0.0f, c.deltaY);
        EXPECT_NEAR (slider->getValue(), c.expected, 1.0e-9) << c.dial << " " << c.deltaY;
        // Each wheel move is reported like a drag: start, one value, end.
        EXPECT_EQ (log.events.size(), 3) << log.events.joinIntoString (",");
    }
}

} // namespace
} // namespace zan
