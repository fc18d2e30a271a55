/*
 * Flattens a module's order list into one run of rows, with each row's cells for all channels, and
 * answers questions about those cells. ReadPass copies everything out of libopenmpt once; the
 * predicates and StruckInstruments then need only the copy.
 */
#include "tools/music/report/pattern_pass.h"

Pass ReadPass(openmpt_module* mod) {
  Pass pass;
  pass.channels = openmpt_module_get_num_channels(mod);
  for (int i = 0; i < openmpt_module_get_num_instruments(mod); ++i) {
    const char* name = openmpt_module_get_instrument_name(mod, i);
    pass.instrumentNames.push_back(name ? name : "");
    openmpt_free_string(name);
  }
  const int patterns = openmpt_module_get_num_patterns(mod);
  for (int o = 0; o < openmpt_module_get_num_orders(mod); ++o) {
    const int p = openmpt_module_get_order_pattern(mod, o);
    if (p == kEndOfSong) break;
    // Entries that name no existing pattern add no rows, while a pattern listed twice is added
    // twice.
    if (p < 0 || p >= patterns) continue;
    const int rows = openmpt_module_get_pattern_num_rows(mod, p);
    for (int r = 0; r < rows; ++r) {
      pass.order.push_back(o);
      pass.row.push_back(r);
      pass.patternRows.push_back(rows);
      // Every row appends exactly pass.channels cells in channel order, which keeps the flat list
      // regular.
      for (int ch = 0; ch < pass.channels; ++ch) {
        Cell c;
        c.note = openmpt_module_get_pattern_row_channel_command(mod, p, r, ch, OPENMPT_MODULE_COMMAND_NOTE);
        c.instrument =
            openmpt_module_get_pattern_row_channel_command(mod, p, r, ch, OPENMPT_MODULE_COMMAND_INSTRUMENT);
        c.effect = openmpt_module_get_pattern_row_channel_command(mod, p, r, ch, OPENMPT_MODULE_COMMAND_EFFECT);
        c.param = openmpt_module_get_pattern_row_channel_command(mod, p, r, ch, OPENMPT_MODULE_COMMAND_PARAMETER);
        c.volumeEffect =
            openmpt_module_get_pattern_row_channel_command(mod, p, r, ch, OPENMPT_MODULE_COMMAND_VOLUMEEFFECT);
        pass.cells.push_back(c);
      }
    }
  }
  return pass;
}

bool IsNote(int note) { return note >= kFirstNote && note <= kLastNote; }
bool Stops(int note) { return note == kNoteFade || note == kNoteCut || note == kNoteOff; }
// The command sits in the parameter's high four bits, so 0xC3 matches.
bool CutsAfter(const Cell& c) {
  return (c.effect == kEffectExtended || c.effect == kEffectExtendedIt) && (c.param >> 4) == 0xC;
}
// Tone portamento slides the sounding note towards the new one instead of starting it afresh.
bool Strikes(const Cell& c) {
  return IsNote(c.note) && c.effect != kEffectTonePortamento && c.effect != kEffectTonePortamentoVolume;
}

// Gives the zero-based instrument at each step with a note, and -1 elsewhere or before any
// instrument number. A note without a number takes the channel's last: number 3 at step 0 and a
// bare note at step 4 both give 2.
std::vector<int> StruckInstruments(const Pass& pass, int channel) {
  std::vector<int> struck(pass.steps(), -1);
  int last = -1;
  for (size_t step = 0; step < pass.steps(); ++step) {
    const Cell& c = pass.at(step, channel);
    if (c.instrument > 0) last = c.instrument - 1;
    if (IsNote(c.note)) struck[step] = last;
  }
  return struck;
}
