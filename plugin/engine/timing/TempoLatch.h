#pragma once

namespace tessaroon
{

/** The "not set" marker of the tempo and time-signature parameters. */
inline constexpr double notSet = -1.0;

/** A tempo that can be taken over as the working tempo: the "not set" marker or above 0.
    Other values (0, negative) would divide by zero in the take length. */
bool isLatchableTempo (double bpm) noexcept;
/** A time-signature value that can be taken over: the "not set" marker or above 0. */
bool isLatchableSignatureValue (int value) noexcept;

/** A working tempo and time signature the engine can run on (all above 0). */
bool canRun (double bpm, int numerator, int denominator) noexcept;

/** The bar count that keeps a length in whole notes across a change of time signature:
    max (1, nearest (bars · (oldNum / oldDen) / (newNum / newDen))); bars unchanged when the
    old or new signature is not set. */
int barsForTimeSignature (int bars, int oldNum, int oldDen, int newNum, int newDen) noexcept;

/** The bar count that keeps a length in seconds across a change of tempo:
    max (1, nearest (bars · newBpm / oldBpm)); bars unchanged when a tempo is not set. */
int barsForTempo (int bars, double oldBpm, double newBpm) noexcept;

} // namespace tessaroon
