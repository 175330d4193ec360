#include "WriterGate.h"

namespace tessaroon::test
{

WriterGate::WriterGate (int holdMsToUse) : holdMs (holdMsToUse)
{
}

void WriterGate::waitForRelease()
{
    if (! released.wait (holdMs))
    {
        letGoOnItsOwn = true;
        released.signal();
    }
}

} // namespace tessaroon::test
