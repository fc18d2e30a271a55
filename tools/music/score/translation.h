// The score in the two formats: a composed score (tools/music/score/score.h)
// in, the writers' structures and the file's bytes out, with the mastering's
// gain applied where each format can scale the whole song.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/music/modules/it_writer.h"
#include "tools/music/modules/xm_writer.h"
#include "tools/music/score/score.h"

// The largest gain the format's translation applies exactly: Impulse
// Tracker's header volumes at their top, or the Extended Module's samples at
// full scale with its loudest note volume at 64. Beyond it the loudest notes
// stop growing (the volume column ends at 64) while the rest still do.
double ExactGainLimit(const Score& score, bool it);
// The gain the format's translation applies for score.gain: Impulse
// Tracker's in whole steps of its header volumes.
double AppliedGain(const Score& score, bool it);

XmSong MakeXmSong(const Score& score);
ItSong MakeItSong(const Score& score);
// The file bytes, empty when the score does not fit the format.
std::vector<uint8_t> ScoreToXm(const Score& score);
std::vector<uint8_t> ScoreToIt(const Score& score);
