// The bar-count dials of the product skin in a window, turned by vertical drags on their bodies as a
// hand sends them through the window's peer: slowly in many small moves, or quickly in a few long
// ones.

#include "MainViewRig.h"

#include <PeerEvents.h>

#include <gtest/gtest.h>

namespace tessaroon
{
namespace
{

struct Dial
{
    const char* name;
    zan::SVGSlider* MainWidgets::*widget;
    int MyPluginProcessor::*bars;
};

const Dial dials[] = { { "recBars", &MainWidgets::recBars, &MyPluginProcessor::recBars },
                       { "playBars", &MainWidgets::playBars, &MyPluginProcessor::playBars } };

struct Drag
{
    const char* name;
    int upwards; // skin units; negative is downwards
    int moves;
    int unitsBeforeItTakes; // the first move at least 10 units from the press only starts the drag
};

const Drag drags[] = {
    { "slowly up", 60, 60, 10 },
    { "quickly up", 60, 3, 20 },
    { "slowly down", -60, 60, 10 },
    { "quickly down", -60, 3, 20 },
};

class DialDrag : public ::testing::TestWithParam<int>
{
protected:
    DialDrag()
    {
        rig.makeView();
        rig.view->setSize (840 * scale, 594 * scale);
        rig.processor.setChangedFlags (true, true);
        rig.ticks (1);
        rig.view->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        rig.view->setVisible (true);
    }

    const int scale = GetParam();
    test::MainViewRig rig;
};

// A drag moves the value by the whole range per 250 units, counted from where the drag started.
TEST_P (DialDrag, aVerticalDragOnTheBodyTurnsTheValueByDirectionAndDistance)
{
    constexpr int start = 50000;

    for (const auto& dial : dials)
    {
        for (const auto& drag : drags)
        {
            SCOPED_TRACE (juce::String (dial.name) + " " + drag.name);
            auto& widget = *(rig.view->getWidgets().*dial.widget);
            widget.setValue (start, juce::sendNotificationSync);
            ASSERT_EQ (rig.processor.*dial.bars, start);

            // The body shows the value; the step buttons lie beside it.
            auto& body = *widget.getValueLabel();
            const auto from = body.getLocalBounds().getCentre();
            test::PeerEvents::drag (body, from, from.translated (0, -drag.upwards), drag.moves);

            const auto counted = (drag.upwards > 0 ? 1 : -1) * (std::abs (drag.upwards) - drag.unitsBeforeItTakes);
            const auto expected = start + juce::roundToInt (counted / 250.0 * (widget.getMaximum() - widget.getMinimum()));
            EXPECT_NEAR (rig.processor.*dial.bars, expected, 1);
            EXPECT_EQ (body.getText(), juce::String (rig.processor.*dial.bars));
            EXPECT_EQ (body.getCurrentTextEditor(), nullptr) << "a drag does not start typing";
        }
    }
}

TEST_P (DialDrag, aClickOnTheBodyStillOpensItsEditorAndChangesNothing)
{
    for (const auto& dial : dials)
    {
        SCOPED_TRACE (dial.name);
        auto& widget = *(rig.view->getWidgets().*dial.widget);
        widget.setValue (7, juce::sendNotificationSync);
        auto& body = *widget.getValueLabel();

        test::PeerEvents::click (body);
        EXPECT_NE (body.getCurrentTextEditor(), nullptr);
        EXPECT_EQ (rig.processor.*dial.bars, 7);
        body.hideEditor (true);
    }
}

INSTANTIATE_TEST_SUITE_P (MainView, DialDrag, ::testing::Values (1, 2),
                          [] (const auto& testInfo) { return "scale" + std::to_string (testInfo.param); });

} // namespace
} // namespace tessaroon
