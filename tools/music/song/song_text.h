// The song stage: a song description's text in, what it says out (keys and
// chords in music_theory.h), with the disk's running order
// (running_order.h) and a built module's labels (labels.h).
//
// A song description: the readable text under assets/songs/ that the
// composer makes a module from. One "keyword values" line each; a '#' that
// stands as a word of its own starts a comment:
//
//   format   xm                  xm or it
//   entry    ab_1.xm             two letters, '_', a digit, the format's extension
//   title    first light         a-z, space, 0-4, 6, '!', '-', '?', '/'; at most 39
//   author   quillon             a-z, '.', space; at most 19
//   key      a minor             tonic and major or minor
//   tempo    128                 beats a minute, 60..200; a beat is four rows
//   speed    6                   ticks a row, 2..12 (tempo x speed / 6 within 32..255)
//   meter    4                   beats a bar, 3 or 4 (4 when left out)
//   groove   straight            straight, drive or halftime (a meter of 3 always waltzes)
//   seed     4711                picks the motifs and the variations
//   echo     3                   rows the echo trails the lead, 1..8 (3 when left out)
//   swing    2                   ticks the off-beat sixteenths come late, 1..3 (under half the speed)
//   channels lead echo bass arp drums hats   4..8 roles, a channel each
//   sound    lead pulse25 pluck vibrato      role, waveform, envelope, options
//   kit      boom toms 120       a drum kit by name, and/or its settings
//   section  verse i VI III VII  a section's chords, one a bar, an even count
//                                to 16 (4k + 2 bars end on a pattern of two;
//                                not in an it song in 3/4)
//   play     intro verse chorus  the sections in playing order
//   lift     2                   semitones the final chorus passes rise, 1..5
//
// A section's bar may hold two chords, the second from the bar's third beat
// on: "ii-V". A chord may name the bass note held under it after a slash:
// "IV/I" is the IV chord over the tonic, so a run such as "I IV/I V/I I"
// keeps the bass on a pedal while the chords change above it (music_theory.h).
// The disk's catalogue keeps a title and an author with the '*' that ends
// them on screen in fields of 39 and 19 characters, so a song of the disk
// has at most 38 and 18 (mkcatalogue says so when one has more).
//
// The lift raises the run of chorus passes that ends the last chorus of the
// play line, a key change for the song's close; the chorus must also be
// played before that run, and a section must follow it (the outro, say) to
// lead back home, in the song's own key, before the song loops.
//
// Roles: lead (the melody), echo (the lead again, later and quieter), bass
// (the chord roots), arp (the chord as a tracker arpeggio), pad (long chord
// tones), harmony (the lead a third lower, in choruses), drops (high notes
// that bubble up), drums (kick and snare), hats. Waveforms: pulse12, pulse25,
// pulse50, triangle, saw; pulse (a pulse of any width), pwm (a pulse whose
// width sweeps), double (two pulses a few cents apart), fat (two saws a few
// cents apart), sine (a pure tone), fm (a sine whose phase another sine
// shakes: bells and electric pianos, the brighter the more), sync (a saw
// restarted every cycle after climbing past it: a nasal, vocal edge), sub (a
// pulse over a square an octave below: a bass with a floor under it); drums
// and hats are always noise and sound as the kit says. Envelopes: pluck,
// short, hold, swell, organ, snap, bell (struck, then a long fall with no
// hold). The option "vibrato" shakes every long note. Settings, a word and
// a number each:
//
//   duty 5..50      percent of the cycle the pulse is high (pulse, pwm, double, sub)
//   sweep 4..256    cycles the pwm width takes to go out and back
//   detune 5..50    cents between the two voices of double and fat
//   delay 1..255    ticks the instrument's own vibrato takes to grow (sets vibrato)
//   bright 0..100   how much of the waveform's edge is kept (100, as made);
//                   for fm, how hard the modulator shakes (0: a sine)
//   ratio 1..7      fm: the modulator's frequency in the tone's partials;
//                   sync: the synced saw climbs (1 + ratio / 2) times a cycle
//
// A setting left out comes from the seed, so no two songs share it by
// chance; the fixed waveforms pulse12..saw keep their sound as they are.
//
// The kit line names one of the kits (tin, boom, snap, hush, rattle, tape,
// steel, dust, click)
// and/or settings: kick 60..400 Hz where the kick starts, kicklow 25..150 Hz
// where it falls to, kicklength 60..400 ms; snare 0..100 its noise colour
// (dark to bright), snarebody 0 or 80..400 Hz its tone, snarelength 60..400
// ms; hat 15..200 and openhat 60..600 ms; metal 0..100 how much the hats
// clang (square partials at inharmonic ratios) rather than hiss; toms 0 or
// 60..400 Hz, the tom at middle C (0: no toms); snareband 0 or 300..4000 Hz
// and hatband 0 or 2000..7000 Hz, where the snare's and the hats' noise
// rings (a resonant band: a tuned, papery snare, a hat with a pitch of its
// own; 0: the noise as it is). A song without a kit line gets one from its
// seed.
// Sections: intro, verse, chorus, break, outro.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/music/song/music_theory.h"

enum class Role { Lead, Echo, Bass, Arp, Pad, Harmony, Drops, Drums, Hats };
constexpr int kRoleCount = 9;
enum class Wave { Pulse12, Pulse25, Pulse50, Triangle, Saw, Noise, Pulse, Pwm, Double, Fat, Sine, Fm, Sync, Sub };
enum class Shape { Pluck, Short, Hold, Swell, Organ, Snap, Bell };
enum class Groove { Straight, Drive, Halftime };
enum class SectionKind { Intro, Verse, Chorus, Break, Outro };

const char* RoleName(Role role);
const char* WaveName(Wave wave);
const char* SectionName(SectionKind kind);
// The role or section kind a description's word names; false for none.
bool RoleNamed(const std::string& word, Role* role);
bool SectionNamed(const std::string& word, SectionKind* kind);

// A setting that neither the description nor the seed has decided yet; a
// description that reads has none left.
constexpr int kUnset = -1;
constexpr int kDefaultVibratoDelay = 40;  // the plain "vibrato" option's

struct Sound {
  Wave wave = Wave::Pulse25;
  Shape shape = Shape::Pluck;
  bool vibrato = false;
  int duty = kUnset;    // percent high: pulse, pwm (its narrowest), double
  int sweep = kUnset;   // pwm: cycles for the width to go out and back
  int detune = kUnset;  // double, fat: cents between the voices
  int delay = kUnset;   // ticks the instrument's vibrato takes to full depth
  int bright = kUnset;  // 0 dull .. 100 the waveform as made
  int ratio = kUnset;   // fm: the modulator's partial; sync: how far the synced saw climbs
};

struct Kit {
  int kick = kUnset, kickLow = kUnset, kickLength = kUnset;      // Hz, Hz, ms
  int snare = kUnset, snareBody = kUnset, snareLength = kUnset;  // colour 0..100, Hz (0 none), ms
  int hat = kUnset, openHat = kUnset;                            // ms
  int toms = kUnset;                                             // Hz at middle C, 0 none
  int metal = kUnset;                                            // hats: 0 plain noise .. 100 clanging partials
  int snareBand = kUnset, hatBand = kUnset;                      // Hz the noise rings at, 0 none
};

struct Section {
  SectionKind kind = SectionKind::Verse;
  std::vector<Chord> chords;  // one a bar: the chord the bar starts on
  std::vector<Chord> late;    // each bar's chord from its third beat on (the same chord, or empty, when it keeps one)
  int lift = 0;               // semitones it sounds above the key
  int line = 0;               // where the description gives it
};

// A beat is four rows; a bar with two chords changes at this row of the
// bar: its third beat.
constexpr int kRowsPerBeat = 4;
constexpr int kChangeRow = 8;

struct SongText {
  std::string file;  // for messages
  bool it = false;   // Impulse Tracker, else Extended Module
  std::string entry, title, author;
  Key key;
  int tempo = 0, speed = 0, meter = 4;
  Groove groove = Groove::Straight;
  uint32_t seed = 0;
  int echoDelay = 3;
  int swing = 0;  // ticks the notes on odd rows are held back (a shuffle), 0 for straight time
  std::vector<Role> channels;     // the roles in channel order
  Sound sounds[kRoleCount];       // by role
  Kit kit;                        // the drums and hats
  std::vector<Section> sections;  // each kind at most once, but for the lifted chorus
  std::vector<int> play;          // indices into sections
  int playLine = 0;
  int lift = 0;                   // semitones, 0 for none
};

// Reads a description. On a fault answers false with "file:line: what is
// wrong" (or "file: what is missing") in *error; *song is then unspecified.
bool ParseSongText(const std::string& text, const std::string& file, SongText* song, std::string* error);

// The module's tempo: the description's beats a minute at four rows a beat
// and `speed` ticks a row, where the module counts 2.5 / tempo seconds a
// tick. Always 32..255 for a description that reads.
int ModuleTempo(const SongText& song);

// The kits a kit line can name, with every setting decided.
const std::vector<std::pair<std::string, Kit>>& NamedKits();

// The section of the given kind, or null.
const Section* FindSection(const SongText& song, SectionKind kind);
bool HasRole(const SongText& song, Role role);
