#!/usr/bin/env python3
"""Writes the engine's built-in metronome sound: a short wood-block-like click.

The sound is a few exponentially decaying resonances between 1 and 4 kHz, struck by a
very short burst of noise, with a fast attack and a fade to silence at the end. Only
integer noise and fixed constants are used, so every run writes the same bytes.

    scripts/make-wood-block-click.py [output.wav]

Without an argument the file goes to plugin/engine/resources/WoodBlockClick.wav.
"""

import math
import pathlib
import struct
import sys

SAMPLE_RATE = 44100
CHANNELS = 2
BITS = 16
FRAMES = 1845  # about 42 ms

# (frequency in Hz, relative level, decay time constant in seconds)
RESONANCES = (
    (1270.0, 1.00, 0.0105),
    (1985.0, 0.42, 0.0062),
    (3340.0, 0.16, 0.0031),
)
STRIKE_SECONDS = 0.0012   # length of the noise burst that excites the block
STRIKE_LEVEL = 0.35
ATTACK_SECONDS = 0.0004   # rise time of the raised-cosine attack
FADE_SECONDS = 0.006      # fade to exact silence at the end
PEAK = 0.7                # about -3 dB full scale, well clear of clipping


def strike_noise(count):
    """Deterministic white noise in [-1, 1) from a 32-bit linear congruential generator."""
    state = 0x2F6B1D05
    values = []
    for _ in range(count):
        state = (1664525 * state + 1013904223) & 0xFFFFFFFF
        values.append(state / 2147483648.0 - 1.0)
    return values


def raised_cosine(position, length):
    """0 at position 0, rising smoothly to 1 at position length."""
    if position >= length:
        return 1.0
    return 0.5 - 0.5 * math.cos(math.pi * position / length)


def click_samples():
    attack = ATTACK_SECONDS * SAMPLE_RATE
    fade = FADE_SECONDS * SAMPLE_RATE
    strike_length = int(STRIKE_SECONDS * SAMPLE_RATE)
    noise = strike_noise(strike_length)

    samples = []
    for n in range(FRAMES):
        t = n / SAMPLE_RATE
        value = sum(level * math.exp(-t / decay) * math.sin(2.0 * math.pi * frequency * t)
                    for frequency, level, decay in RESONANCES)
        if n < strike_length:
            value += STRIKE_LEVEL * noise[n] * (1.0 - n / strike_length)
        value *= raised_cosine(n, attack) * raised_cosine(FRAMES - 1 - n, fade)
        samples.append(value)

    scale = PEAK / max(abs(v) for v in samples)
    return [round(v * scale * 32767) for v in samples]


def wav_bytes(samples):
    """A canonical RIFF/WAVE file: a 16-byte PCM format chunk, then the data chunk."""
    block_align = CHANNELS * BITS // 8
    frames = b"".join(struct.pack("<" + "h" * CHANNELS, *([s] * CHANNELS)) for s in samples)
    fmt = struct.pack("<HHIIHH", 1, CHANNELS, SAMPLE_RATE, SAMPLE_RATE * block_align, block_align, BITS)
    body = (b"WAVE"
            + b"fmt " + struct.pack("<I", len(fmt)) + fmt
            + b"data" + struct.pack("<I", len(frames)) + frames)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main():
    default = pathlib.Path(__file__).resolve().parent.parent / "plugin/engine/resources/WoodBlockClick.wav"
    target = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else default
    target.write_bytes(wav_bytes(click_samples()))


if __name__ == "__main__":
    main()
