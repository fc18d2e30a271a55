// A module's labels: what its composer knows of it and its bytes do not say,
// so that whatever reads the built module can name what it hears: the role
// each channel plays, each section's kind and orders, the key and the bar.
// The composer writes them as a small text beside each module it builds
// (never into the pack):
//
//   entry     fl_1.xm
//   key       a minor
//   bar       16                  rows a bar
//   channels  lead echo bass arp drums hats
//   section   intro 0 2           kind, first order, the order after its last
//   section   verse 2 6
#pragma once

#include <string>
#include <vector>

#include "tools/music/song/music_theory.h"
#include "tools/music/song/song_text.h"

// The labels' file beside a module: "<entry>.labels".
constexpr const char* kLabelsExtension = ".labels";

// A section as played: its kind and its orders [firstOrder, endOrder).
struct SectionOrders {
  SectionKind kind = SectionKind::Verse;
  int firstOrder = 0, endOrder = 0;
};

struct SongLabels {
  std::string entry;
  Key key;
  int rowsPerBar = 16;
  std::vector<Role> channels;            // the role of each channel
  std::vector<SectionOrders> sections;   // in the order list's order
};

// The labels as text, one "keyword values" line each.
std::string LabelsText(const SongLabels& labels);

// Reads labels written by LabelsText. On a fault answers false with
// "file:line: what is wrong" (or "file: what is missing") in *error.
bool ParseLabels(const std::string& text, const std::string& file, SongLabels* labels, std::string* error);
