// The threads' figures: /proc's texts read, the spans between samples counted
// for the state that held, and this process's own threads found by name.
#include <gtest/gtest.h>

#include <pthread.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/thread_stats.h"

namespace {

const char* const kStatus =
    "Name:\tvartok-audio\nUmask:\t0022\nState:\tS (sleeping)\nTgid:\t4321\nPid:\t4322\n"
    "voluntary_ctxt_switches:\t1234\nnonvoluntary_ctxt_switches:\t56\n";
// utime (14) 700 and stime (15) 45; the name holds a space and a ')'.
const char* const kStat =
    "4322 (odd) name) S 1 4321 4321 0 -1 4194368 200 0 0 0 700 45 0 0 20 0 2 0 100 0 0";

TEST(ThreadStats, ReadsTheNameSwitchesAndCpuOfAThread) {
  ThreadSample s;
  ASSERT_TRUE(ParseThreadSample(kStatus, kStat, &s));
  EXPECT_EQ(s.tid, 4322);
  EXPECT_EQ(s.name, "vartok-audio");
  EXPECT_EQ(s.voluntary, 1234u);
  EXPECT_EQ(s.involuntary, 56u);
  EXPECT_EQ(s.cpuTicks, 745u);

  const std::string noSwitches = "Name:\tx\nvoluntary_ctxt_switches:\t3\n";
  const std::string shortStat = "4322 (x) S 1 2 3";
  EXPECT_FALSE(ParseThreadSample(noSwitches, kStat, &s));
  EXPECT_FALSE(ParseThreadSample(kStatus, shortStat, &s));
  EXPECT_FALSE(ParseThreadSample(kStatus, "", &s));
}

ThreadSample Sample(int tid, const char* name, uint64_t voluntary, uint64_t involuntary, uint64_t ticks) {
  ThreadSample s;
  s.tid = tid;
  s.name = name;
  s.voluntary = voluntary;
  s.involuntary = involuntary;
  s.cpuTicks = ticks;
  return s;
}

// Visible for 2 s, then unseen for 4 s: each span goes to its own column. A
// thread born in the first span counts from nothing; one that ended keeps
// what it had.
TEST(ThreadStats, EachSpanCountsForTheStateThatHeld) {
  ThreadStats stats;
  StartThreadStats(stats, kVisible, 1000, {Sample(10, "vartok", 100, 1, 5)});
  AccountThreadStats(stats, kUnseen, 3000, {Sample(10, "vartok", 300, 3, 9), Sample(11, "vartok-audio", 40, 0, 2)});
  AccountThreadStats(stats, kUnseen, 5000, {Sample(10, "vartok", 304, 3, 9)});
  AccountThreadStats(stats, kVisible, 7000, {Sample(10, "vartok", 310, 4, 10)});

  EXPECT_EQ(stats.ms[kVisible], 2000u);
  EXPECT_EQ(stats.ms[kUnseen], 4000u);
  const ThreadTotals& main = stats.threads.at(10);
  EXPECT_EQ(main.voluntary[kVisible], 200u);
  EXPECT_EQ(main.voluntary[kUnseen], 10u);
  EXPECT_EQ(main.involuntary[kUnseen], 1u);
  EXPECT_EQ(main.cpuTicks[kVisible], 4u);
  EXPECT_EQ(main.cpuTicks[kUnseen], 1u);
  const ThreadTotals& audio = stats.threads.at(11);
  EXPECT_EQ(audio.voluntary[kVisible], 40u);
  EXPECT_EQ(audio.voluntary[kUnseen], 0u);

  EXPECT_EQ(ThreadStatsReport(stats, 100),
            "threads: visible 2.00 s, unseen 4.00 s\n"
            "thread vartok: visible 100.0 voluntary/s, 1.0 involuntary/s, 2.00 % CPU;"
            " unseen 2.5 voluntary/s, 0.2 involuntary/s, 0.25 % CPU\n"
            "thread vartok-audio: visible 20.0 voluntary/s, 0.0 involuntary/s, 1.00 % CPU;"
            " unseen 0.0 voluntary/s, 0.0 involuntary/s, 0.00 % CPU\n"
            "thread (all): visible 120.0 voluntary/s, 1.0 involuntary/s, 3.00 % CPU;"
            " unseen 2.5 voluntary/s, 0.2 involuntary/s, 0.25 % CPU\n");
}

// A state never held shows no figures rather than a division by nothing.
TEST(ThreadStats, AStateNeverHeldShowsADash) {
  ThreadStats stats;
  StartThreadStats(stats, kVisible, 0, {Sample(10, "vartok", 0, 0, 0)});
  AccountThreadStats(stats, kVisible, 1000, {Sample(10, "vartok", 50, 0, 0)});
  const std::string report = ThreadStatsReport(stats, 100);
  EXPECT_NE(report.find("thread vartok: visible 50.0 voluntary/s, 0.0 involuntary/s, 0.00 % CPU; unseen -\n"),
            std::string::npos)
      << report;
}

// This process's threads, read from /proc: a thread named by the program is
// found under its name, with the sleeps it took as voluntary switches.
TEST(ThreadStats, FindsThisProcesssThreadsByName) {
  std::vector<ThreadSample> during;
  std::thread probe([&] {
    pthread_setname_np(pthread_self(), "probe");
    for (int i = 0; i < 5; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    during = SampleThreads();
  });
  probe.join();
  int probes = 0;
  for (const ThreadSample& s : during) {
    if (s.name != "probe") continue;
    ++probes;
    EXPECT_GE(s.voluntary, 5u);
  }
  EXPECT_EQ(probes, 1);
  EXPECT_GE(during.size(), 2u);  // the test's own thread too
}

}  // namespace
