// The effects a song reaches for out of habit, and where: decided once from
// its seed, so that songs differ in how they play and not only in what.
//
// Of the lead's phrasing (the lead, its echo and the harmony) a song keeps
// some of vibrato on long notes, scoops into notes (portamento), falls off
// notes (pitch slides) and swells and fades (volume slides), and leaves the
// rest out. It may also have the lead flick an octave or a fifth on its long
// chorus notes (the arpeggio command), have the drums roll into a chorus or
// the hats trill at a phrase's end (retriggers), let the pad or the arpeggio
// drift across the stereo field on held notes (pan slides), and play its
// ghost kicks and snares from into their samples (sample offsets).
//
// The habits are laid over a pattern as the parts wrote it, before the
// arrangement rests parts and sets the accents, and as its plan says, so a
// pattern played again comes back with the same effects.
#pragma once

#include <vector>

#include "tools/music/score/parts.h"
#include "tools/music/score/score.h"
#include "tools/music/song/song_text.h"

enum class Retrigger { None, SnareRoll, HatTrill };

struct Habits {
  bool vibrato = true, portamento = true, pitchSlides = true, volumeSlides = true;
  int leadArpeggio = 0;  // the arpeggio's xy on long chorus notes: 0xC0 an octave, 0x7C a fifth and octave; 0 none
  Retrigger retrigger = Retrigger::None;
  bool panSlides = false;
  bool sampleOffsets = false;
};

Habits ChooseHabits(const SongText& song);

// Lays the song's habits over the pattern: takes out the phrasing effects
// the song leaves out and adds the others where they belong. Cells that
// carry an effect already keep it.
void ApplyHabits(const SongText& song, const Habits& habits, const PatternPlan& plan,
                 const std::vector<ChipInstrument>& instruments, ScorePattern* pattern);
