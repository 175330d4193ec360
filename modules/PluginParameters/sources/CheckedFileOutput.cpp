/*
 * Writes a file through an unbuffered JUCE stream that sits behind its own buffer, so each byte
 * reaching the file system is checked. The first failure and the furthest byte are kept in a
 * Record that the caller owns. store gathers writes in the buffer. flushBuffer and writeThrough
 * hand them on, offering again what the file system did not take. fail freezes the stream with its
 * reason. close flushes, closes the file and compares its size with the recorded length.
 * writeFileReplacing writes a temporary file this way and moves it over the target only when
 * everything succeeded.
 */
#include "CheckedFileOutput.h"

#include <algorithm>
#include <cstring>

namespace PluginParameters
{

namespace
{
    /** The stream's own reason for its last failure, or what is known without one. */
    juce::String reasonOf (const juce::FileOutputStream& stream)
    {
        // A failed status carries the OS message. Without one, all that is known is that bytes
        // stopped being taken.
        return stream.getStatus().failed() ? stream.getStatus().getErrorMessage()
                                           : juce::String ("the file system took no more bytes");
    }

    /** Creates folder and its missing parents. Another thread making some of them at the same
        time is no failure: what it made counts. */
    juce::Result makeFolder (const juce::File& folder)
    {
        if (folder.isDirectory())
            return juce::Result::ok();

        // The root's parent is the root itself, so the recursion stops there.
        if (const auto parent = folder.getParentDirectory(); parent != folder)
            if (const auto made = makeFolder (parent); made.failed())
                return made;

        // The parent is there: one level to make, which fails with "File exists" when it was made meanwhile.
        const auto created = folder.createDirectory();
        return created.wasOk() || folder.isDirectory() ? juce::Result::ok() : created;
    }
}

// The HeapBlock gets at least one byte, so a buffer size of 0 still has memory. With size 0, every
// non-empty write goes straight through writeThrough.
CheckedFileOutput::CheckedFileOutput (const juce::File& fileToWrite, Record& recordToKeep, size_t bufferSizeToUse)
    : file (fileToWrite), record (recordToKeep), stream (std::make_unique<juce::FileOutputStream> (fileToWrite, 0)),
      buffer (std::max<size_t> (bufferSizeToUse, 1)), bufferSize (bufferSizeToUse)
{
    // Resetting the record means one that was used before carries no old failure or length into
    // this file.
    record = {};

    // JUCE's file stream opens an existing file at its end, so a position above zero means old
    // content, which is cut away here.
    if (stream->failedToOpen())
        fail ("cannot open " + file.getFullPathName() + ": " + reasonOf (*stream));
    else if (stream->getPosition() > 0 && (! stream->setPosition (0) || stream->truncate().failed()))
        fail ("cannot empty " + file.getFullPathName() + ": " + reasonOf (*stream));
}

CheckedFileOutput::~CheckedFileOutput()
{
    close();
}

juce::Result CheckedFileOutput::close()
{
    // The stream is gone after the first close, so a later close, or the destructor, returns the
    // kept result unchanged.
    if (stream == nullptr)
        return record.result;

    flush();
    stream.reset();

    if (record.result.wasOk())
    {
        const auto onDisk = file.getSize();

        // The length is the furthest byte, not the last one written. A header rewritten at offset
        // 0 after 1000 bytes still expects a file of 1000 bytes.
        if (onDisk != record.length)
            fail (file.getFullPathName() + " holds " + juce::String (onDisk) + " of its " + juce::String (record.length)
                  + " bytes");
    }

    return record.result;
}

void CheckedFileOutput::flush()
{
    // A failed flushBuffer has already recorded its reason, so the sync is skipped.
    if (stream == nullptr || record.result.failed() || ! flushBuffer())
        return;

    stream->flush();

    if (stream->getStatus().failed())
        fail ("syncing " + file.getFullPathName() + " failed: " + reasonOf (*stream));
}

bool CheckedFileOutput::setPosition (juce::int64 newPosition)
{
    // Buffered bytes belong at the old position, so they are written before seeking. A seek to the
    // current position does neither.
    if (record.result.wasOk() && newPosition != position && flushBuffer() && ! stream->setPosition (newPosition))
        fail ("seeking in " + file.getFullPathName() + " failed: " + reasonOf (*stream));

    // A failed stream writes nothing more, so moving it is harmless, and a WAV writer makes its
    // last attempt at the header without asserting that the stream cannot seek. The failure
    // stays in the record.
    position = newPosition;
    return true;
}

bool CheckedFileOutput::write (const void* data, size_t numBytes)
{
    return store (static_cast<const char*> (data), numBytes);
}

// The bytes go through store in chunks of 256: for 600 bytes, that is 256, 256 and then 88.
bool CheckedFileOutput::writeRepeatedByte (juce::uint8 byte, size_t numBytes)
{
    char chunk[256];
    std::memset (chunk, byte, sizeof (chunk));

    for (size_t done = 0; done < numBytes;)
    {
        const auto n = std::min (sizeof (chunk), numBytes - done);

        if (! store (chunk, n))
            return false;

        done += n;
    }

    return true;
}

bool CheckedFileOutput::store (const char* data, size_t numBytes)
{
    if (stream == nullptr || record.result.failed())
        return false;

    // With a buffer of 32768 holding 32000 bytes, a 1000-byte write flushes first and is then
    // copied in. A write larger than the whole buffer goes straight to the file after the flush.
    if (bytesInBuffer + numBytes > bufferSize)
    {
        if (! flushBuffer())
            return false;

        if (numBytes > bufferSize && ! writeThrough (data, numBytes))
            return false;
    }

    // This is skipped after a write-through, because numBytes still exceeds bufferSize. Position
    // and length still advance below.
    if (bytesInBuffer + numBytes <= bufferSize)
    {
        std::memcpy (buffer + bytesInBuffer, data, numBytes);
        bytesInBuffer += numBytes;
    }

    position += static_cast<juce::int64> (numBytes);
    record.length = std::max (record.length, position);
    return true;
}

bool CheckedFileOutput::writeThrough (const char* data, size_t numBytes)
{
    // The inner stream writes at once; a part taken is followed by the rest, so that a file
    // system that stops taking bytes says why with its next answer.
    while (numBytes > 0)
    {
        const auto before = stream->getPosition();

        if (stream->write (data, numBytes))
            return true;

        // Of 1000 bytes, if 600 were taken, the other 400 are offered again. If none were taken,
        // the stream fails with the OS reason.
        const auto taken = stream->getPosition() - before;

        if (taken <= 0)
            return fail ("writing " + file.getFullPathName() + " failed: " + reasonOf (*stream));

        data += taken;
        numBytes -= static_cast<size_t> (taken);
    }

    return true;
}

bool CheckedFileOutput::flushBuffer()
{
    const auto pending = bytesInBuffer;
    // The count is cleared before writing, so a failed write does not leave the same bytes to be
    // written again.
    bytesInBuffer = 0;
    return pending == 0 || writeThrough (buffer, pending);
}

bool CheckedFileOutput::fail (const juce::String& why)
{
    // Only the first failure is kept. Later failures, which follow from it, do not replace its
    // reason.
    if (record.result.wasOk())
        record.result = juce::Result::fail (why);

    // Dropping the buffered bytes means nothing more reaches the file after a failure.
    bytesInBuffer = 0;
    return false;
}

//==============================================================================
juce::Result createFolderFor (const juce::File& target)
{
    const auto folder = target.getParentDirectory();
    const auto created = makeFolder (folder);
    return created.wasOk() ? created
                           : juce::Result::fail ("its folder " + folder.getFullPathName() + " cannot be made: "
                                                 + created.getErrorMessage());
}

juce::Result writeFileReplacing (const juce::File& target, const std::function<juce::Result (juce::OutputStream&)>& writeContent)
{
    if (const auto folder = createFolderFor (target); folder.failed())
        return folder;

    // The temporary file is hidden and sits beside the target. TemporaryFile deletes it on
    // destruction when it was not moved.
    const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    CheckedFileOutput::Record record;

    {
        // The output lives in this block, so it is closed and the record is final before the
        // checks below.
        CheckedFileOutput output (temporary.getFile(), record);
        const auto written = writeContent (output);

        // The stream's own failure says why (a full disk), so it goes first.
        if (output.close().wasOk() && written.failed())
            return written;
    }

    // A failure of the stream returns here even when writeContent itself reported ok.
    if (record.result.failed())
        return record.result;

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot move " + temporary.getFile().getFullPathName() + " over "
                                   + target.getFullPathName());

    return juce::Result::ok();
}

juce::Result copyStreamReplacing (juce::InputStream& source, const juce::File& target)
{
    // The count is taken before copying, because copying uses up the source.
    const auto expected = source.getNumBytesRemaining();

    return writeFileReplacing (target, [&] (juce::OutputStream& output)
    {
        const auto copied = output.writeFromInputStream (source, -1);
        return copied == expected ? juce::Result::ok()
                                  : juce::Result::fail ("only " + juce::String (copied) + " of " + juce::String (expected)
                                                        + " bytes could be read");
    });
}

juce::Result copyFileReplacing (const juce::File& source, const juce::File& target)
{
    juce::FileInputStream input (source);

    if (input.failedToOpen())
        return juce::Result::fail ("cannot read " + source.getFullPathName() + ": " + input.getStatus().getErrorMessage());

    return copyStreamReplacing (input, target);
}

} // namespace PluginParameters
