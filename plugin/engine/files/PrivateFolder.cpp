#include "engine/files/PrivateFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace tessaroon
{

PrivateFolder makePrivateFolder (const juce::File& parent, const juce::String& name)
{
    for (int n = 1; n <= privateFolderNameLimit; ++n)
    {
        const auto candidate = parent.getChildFile (n == 1 ? name : name + juce::String (n));

        // Looking first and creating after would let two callers both find a name free.
        if (::mkdir (candidate.getFullPathName().toRawUTF8(), 0700) == 0)
            return { candidate, juce::Result::ok() };

        if (const int error = errno; error != EEXIST)
            return { {}, juce::Result::fail ("cannot create " + candidate.getFullPathName() + ": "
                                             + juce::String (std::strerror (error))) };
    }

    return { {}, juce::Result::fail ("cannot create a folder in " + parent.getFullPathName() + ": the names " + name
                                     + " to " + name + juce::String (privateFolderNameLimit) + " are all taken") };
}

} // namespace tessaroon
