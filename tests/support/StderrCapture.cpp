/*
 * Diverts descriptor 2 into a temporary file from construction to destruction, keeping a duplicate
 * of the original. text() reads the file back, and the destructor restores the original descriptor
 * and echoes the file to it. If the file cannot be opened, savedDescriptor stays -1 and nothing is
 * diverted or restored.
 */
#include "StderrCapture.h"

#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace tessaroon::test
{

StderrCapture::StderrCapture()
{
    // Flushing first sends output buffered before the capture to the real standard error, not into
    // the file.
    std::cerr.flush();
    std::fflush (stderr);
    const int descriptor = ::open (file.getFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    if (descriptor < 0)
        return;

    savedDescriptor = ::dup (STDERR_FILENO);
    ::dup2 (descriptor, STDERR_FILENO);
    ::close (descriptor);
}

StderrCapture::~StderrCapture()
{
    if (savedDescriptor < 0)
        return;

    std::cerr.flush();
    std::fflush (stderr);
    ::dup2 (savedDescriptor, STDERR_FILENO);
    ::close (savedDescriptor);
    std::cerr << text();
}

juce::String StderrCapture::text() const
{
    std::cerr.flush();
    std::fflush (stderr);
    return file.getFile().loadFileAsString();
}

} // namespace tessaroon::test
