#include "tools/music/score/habits.h"

#include <algorithm>
#include <string>

#include "tools/music/score/arrangement.h"
#include "tools/music/score/pattern_context.h"

namespace {

constexpr uint32_t kHabitSalt = 0x4A8167E3u;
constexpr int kArpeggioFromRow = 2;   // rows into a long chorus note before it flicks
constexpr int kArpeggioMinRows = 6;   // chorus notes this long flick
constexpr int kDriftMinRows = 8;      // held notes this long drift or fade
constexpr uint8_t kDriftRight = 0x10, kDriftLeft = 0x01;  // a pan step a tick
constexpr uint8_t kPadFade = 0x01;    // a volume step down a tick
constexpr double kGhostAccent = 0.8;  // drums struck where the bar's accent is below its eighths' are ghost notes
constexpr uint8_t kGhostOffset = 1;   // 256 frames into the drum: past its click

bool Phrasing(Role r) { return r == Role::Lead || r == Role::Echo || r == Role::Harmony; }

// The channel a role plays, or -1.
int ChannelOf(const SongText& t, Role role) {
  for (size_t ch = 0; ch < t.channels.size(); ++ch)
    if (t.channels[ch] == role) return static_cast<int>(ch);
  return -1;
}

// Each note the channel strikes, as (row, rows it holds): up to the next
// note or key-off, or the pattern's end.
std::vector<std::pair<int, int>> HeldNotes(const ScorePattern& p, int ch) {
  std::vector<std::pair<int, int>> notes;
  for (int row = 0; row < p.rows; ++row) {
    const int note = p.at(row, ch).note;
    if (note == kNoNote) continue;
    if (!notes.empty() && notes.back().second == 0) notes.back().second = row - notes.back().first;
    if (note >= 0) notes.emplace_back(row, 0);
  }
  if (!notes.empty() && notes.back().second == 0) notes.back().second = p.rows - notes.back().first;
  return notes;
}

// Sets the effect on the note's rows [from, its end) that carry none.
void Hold(ScorePattern* p, int ch, const std::pair<int, int>& note, int from, Fx fx, uint8_t param) {
  for (int row = note.first + from; row < note.first + note.second; ++row) {
    ScoreCell& c = p->at(row, ch);
    if (c.fx != Fx::None) continue;
    c.fx = fx;
    c.param = param;
  }
}

bool Plays(const ScoreCell& c, const std::vector<ChipInstrument>& instruments, const char* name) {
  return c.note >= 0 && c.instrument > 0 && static_cast<size_t>(c.instrument) <= instruments.size() &&
         instruments[static_cast<size_t>(c.instrument) - 1].name == name;
}

}  // namespace

Habits ChooseHabits(const SongText& song) {
  Rng rng(song.seed ^ kHabitSalt);
  Habits h;
  h.portamento = rng.chance(60);
  h.pitchSlides = rng.chance(55);
  // A long chorus note either shakes or flicks.
  if (rng.chance(35)) {
    h.vibrato = false;
    h.leadArpeggio = rng.chance(50) ? 0xC0 : 0x7C;
  } else {
    h.vibrato = rng.chance(80);
  }
  h.volumeSlides = rng.chance(45);
  const int retrigger = rng.below(100);
  if (HasRole(song, Role::Drums) && retrigger < 40) h.retrigger = Retrigger::SnareRoll;
  if (HasRole(song, Role::Hats) && retrigger >= 40 && retrigger < 65) h.retrigger = Retrigger::HatTrill;
  h.panSlides = rng.chance(40) && (HasRole(song, Role::Pad) || HasRole(song, Role::Arp));
  h.sampleOffsets = rng.chance(45) && HasRole(song, Role::Drums);
  return h;
}

void ApplyHabits(const SongText& t, const Habits& h, const PatternPlan& plan,
                 const std::vector<ChipInstrument>& instruments, ScorePattern* p) {
  const bool chorus = plan.section->kind == SectionKind::Chorus;
  const uint8_t retrigger = static_cast<uint8_t>(std::max(1, t.speed / 2));
  const int drifter = ChannelOf(t, HasRole(t, Role::Pad) ? Role::Pad : Role::Arp);
  // The pad fades its held notes, or the echo where the pad drifts instead.
  const int fader = ChannelOf(t, HasRole(t, Role::Pad) && !h.panSlides ? Role::Pad : Role::Echo);
  const int hats = ChannelOf(t, HasRole(t, Role::Hats) ? Role::Hats : Role::Drums);
  for (int ch = 0; ch < p->channels && ch < static_cast<int>(t.channels.size()); ++ch) {
    const Role role = t.channels[static_cast<size_t>(ch)];
    if (Phrasing(role))
      for (int row = 0; row < p->rows; ++row) {
        ScoreCell& c = p->at(row, ch);
        const bool out = (c.fx == Fx::Vibrato && !h.vibrato) || (c.fx == Fx::TonePorta && !h.portamento) ||
                         ((c.fx == Fx::PortaDown || c.fx == Fx::PortaUp) && !h.pitchSlides);
        if (!out) continue;
        c.fx = Fx::None;
        c.param = 0;
      }
    const std::vector<std::pair<int, int>> notes = HeldNotes(*p, ch);
    for (const auto& note : notes) {
      if (role == Role::Lead && chorus && h.leadArpeggio && note.second >= kArpeggioMinRows)
        Hold(p, ch, note, kArpeggioFromRow, Fx::Arpeggio, static_cast<uint8_t>(h.leadArpeggio));
      if (ch == drifter && h.panSlides && note.second >= kDriftMinRows) {
        // A held note drifts from its side across the middle; the next note
        // starts at home again.
        const int instrument = p->at(note.first, ch).instrument;
        const bool left = instrument > 0 && static_cast<size_t>(instrument) <= instruments.size() &&
                          instruments[static_cast<size_t>(instrument) - 1].pan < 128;
        Hold(p, ch, note, 1, Fx::PanSlide, left ? kDriftRight : kDriftLeft);
      }
      if (ch == fader && h.volumeSlides && note.second >= kDriftMinRows)
        Hold(p, ch, note, note.second / 2, Fx::VolumeSlide, kPadFade);
    }
    if (role == Role::Drums)
      for (int row = 0; row < p->rows; ++row) {
        ScoreCell& c = p->at(row, ch);
        if (c.fx != Fx::None) continue;
        const bool drum = Plays(c, instruments, "kick") || Plays(c, instruments, "snare");
        if (h.retrigger == Retrigger::SnareRoll && plan.intoChorus && row >= p->rows - kRowsPerBeat &&
            Plays(c, instruments, "snare")) {
          c.fx = Fx::Retrigger;
          c.param = retrigger;
        } else if (h.sampleOffsets && drum && Accent(row, t.meter * kRowsPerBeat, kRowsPerBeat) < kGhostAccent) {
          c.fx = Fx::SampleOffset;
          c.param = kGhostOffset;
        }
      }
    if (ch == hats && h.retrigger == Retrigger::HatTrill)
      for (int row = p->rows - 1; row >= p->rows - t.meter * kRowsPerBeat; --row) {
        ScoreCell& c = p->at(row, ch);
        if (!Plays(c, instruments, "closed hat") || c.fx != Fx::None) continue;
        c.fx = Fx::Retrigger;  // the phrase's last hat trills
        c.param = retrigger;
        break;
      }
  }
}
