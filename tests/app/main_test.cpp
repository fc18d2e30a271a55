// The built program, started headless beside its pack: it prints the pack's
// diagnostics of a good start-up, plays, ends cleanly on SIGTERM and, asked
// with VARTOK_STATS=1, says at the end what each of its threads did.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "playback/catalogue.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// What a good start-up prints: the expansion, then for the k-th entry of the
// pack (the modules in row order, then the font, the mask and the logo) one
// comparison with the empty name and two with every entry up to it.
std::string GoodTranscript() {
  FillCatalogueTexts();
  std::vector<std::string> names;
  for (const TrackRow& row : Catalogue) names.push_back(row.EntryName);
  names.insert(names.end(), {"font2.raw", "mask.raw", "logo.tga"});
  std::string text = "de komprimerar\nskriver datan till tmpfile()\ngjort\nklart\nqp::qp klar\n";
  for (size_t k = 0; k < names.size(); ++k) {
    text += "string1 = " + names[k] + " string2 =\n";
    for (size_t j = 0; j <= k; ++j) {
      const std::string line = "string1 = " + names[k] + " string2 =" + names[j] + "\n";
      text += line + line;
    }
  }
  return text;
}

TEST(ProgramTest, StartsHeadlessAndEndsCleanlyOnSigterm) {
  const char* out = std::getenv("VARTOK_OUT");
  ASSERT_NE(out, nullptr);
  const std::string program = std::string(out) + "/vartok";
  char pattern[] = "/tmp/vartok-run-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  const std::string stdoutPath = folder + "/stdout";
  const std::string stderrPath = folder + "/stderr";

  // Started from another folder: the pack is found beside the program.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(90);
    if (!freopen(stdoutPath.c_str(), "w", stdout)) _exit(91);
    if (!freopen(stderrPath.c_str(), "w", stderr)) _exit(91);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("VARTOK_STATS", "1", 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(92);
  }

  // Wait for the last lookup of start-up, then for the loop to run.
  const std::string transcript = GoodTranscript();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  bool exitedEarly = false;
  while (ReadFile(stdoutPath).size() < transcript.size() && std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      exitedEarly = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_FALSE(exitedEarly) << "ended by itself, status " << status << "\n" << ReadFile(stdoutPath);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the program ended before SIGTERM";

  kill(pid, SIGTERM);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile(stdoutPath), transcript);
  // The loop's thread and the sound's, each under the program's name for it.
  const std::string stats = ReadFile(stderrPath);
  EXPECT_NE(stats.find("\nthreads: visible "), std::string::npos) << stats;
  EXPECT_NE(stats.find("\nthread vartok: visible "), std::string::npos) << stats;
  EXPECT_NE(stats.find("\nthread vartok-audio: visible "), std::string::npos) << stats;

  std::remove(stdoutPath.c_str());
  std::remove(stderrPath.c_str());
  rmdir(folder.c_str());
}

// With no display and nobody asking for a headless run, the program says so
// and ends instead of playing on unseen; it never opens the pack.
TEST(ProgramTest, WithoutADisplayItSaysSoAndEnds) {
  const char* out = std::getenv("VARTOK_OUT");
  ASSERT_NE(out, nullptr);
  const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ") +
                              "SDL_AUDIODRIVER=dummy '" + out + "/vartok' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  const int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(output.find("vartok: no display to open the window on"), std::string::npos) << output;
  EXPECT_EQ(output.find("de komprimerar"), std::string::npos) << output;
}

}  // namespace
