#include "TestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <cstdio>

namespace
{
/** Reports an X protocol error and carries on, as a plug-in host's own handler does. JUCE
    installs a handler only in a standalone application; without one, Xlib's default handler
    ends the process on a harmless race such as a query on a menu window that has just closed. */
int reportXError (Display*, XErrorEvent* event)
{
    std::fprintf (stderr, "X error %d for request %d ignored\n", event->error_code, event->request_code);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append (new tessaroon::test::IsolatedFoldersListener());

    XSetErrorHandler (reportXError);

    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
