// The master stage: a score in, its module bytes out at the disk's loudness.
//
// The disk's mastering: every song is brought to one loudness, so that the
// 31 songs play as one album, with its true peak kept under a ceiling. The
// song is rendered as the player plays it (tools/music/audio/rendering.h),
// measured, and its score's gain set; the format's translation applies the
// gain (tools/music/score/translation.h), which is linear, so one measurement is enough wherever
// the format can apply it exactly. A mix heard too near the middle is first
// spread wider, as far as its mono downmix allows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/music/audio/rendering.h"
#include "tools/music/score/score.h"

// The disk's loudness. Chip voices are square and bright, and their drums
// hit hard over a thin band: the loudest of them peak up to 17 dB above
// their integrated loudness, so -18 LUFS is the loudest target that lets
// every song keep its true peak under the ceiling.
constexpr double kDiskLoudness = -18.0;     // LUFS
constexpr double kDiskPeakCeiling = -1.0;   // dBTP
constexpr double kDiskLoudnessSlack = 1.0;  // LU a mastered song may miss the target by
// A mix whose channels agree more than this (left/right correlation) is
// spread: every pan moved away from the middle, a step at a time, while the
// mono downmix stays within kDiskMonoLoss of the stereo's loudness.
constexpr double kDiskWidestCorrelation = 0.85;
constexpr double kDiskMonoLoss = 0.9;  // LU

struct Mastering {
  Loudness before;    // the song as the composer wrote it
  double correlation = 1;  // its left/right correlation as written
  double width = 1;        // how far its pans were moved from the middle (1: as written)
  double widened = 1;      // the correlation once spread (as written when not)
  double gainDb = 0;  // what the mastering applied
  Loudness after;     // as mastered: the last measurement plus the gain applied since
  int measurements = 0;
};

// Masters the score, which writes Impulse Tracker (it) or Extended Module
// files: renders and measures it, spreads its pans when it sits too near the
// middle (each step measured again), sets score->gain so that its integrated
// loudness meets kDiskLoudness, or less when its true peak would pass the
// ceiling, and writes *module with it. Where the format applies the gain
// exactly that takes one rendering; an Extended Module lifted past the
// point where its loudest notes stop growing is measured once more, to
// learn how much of the gain it still follows. False, with a reason, when
// the module does not render or is silent.
bool MasterScore(Score* score, bool it, std::vector<uint8_t>* module, Mastering* result, std::string* error);
