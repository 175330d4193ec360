#pragma once

namespace tessaroon
{

/**
    Marks the calling thread as the audio thread while an object of this class lives: the block
    processing holds one, so code that runs on several threads (the reactions to parameter
    changes) can tell when it must not touch the disk.
*/
class AudioThreadScope
{
public:
    AudioThreadScope() noexcept;
    ~AudioThreadScope();

    AudioThreadScope (const AudioThreadScope&) = delete;
    AudioThreadScope& operator= (const AudioThreadScope&) = delete;

    /** Whether the calling thread is inside the block processing. [any] */
    static bool isActive() noexcept;
};

} // namespace tessaroon
