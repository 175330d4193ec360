#include "engine/views/DragCopy.h"

#include "engine/files/CheckedWavWriter.h"

#include <cerrno>
#include <sys/stat.h>

namespace tessaroon
{

namespace
{
    /** Creates `base`, or base_2, base_3 … when taken, exclusively: a folder that already exists is
        never reused, also not one another instance has just made. */
    juce::File createFreshFolder (const juce::File& base)
    {
        if (! base.getParentDirectory().createDirectory())
            return {};

        for (int n = 1; n < 10000; ++n)
        {
            const auto candidate = n == 1 ? base : base.getSiblingFile (base.getFileName() + "_" + juce::String (n));

            if (::mkdir (candidate.getFullPathName().toRawUTF8(), 0777) == 0)
                return candidate;

            if (errno != EEXIST)
                return {};
        }

        return {};
    }

    /** Writes at most maxSamples samples of source to target as WAV, every byte of it checked. */
    juce::Result copyStart (juce::AudioFormatManager& formats, const juce::File& source, const juce::File& target,
                            juce::int64 maxSamples)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (source));

        if (reader == nullptr)
            return juce::Result::fail ("cannot read " + source.getFullPathName());

        CheckedWavWriter writer (target, static_cast<int> (reader->numChannels),
                                 { reader->sampleRate, static_cast<int> (reader->bitsPerSample), reader->metadataValues, 0 });
        writer.writeFrom (*reader, 0, std::min (reader->lengthInSamples, std::max<juce::int64> (0, maxSamples)));
        return writer.close();
    }
}

void DragCopy::update (WaveformHost& host, const std::optional<WaveformHost::DragSource>& source, juce::AudioFormatManager& formats)
{
    file = juce::File();

    if (! source.has_value())
        return;

    const auto place = host.getDragAndDropFolder();
    const auto fresh = createFreshFolder (place.folder);
    deletePreviousFolder (fresh);

    if (fresh == juce::File())
        return;

    const auto target = host.getOutputFile (fresh, source->bars, false, source->bpm);

    const auto copied = target.getParentDirectory() == fresh
                            ? copyStart (formats, source->audio, target, source->maxSamples)
                            : juce::Result::fail ("the name leaves " + fresh.getFullPathName());

    if (copied.wasOk())
    {
        file = target;

        // Only a copy in the working folder is replaced by the next one.
        if (place.root == WaveformHost::DragAndDropRoot::workingFolder)
            folder = fresh;

        return;
    }

    host.dragCopyFailed ("could not copy " + source->audio.getFullPathName() + " to " + target.getFullPathName() + ": "
                         + copied.getErrorMessage());
    // The folder this press made holds no copy that was offered.
    fresh.deleteRecursively();
}

void DragCopy::deletePreviousFolder (const juce::File& keep)
{
    if (folder != juce::File() && folder != keep)
        folder.deleteRecursively();

    folder = juce::File();
}

void DragCopy::startExternalDrag (juce::Component& source)
{
    if (dragStarted || ! file.existsAsFile())
        return;

    dragStarted = true;
    juce::DragAndDropContainer::performExternalDragDropOfFiles ({ dragItemFor (file) }, false, &source);
}

juce::String dragItemFor (const juce::File& file)
{
   #if JUCE_LINUX || JUCE_BSD
    return juce::URL (file).toString (false);
   #else
    return file.getFullPathName();
   #endif
}

} // namespace tessaroon
