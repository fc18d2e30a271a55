/*
 * Reads per-thread counters out of /proc and turns differences between successive samples into
 * totals for each window state. SampleThreads feeds the two texts of every task directory through
 * ParseThreadSample. StartThreadStats keeps the first sample as the baseline, and each
 * AccountThreadStats call charges what changed since then to the state that held, then makes the
 * new sample the baseline. ThreadStatsReport only divides those totals, so the current span shows
 * up only after an AccountThreadStats call has closed it.
 */
#include "platform/sdl/thread_stats.h"

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

namespace {

// The number after "key:" on its line of a status text.
bool StatusField(const std::string& status, const char* key, std::string* value) {
  // The leading newline ties the match to the start of a line, so "voluntary_ctxt_switches" is not
  // found inside "nonvoluntary_ctxt_switches". The text gets one too, so that its first line can
  // match.
  const std::string wanted = std::string("\n") + key + ":";
  const std::string text = "\n" + status;
  const size_t at = text.find(wanted);
  if (at == std::string::npos) return false;
  size_t from = at + wanted.size();
  while (from < text.size() && (text[from] == ' ' || text[from] == '\t')) ++from;
  const size_t end = text.find('\n', from);
  *value = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
  return true;
}

// Digits only: strtoull alone would also take leading blanks, a sign or trailing text.
bool Number(const std::string& text, uint64_t* value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  *value = std::strtoull(text.c_str(), nullptr, 10);
  return true;
}

// A file that cannot be opened gives an empty string, which ParseThreadSample then rejects.
std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Counters are unsigned, so a smaller later value would wrap to a huge one; from 8 down to 5
// counts as 0.
uint64_t Since(uint64_t now, uint64_t before) { return now >= before ? now - before : 0; }

}  // namespace

bool ParseThreadSample(const std::string& status, const std::string& stat, ThreadSample* sample) {
  std::string name, voluntary, involuntary;
  if (!StatusField(status, "Name", &name) || !StatusField(status, "voluntary_ctxt_switches", &voluntary) ||
      !StatusField(status, "nonvoluntary_ctxt_switches", &involuntary))
    return false;
  // Filled apart, so *sample stays untouched on failure.
  ThreadSample s;
  s.name = name;
  if (!Number(voluntary, &s.voluntary) || !Number(involuntary, &s.involuntary)) return false;
  // The name in stat stands in parentheses and may hold spaces and
  // parentheses itself: the fields are counted from the last ')'. After it
  // come state (3), ..., utime (14) and stime (15).
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  uint64_t user = 0, system = 0;
  // n is the field's number in stat: the first word after the name is field 3, so the twelfth is
  // utime.
  for (int n = 3; n <= 15 && fields >> field; ++n) {
    if (n == 14 && !Number(field, &user)) return false;
    if (n == 15 && !Number(field, &system)) return false;
    if (n == 15) {
      const size_t slash = stat.find(' ');
      s.tid = std::atoi(stat.substr(0, slash).c_str());
      s.cpuTicks = user + system;
      *sample = std::move(s);
      return true;
    }
  }
  // The text ended before field 15.
  return false;
}

std::vector<ThreadSample> SampleThreads() {
  std::vector<ThreadSample> samples;
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return samples;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string task = std::string("/proc/self/task/") + entry->d_name;
    ThreadSample sample;
    if (ParseThreadSample(ReadText(task + "/status"), ReadText(task + "/stat"), &sample))
      samples.push_back(std::move(sample));
  }
  closedir(dir);
  return samples;
}

void StartThreadStats(ThreadStats& stats, ThreadStatsState state, uint64_t nowMs,
                      std::vector<ThreadSample> now) {
  stats = ThreadStats{};
  stats.state = state;
  stats.sinceMs = nowMs;
  // Gives each thread an entry at once, so one that ends before the next sample still has its
  // line. The names are read before `now` is moved from.
  for (const ThreadSample& s : now) stats.threads[s.tid].name = s.name;
  stats.last = std::move(now);
}

void AccountThreadStats(ThreadStats& stats, ThreadStatsState state, uint64_t nowMs,
                        std::vector<ThreadSample> now) {
  // The state that is ending, not the new one: with sinceMs 1000 and nowMs 4500, its time grows by
  // 3500.
  const int held = stats.state;
  stats.ms[held] += Since(nowMs, stats.sinceMs);
  for (const ThreadSample& s : now) {
    // Stays all zero when the thread was not in the last sample.
    ThreadSample before;
    for (const ThreadSample& b : stats.last)
      if (b.tid == s.tid) before = b;
    ThreadTotals& totals = stats.threads[s.tid];
    totals.name = s.name;
    totals.voluntary[held] += Since(s.voluntary, before.voluntary);
    totals.involuntary[held] += Since(s.involuntary, before.involuntary);
    totals.cpuTicks[held] += Since(s.cpuTicks, before.cpuTicks);
  }
  stats.state = state;
  stats.sinceMs = nowMs;
  stats.last = std::move(now);
}

namespace {

// No time in a state prints "-" instead of dividing by zero. Otherwise 150 ticks at 100 a second
// over 3 s make 50.00 % of one core.
void Figures(std::string& out, const char* label, double seconds, uint64_t voluntary, uint64_t involuntary,
             uint64_t ticks, long ticksPerSecond) {
  char text[160];
  if (seconds <= 0) {
    std::snprintf(text, sizeof text, "%s -", label);
  } else {
    std::snprintf(text, sizeof text, "%s %.1f voluntary/s, %.1f involuntary/s, %.2f %% CPU", label,
                  voluntary / seconds, involuntary / seconds,
                  100.0 * static_cast<double>(ticks) / static_cast<double>(ticksPerSecond) / seconds);
  }
  out += text;
}

}  // namespace

std::string ThreadStatsReport(const ThreadStats& stats, long ticksPerSecond) {
  const double visible = stats.ms[kVisible] / 1000.0, unseen = stats.ms[kUnseen] / 1000.0;
  char head[96];
  std::snprintf(head, sizeof head, "threads: visible %.2f s, unseen %.2f s\n", visible, unseen);
  std::string out = head;
  ThreadTotals all;
  all.name = "(all)";
  auto line = [&](const ThreadTotals& t) {
    out += "thread " + t.name + ":";
    Figures(out, " visible", visible, t.voluntary[kVisible], t.involuntary[kVisible], t.cpuTicks[kVisible],
            ticksPerSecond);
    out += ";";
    Figures(out, " unseen", unseen, t.voluntary[kUnseen], t.involuntary[kUnseen], t.cpuTicks[kUnseen],
            ticksPerSecond);
    out += "\n";
  };
  for (const auto& [tid, t] : stats.threads) {
    (void)tid;
    line(t);
    for (int k = 0; k < 2; ++k) {
      all.voluntary[k] += t.voluntary[k];
      all.involuntary[k] += t.involuntary[k];
      all.cpuTicks[k] += t.cpuTicks[k];
    }
  }
  // Comes after the loop that sums it; with several busy threads its CPU share can pass 100 %.
  line(all);
  return out;
}
