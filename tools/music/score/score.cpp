/*
 * Turns an order list into playing time.
 */
#include "tools/music/score/score.h"

// A tick lasts 2.5 / bpm seconds: speed 6 at 125 makes 0.12 a row.
double ScoreSeconds(const Score& score) {
  long rows = 0;
  for (int o : score.orders) rows += score.patterns[o].rows;
  return rows * score.speed * 2.5 / score.bpm;
}
