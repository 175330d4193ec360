#pragma once

#include "engine/files/DecodedAudio.h"

#include <juce_core/juce_core.h>

namespace tessaroon
{

/** Decodes a FLAC stream from its current position with libFLAC, keeping at most maxChannels
    channels (all when 0). The audio is the frames the decoder actually delivers, gathered as they
    arrive: the total-samples field of the stream's header is never believed, so a header claiming
    hours for seconds of audio yields the seconds. Frames whose checksum fails come as the silence
    libFLAC puts in their place. [job] */
DecodedAudio decodeFlac (juce::InputStream& source, int maxChannels);

} // namespace tessaroon
