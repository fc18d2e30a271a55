// Keys, scales and chords for the composer. Pitches are semitone numbers
// with middle C at 60; a pitch class is a pitch modulo 12 (C 0 .. B 11).
#pragma once

#include <string>
#include <vector>

struct Key {
  int tonic = 0;   // pitch class
  int letter = 0;  // the tonic's letter, c 0 .. b 6: the scale's degrees take the letters from it on
  bool minor = false;
  std::string name;  // as the description spells it, "g# minor"
};

// "a minor", "f# major", "eb minor": a tonic (c d e f g a b with an optional
// '#' or 'b') and a mode.
bool ParseKey(const std::string& text, Key* key);
// The key as it was spelt, or in words of our own ("eb minor") for a key
// that was not read from text.
std::string KeyName(const Key& key);
// The key's seven pitch classes from the tonic up: the major scale, or the
// natural minor one.
std::vector<int> ScaleClasses(const Key& key);

struct Chord {
  int root = 0;      // pitch class
  int degree = 0;    // the scale degree its root is written on, 0..6
  int third = 4;     // semitones above the root: 3 minor, 4 major, 5 suspended
  int fifth = 7;     // 6 diminished, 7 perfect, 8 augmented
  int seventh = 0;   // 10 or 11, 0 for a triad
  int bass = -1;     // the pitch class held under it ("IV/I"), -1 for its root
  std::string text;  // as written
};

// A chord as the description writes it, either a roman numeral of the key
// (I..VII, upper case major, lower case minor, an optional 'b' or '#' before
// it, then "7", "maj7", "o" (diminished), "+" (augmented) or "sus") or a chord
// name (A..G, '#' or 'b', then "m", "7", "m7", "maj7", "dim", "aug" or "sus").
// Either may name a bass note other than its root after a slash: "IV/I" is
// the IV chord over the tonic, "V/bVII" or "F/C" likewise (the bass as a
// roman numeral of the key, either case, or as a letter).
bool ParseChord(const std::string& text, const Key& key, Chord* chord);

// The chord's pitch classes, root first.
std::vector<int> ChordClasses(const Chord& chord);

// The classes a melody may use over the chord: the key's scale, where each
// chord tone takes the place of the scale tone on its degree (the root's
// degree, and two, four and six degrees above it for the third, fifth and
// seventh; three for a suspended fourth). So V in a minor key raises the
// seventh and bVII in a major key lowers it.
// Sorted, without repeats.
std::vector<int> MelodyClasses(const Key& key, const Chord& chord);

// Whether the pitch's class is one of the chord's.
bool IsChordTone(const Chord& chord, int pitch);

// The pitch's degree in the key's scale, 0 (the tonic) .. 6, or -1 when the
// pitch is not in the scale.
int ScaleDegree(const Key& key, int pitch);

// Every pitch from low to high (both included) whose class is in classes.
std::vector<int> PitchesIn(const std::vector<int>& classes, int low, int high);

// The pitch whose class is pc nearest to `near` (the lower one on a tie).
int NearestWithClass(int pc, int near);

// The pitch for listings in the musicians' count: middle C (60) is "c4".
std::string PitchName(int pitch);
