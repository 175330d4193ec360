/*
 * Runs the gate's timed wait for the writer and sets a rig up to save each take with recorder 0's
 * writer held.
 */
#include "WriterGate.h"

namespace tessaroon::test
{

WriterGate::WriterGate (int holdMsToUse) : holdMs (holdMsToUse)
{
}

void WriterGate::waitForRelease()
{
    // released never resets, so once a timeout has signalled it, no later call waits.
    if (! released.wait (holdMs))
    {
        letGoOnItsOwn = true;
        released.signal();
    }
}

void saveTakesWithFirstWriterHeld (TakeRig& rig, WriterGate& gate)
{
    rig.processor.autoSaveOnEnd = true;
    rig.driver.keepUpWithWriters = false;
    rig.driver.keepUpWithJobs = false;
    rig.processor.takeCycle.getRecorder (0).setObserver (&gate);
}

} // namespace tessaroon::test
