// How a song moves between its sections, read off its pattern data (the
// fills and crashes at each boundary, what each chorus adds to its verse,
// the break's line-up, the note rate), and the disk's moves and drum samples
// set side by side.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>

#include "tools/music/report/analysis.h"
#include "tools/music/report/pattern_pass.h"

namespace {

bool IsDrumRole(Role r) { return r == Role::Drums || r == Role::Hats; }

// The drum each step's note strikes on the channel, by its instrument's
// name ("instrument N" where the name names no drum); empty where none.
std::vector<std::string> StruckDrums(const Pass& pass, int channel) {
  // Steps without a strike keep the empty string, which DrumBar skips and the crash test in
  // ReadMoves never matches.
  std::vector<std::string> drums(pass.steps());
  const std::vector<int> struck = StruckInstruments(pass, channel);
  for (size_t step = 0; step < pass.steps(); ++step) {
    const int i = struck[step];
    if (i < 0 || !Strikes(pass.at(step, channel))) continue;
    const std::string name = static_cast<size_t>(i) < pass.instrumentNames.size() ? pass.instrumentNames[i] : "";
    const std::string drum = DrumNamed(name);
    // The index counts from 0 and the label from 1, so index 4 with no recognised drum name reads
    // "instrument 5".
    drums[step] = drum.empty() ? "instrument " + std::to_string(i + 1) : drum;
  }
  return drums;
}

// The drums and hats of the bar of steps [from, from + bar), as "row drum"
// pairs in order: "0 kick, 4 snare".
std::string DrumBar(const std::vector<std::vector<std::string>>& drums, size_t from, size_t bar) {
  // The set sorts by row number, then by drum name, and merges the same drum struck on two
  // channels in one row. Equal bars therefore give equal text, which lets ReadMoves count and
  // compare them as strings.
  std::set<std::pair<size_t, std::string>> hits;
  for (const std::vector<std::string>& channel : drums)
    for (size_t k = 0; k < bar && from + k < channel.size(); ++k)
      if (!channel[from + k].empty()) hits.emplace(k, channel[from + k]);
  std::string text;
  for (const auto& h : hits) text += (text.empty() ? "" : ", ") + std::to_string(h.first) + " " + h.second;
  return text;
}

// Bit ch of the mask stands for channel ch, so channels from 32 up cannot appear. Roles come out
// in channel order, and a role held by two channels is named twice.
std::string RolesText(const SongLabels& labels, uint32_t channels) {
  std::string text;
  for (size_t ch = 0; ch < labels.channels.size() && ch < 32; ++ch)
    if (channels & (1u << ch)) text += (text.empty() ? "" : " ") + std::string(RoleName(labels.channels[ch]));
  return text;
}

}  // namespace

std::string DrumNamed(const std::string& instrumentName) {
  std::string name;
  for (char c : instrumentName) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::vector<std::string> words;
  std::string word;
  // The added space ends the last word, which would otherwise never be pushed.
  for (char c : name + " ") {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  auto has = [&](const char* part) { return name.find(part) != std::string::npos; };
  // Short abbreviations must match a whole word: "ch" as a substring would turn "crunch" into a
  // hat.
  auto word_is = [&](const char* w) { return std::find(words.begin(), words.end(), w) != words.end(); };
  auto word_starts = [&](const char* w) {
    return std::any_of(words.begin(), words.end(), [&](const std::string& x) { return x.rfind(w, 0) == 0; });
  };
  const bool hat = has("hat") || word_is("hh") || word_is("oh") || word_is("ch");
  // The order of these tests decides names that fit several drums, since the first match wins:
  // "crash hat" is a crash.
  if (has("crash") || has("cymbal") || word_is("cym")) return "crash";
  if (hat && (has("open") || word_is("oh"))) return "open hat";
  if (hat) return "closed hat";
  if (has("snare") || word_is("sd") || word_is("sn")) return "snare";
  if (has("kick") || has("bassdrum") || has("bass drum") || word_is("bd")) return "kick";
  // Matching at the start of a word takes "tom2" but not "bottom" or "custom".
  if (word_starts("tom")) return "tom";
  return "";
}

// Needs out->seconds and out->sections filled first, with the sections' signatures already
// computed, as the line-ups and lead pitches below come from them. ReadPatterns calls it after
// SignSections for that reason.
void ReadMoves(const Pass& pass, const SongLabels& labels, SongAnalysis* out) {
  MoveFigures& m = out->moves;
  m = MoveFigures();
  int notes = 0;
  for (const Cell& c : pass.cells) notes += Strikes(c);
  if (out->seconds > 0) m.notesPerSecond = notes / out->seconds;
  // Bounded by both the pass and the labels, so a channel below this count can index either one.
  const int channels = std::min(pass.channels, static_cast<int>(labels.channels.size()));
  m.echo = std::find(labels.channels.begin(), labels.channels.end(), Role::Echo) != labels.channels.end();
  const std::vector<SectionPlay>& sections = out->sections;
  // The note rate and the echo flag are already set here, so a song without labelled sections
  // still reports them.
  if (sections.empty() || pass.steps() == 0) return;
  // At least 1, because the bar length is used as a divisor below.
  const size_t bar = static_cast<size_t>(std::max(1, labels.rowsPerBar));

  // Where each section starts in the pass, and its bars.
  std::vector<size_t> start(sections.size(), pass.steps());
  // A section the pass never reaches keeps a start of pass.steps() and 0 rows; both are tested
  // later to leave it out.
  std::vector<size_t> rows(sections.size(), 0);
  for (size_t step = 0; step < pass.steps(); ++step)
    for (size_t i = 0; i < sections.size(); ++i)
      if (pass.order[step] >= sections[i].firstOrder && pass.order[step] < sections[i].endOrder) {
        start[i] = std::min(start[i], step);
        ++rows[i];
      }
  // Counts sections that are not a whole number of four-bar groups. With 16 rows to the bar, 128
  // rows pass and 96 rows count as odd.
  for (size_t r : rows) m.oddSections += r > 0 && (r % (4 * bar)) != 0;

  // The song's most common drum bar: bars as the patterns lay them out.
  std::vector<std::vector<std::string>> drums;
  std::vector<int> drumChannels;
  for (int ch = 0; ch < channels; ++ch)
    if (IsDrumRole(labels.channels[ch])) {
      drums.push_back(StruckDrums(pass, ch));
      drumChannels.push_back(ch);
    }
  std::map<std::string, int> barCount;
  for (size_t step = 0; step < pass.steps(); ++step)
    if (pass.row[step] % static_cast<int>(bar) == 0) ++barCount[DrumBar(drums, step, bar)];
  std::string common;
  // Only a strictly higher count replaces the leader, so a tie goes to the text that sorts first.
  // Bars without drums count too, under the empty text.
  int most = 0;
  for (const auto& b : barCount)
    if (b.second > most) {
      most = b.second;
      common = b.first;
    }

  std::set<std::pair<std::string, std::string>> ways;
  // Starts at 1 because the song's first section has no boundary before it to describe.
  for (size_t i = 1; i < sections.size(); ++i) {
    const size_t at = start[i];
    // Less than a full bar before the section would make the unsigned at - bar below wrap round to
    // a huge step.
    if (at == pass.steps() || at < bar) continue;
    SectionEntry e;
    e.kind = sections[i].kind;
    e.order = sections[i].firstOrder;
    e.fill = DrumBar(drums, at - bar, bar);
    // An empty fill means the drums just played their usual bar into the section.
    if (e.fill == common) e.fill.clear();
    // Collects the channels that strike in the last half bar before the boundary: for a 16-row
    // bar, the 8 steps from at - 8 to at - 1.
    uint32_t striking = 0;
    for (int ch = 0; ch < channels && ch < 32; ++ch)
      for (size_t step = at - bar / 2; step < at; ++step)
        if (Strikes(pass.at(step, ch))) striking |= 1u << ch;
    e.lastHalf = RolesText(labels, striking);
    // Only a crash on the section's very first step counts, on whichever drum or hat channel it
    // falls.
    for (size_t d = 0; d < drums.size(); ++d) e.crash = e.crash || drums[d][at] == "crash";
    if (e.kind == SectionKind::Chorus) {
      ++m.chorusEntries;
      m.chorusCrashes += e.crash;
      // Uses the fill after the usual bar was blanked, so two choruses entered without a fill and
      // with the same roles striking count as one way.
      ways.emplace(e.fill, e.lastHalf);
    }
    m.entries.push_back(e);
  }
  m.chorusWays = static_cast<int>(ways.size());

  // Each chorus against the nearest verse before it, else the first verse.
  const SectionPlay* firstVerse = nullptr;
  for (const SectionPlay& s : sections)
    if (s.kind == SectionKind::Verse && !firstVerse) firstVerse = &s;
  const SectionPlay* lastVerse = nullptr;
  for (const SectionPlay& s : sections) {
    // Updated before the chorus test, so a chorus is measured against the latest verse already
    // passed; the first verse serves only choruses that come before any verse.
    if (s.kind == SectionKind::Verse) lastVerse = &s;
    if (s.kind == SectionKind::Break && m.breakLineUp.empty()) m.breakLineUp = RolesText(labels, s.signature.lineUp);
    const SectionPlay* verse = lastVerse ? lastVerse : firstVerse;
    if (s.kind != SectionKind::Chorus || !verse) continue;
    ChorusLift lift;
    lift.order = s.firstOrder;
    // Keeps the channels in the chorus but not in the verse: 1011 against 0011 leaves 1000,
    // channel 3. Channels the chorus drops are not reported.
    const uint32_t added = s.signature.lineUp & ~verse->signature.lineUp;
    for (int ch = 0; ch < channels && ch < 32; ++ch)
      if ((added & (1u << ch)) && labels.channels[ch] != Role::Echo) lift.adds.push_back(RoleName(labels.channels[ch]));
    lift.leadRise = s.signature.leadPitch - verse->signature.leadPitch;
    m.choruses.push_back(lift);
  }
}

namespace {

// Groups alike samples: each sample joins the first group whose first
// member it is alike, else starts one. By sample, its group.
std::vector<int> GroupAlike(const std::vector<std::vector<double>>& spectra) {
  // -1 marks a sample not yet placed, and the search below stops at the first group that takes it.
  // Only leaders are compared, so a sample like a later member but unlike the leader starts a
  // group of its own.
  std::vector<int> group(spectra.size(), -1);
  std::vector<size_t> leaders;
  for (size_t i = 0; i < spectra.size(); ++i) {
    for (size_t g = 0; g < leaders.size() && group[i] < 0; ++g)
      if (SamplesAlike(spectra[leaders[g]], spectra[i])) group[i] = static_cast<int>(g);
    if (group[i] < 0) {
      group[i] = static_cast<int>(leaders.size());
      leaders.push_back(i);
    }
  }
  return group;
}
}  // namespace

DiskMoves CompareMoves(const std::vector<SongAnalysis>& songs) {
  DiskMoves d;
  const int n = static_cast<int>(songs.size());
  // Sets of song indices, so a fill used at several boundaries of one song counts that song once.
  std::map<std::string, std::set<int>> fills, lineUps;
  for (int i = 0; i < n; ++i) {
    const MoveFigures& m = songs[i].moves;
    for (const SectionEntry& e : m.entries)
      if (!e.fill.empty()) fills[e.fill].insert(i);
    if (!m.breakLineUp.empty()) lineUps[m.breakLineUp].insert(i);
    d.echoSongs += m.echo;
    d.chorusEntries += m.chorusEntries;
    d.chorusCrashes += m.chorusCrashes;
  }
  d.fills = Ranked(fills);
  d.breakLineUps = Ranked(lineUps);

  // Every kick, snare and closed hat, with its song, grouped by sound.
  d.kick.assign(static_cast<size_t>(n), -1);
  d.snare.assign(static_cast<size_t>(n), -1);
  d.hat.assign(static_cast<size_t>(n), -1);
  // Each drum is grouped separately, so group 0 of the kicks has nothing to do with group 0 of the
  // snares.
  for (const char* drum : {"kick", "snare", "closed hat"}) {
    std::vector<std::vector<double>> spectra;
    std::vector<int> songOf;
    std::vector<bool> first;
    for (int i = 0; i < n; ++i) {
      bool seen = false;
      for (const ModuleInstrument& in : songs[i].instruments) {
        if (in.pcm.empty() || DrumNamed(in.name) != drum) continue;
        spectra.push_back(SampleSpectrum(in));
        songOf.push_back(i);
        // Marks the song's first sample of this drum, the one that will stand for the song; its
        // further samples still take part in the grouping.
        first.push_back(!seen);
        seen = true;
      }
    }
    const std::vector<int> group = GroupAlike(spectra);
    std::vector<int>& bySong = std::string(drum) == "kick" ? d.kick : std::string(drum) == "snare" ? d.snare : d.hat;
    for (size_t j = 0; j < group.size(); ++j)
      if (first[j]) bySong[static_cast<size_t>(songOf[j])] = group[j];
    // Group numbers run from 0 without gaps, so the highest plus one is the number of distinct
    // sounds.
    const int distinct = group.empty() ? 0 : *std::max_element(group.begin(), group.end()) + 1;
    if (std::string(drum) == "kick") d.kicks = distinct;
    if (std::string(drum) == "snare") d.snares = distinct;
  }
  // A kit needs all three drums, since -1 means the song has no such sample. Groups 0, 2 and 1
  // give "kick 1, snare 3, hat 2", and songs with the same text share a kit.
  std::map<std::string, std::set<int>> kits;
  for (int i = 0; i < n; ++i)
    if (d.kick[i] >= 0 && d.snare[i] >= 0 && d.hat[i] >= 0)
      kits["kick " + std::to_string(d.kick[i] + 1) + ", snare " + std::to_string(d.snare[i] + 1) + ", hat " +
           std::to_string(d.hat[i] + 1)]
          .insert(i);
  d.kits = Ranked(kits);
  return d;
}
