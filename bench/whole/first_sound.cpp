// Time from process start to the first sound, for the whole program and its
// peer. The clock starts just before fork(); the child runs the command.
//
//   first_sound file RUNS -- PROGRAM ARGS...
//       SDL's disk audio driver writes the program's sound to a file; the
//       first sound is the first non-zero sample byte in it. The driver takes
//       a buffer every millisecond (its own pacing, a buffer's length, would
//       add up to a period of delay), so the time is when the program hands
//       its first sound over.
//   first_sound pipe RUNS -- PROGRAM ARGS...
//       the command writes its sound to stdout; the first sound is the first
//       non-zero byte on the pipe.
//
// Prints each run and the median in milliseconds. A run that shows no sound
// within 10 s counts as failed, and the exit status is then 1 (2 for a wrong
// command line; --help prints the usage).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "tools/common/usage.h"

namespace {

constexpr double kGiveUpMs = 10000.0;

double NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

bool AnyNonZero(const unsigned char* bytes, ssize_t count) {
  for (ssize_t i = 0; i < count; ++i)
    if (bytes[i] != 0) return true;
  return false;
}

// True once the child has ended by itself: no sound can come any more.
bool Ended(pid_t child, bool& reaped) {
  int status = 0;
  if (!reaped && waitpid(child, &status, WNOHANG) == child) reaped = true;
  return reaped;
}

void EndChild(pid_t child, bool reaped) {
  if (reaped) return;
  kill(child, SIGTERM);
  int status = 0;
  for (int i = 0; i < 200; ++i) {
    if (waitpid(child, &status, WNOHANG) == child) return;
    usleep(10000);
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
}

// One run; a negative result means no sound was seen.
double RunOnce(bool viaFile, char** command) {
  char path[] = "/tmp/first_sound_XXXXXX";
  int pipeFds[2] = {-1, -1};
  if (viaFile) {
    const int fd = mkstemp(path);
    if (fd < 0) return -1;
    close(fd);
  } else if (pipe(pipeFds) != 0) {
    return -1;
  }

  const double start = NowMs();
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (viaFile) {
      setenv("SDL_AUDIODRIVER", "disk", 1);
      setenv("SDL_DISKAUDIOFILE", path, 1);
      setenv("SDL_DISKAUDIODELAY", "1", 1);
      if (!getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "dummy", 1);
      dup2(null, STDOUT_FILENO);
    } else {
      dup2(pipeFds[1], STDOUT_FILENO);
      close(pipeFds[0]);
      close(pipeFds[1]);
    }
    dup2(null, STDERR_FILENO);
    execvp(command[0], command);
    _exit(127);
  }

  double heard = -1;
  bool reaped = false;
  unsigned char buffer[65536];
  if (viaFile) {
    const int fd = open(path, O_RDONLY);
    while (fd >= 0 && heard < 0 && NowMs() - start < kGiveUpMs) {
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got > 0 && AnyNonZero(buffer, got)) heard = NowMs() - start;
      if (got > 0) continue;
      if (reaped) break;           // everything it wrote has been read
      if (!Ended(child, reaped)) usleep(200);
    }
    if (fd >= 0) close(fd);
  } else {
    close(pipeFds[1]);
    pollfd watch{pipeFds[0], POLLIN, 0};
    while (heard < 0 && NowMs() - start < kGiveUpMs) {
      if (poll(&watch, 1, 100) <= 0) continue;
      const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
      if (got <= 0) break;
      if (AnyNonZero(buffer, got)) heard = NowMs() - start;
    }
    close(pipeFds[0]);
  }
  EndChild(child, reaped);
  if (viaFile) unlink(path);
  return heard;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr char kUsage[] = "usage: first_sound file|pipe RUNS -- PROGRAM ARGS...\n";
  if (HelpAsked(argc, argv)) return PrintHelp(kUsage);
  if (argc < 5 || std::strcmp(argv[3], "--") != 0 ||
      (std::strcmp(argv[1], "file") != 0 && std::strcmp(argv[1], "pipe") != 0))
    return UsageError(kUsage);
  const bool viaFile = std::strcmp(argv[1], "file") == 0;
  const int runs = std::max(1, std::atoi(argv[2]));
  signal(SIGPIPE, SIG_IGN);

  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const double ms = RunOnce(viaFile, argv + 4);
    if (ms < 0) {
      std::printf("run %d: no sound (the command ended, or %.0f ms passed)\n", i + 1, kGiveUpMs);
      return 1;
    }
    std::printf("run %d: %.1f ms\n", i + 1, ms);
    times.push_back(ms);
  }
  std::sort(times.begin(), times.end());
  std::printf("median of %d: %.1f ms\n", runs, times[times.size() / 2]);
  return 0;
}
