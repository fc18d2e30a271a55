// Work shared by the build machine's two cores: the jobs 0..count-1 taken in
// turn by two threads, each writing only its own job's result, so that what
// they make does not depend on which thread made it.
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

constexpr int kWorkers = 2;

template <typename Job>
void ForEachInWorkers(size_t count, const Job& job) {
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < count;) job(i);
  };
  std::thread helper(work);
  work();
  helper.join();
}
