#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace PluginParameters
{

/**
    A file output stream that accounts for every byte.

    JUCE's file stream takes a write into its buffer as done, and neither its flush nor its
    close says when the file system later took only a part of it: a file can end short while
    every call looked fine, and a WAV writer on it then claims a length its file does not hold.

    This stream hands every write on in full: when the file system takes only a part, the rest
    is offered again, so that the OS says why it stops (a full disk, a file size limit). The
    first failure is kept with that reason, and every later write fails. close() writes what is
    buffered, syncs the file to disk, closes it and checks that the file is as long as the
    furthest byte written.

    A WAV writer deletes the stream it writes to, so the stream keeps its result in a Record
    that its creator owns; the Record must outlive the stream. A stream deleted before close()
    closes itself then.

    Audio files, settings files and copies are all written through it.

    Threads: one thread at a time [job, writer, message; never audio].
*/
class CheckedFileOutput : public juce::OutputStream
{
public:
    /** What the stream did, kept by its creator. */
    struct Record
    {
        juce::Result result = juce::Result::ok(); ///< the first failure, with the OS reason
        juce::int64 length = 0;                   ///< one past the furthest byte written
    };

    /** Opens file for writing from its start; what it held is cut away. A file that cannot be
        opened fails the record at once. */
    CheckedFileOutput (const juce::File& file, Record& record, size_t bufferSize = 32768);

    /** Closes the file as close() does, unless that was done. */
    ~CheckedFileOutput() override;

    /** Writes what is buffered, syncs the file to disk, closes it and checks its length. Returns
        the record's result; later calls return it again. */
    juce::Result close();

    /** Ok until a write fails; then that failure, with the OS reason. */
    juce::Result getStatus() const { return record.result; }

    /** Writes what is buffered and syncs the file to disk. */
    void flush() override;
    /** Always true: a seek that fails fails the stream, as a write does. */
    bool setPosition (juce::int64 newPosition) override;
    juce::int64 getPosition() override { return position; }
    bool write (const void* data, size_t numBytes) override;
    bool writeRepeatedByte (juce::uint8 byte, size_t numBytes) override;

private:
    bool store (const char* data, size_t numBytes);
    bool writeThrough (const char* data, size_t numBytes);
    bool flushBuffer();
    bool fail (const juce::String& why);

    juce::File file;
    Record& record;
    // Unbuffered, so that a write reaches the file system at once and its result is known.
    std::unique_ptr<juce::FileOutputStream> stream;
    juce::HeapBlock<char> buffer;
    size_t bufferSize = 0;
    size_t bytesInBuffer = 0;
    juce::int64 position = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CheckedFileOutput)
};

/** Creates the folder target goes into when it is missing; the OS reason when that fails.
    Another thread making the same folder at the same time is no failure.
    [job, message, writer; never audio] */
juce::Result createFolderFor (const juce::File& target);

/** Writes what writeContent puts into its stream, through a temporary file beside target that
    replaces target only once every byte is on disk: a failed write leaves target as it was and
    no partial file behind. The target's folder is created when missing. writeContent may fail
    on its own (its result is returned when the stream itself did not fail). The OS reason on
    failure. [job, message; never audio] */
juce::Result writeFileReplacing (const juce::File& target, const std::function<juce::Result (juce::OutputStream&)>& writeContent);

/** Copies what is left of source into target in full, as writeFileReplacing writes. */
juce::Result copyStreamReplacing (juce::InputStream& source, const juce::File& target);

/** As copyStreamReplacing, for the whole of the file source. */
juce::Result copyFileReplacing (const juce::File& source, const juce::File& target);

} // namespace PluginParameters
