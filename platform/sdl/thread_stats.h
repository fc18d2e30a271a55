// How often each thread of the program woke, and what CPU it took, while the
// window could be seen and while it could not: read from /proc at each change
// and at the end, for VARTOK_STATS=1 (scripts/bench.sh reads the report).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One thread as /proc shows it now.
struct ThreadSample {
  int tid = 0;
  std::string name;
  uint64_t voluntary = 0;    // context switches it asked for: waits, sleeps
  uint64_t involuntary = 0;  // context switches forced on it
  uint64_t cpuTicks = 0;     // user and system time, in clock ticks
};

// A thread from the texts of its /proc/<pid>/task/<tid>/status and .../stat
// files; false when either lacks a field.
bool ParseThreadSample(const std::string& status, const std::string& stat, ThreadSample* sample);
// Every thread of this process now (threads that end while they are read are
// left out).
std::vector<ThreadSample> SampleThreads();

enum ThreadStatsState { kVisible = 0, kUnseen = 1 };

// What each thread did in each state, summed over the spans between samples.
struct ThreadTotals {
  std::string name;
  uint64_t voluntary[2] = {0, 0};
  uint64_t involuntary[2] = {0, 0};
  uint64_t cpuTicks[2] = {0, 0};
};

struct ThreadStats {
  ThreadStatsState state = kVisible;  // what holds since the last sample
  uint64_t sinceMs = 0;
  uint64_t ms[2] = {0, 0};         // time spent in each state
  std::vector<ThreadSample> last;
  std::map<int, ThreadTotals> threads;  // by thread id: the main thread first
};

// The counting starts now, in `state`.
void StartThreadStats(ThreadStats& stats, ThreadStatsState state, uint64_t nowMs,
                      std::vector<ThreadSample> now);
// The span since the last sample counts for the state that held during it (a
// thread born meanwhile counts from nothing, one that ended keeps what it had
// at the last sample); then `state` holds.
void AccountThreadStats(ThreadStats& stats, ThreadStatsState state, uint64_t nowMs,
                        std::vector<ThreadSample> now);
// One line a thread and one for the whole process: switches a second and
// the share of one core, seen and unseen apart.
std::string ThreadStatsReport(const ThreadStats& stats, long ticksPerSecond);
