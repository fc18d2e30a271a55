// The command line every build-time program and the bench's two keep
// (tools/common/usage.h): --help prints the usage and the exit statuses on
// stdout and ends with 0; a command line the program does not take prints
// the usage on stderr and ends with 2. Each program runs in a scratch folder,
// so one that took a wrong command line for a real one writes nothing into
// the build.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/tool_run.h"
#include "tools/common/usage.h"

namespace {

struct Program {
  const char* name;
  const char* path;
  // Command lines the program must refuse as usage errors.
  std::vector<std::vector<std::string>> wrong;
};

std::vector<Program> Programs() {
  return {
      {"packtool", PROGRAM_PACKTOOL,
       {{}, {"--no-such-option"}, {"pack", "out.dat"}, {"build", "out.dat", "--from"}, {"list"}}},
      {"embed", PROGRAM_EMBED, {{}, {"--no-such-option", "out.cpp"}, {"pictures.txt"}}},
      {"mkskin", PROGRAM_MKSKIN, {{}, {"--no-such-option"}, {"skin", "more"}}},
      {"mkicons", PROGRAM_MKICONS, {{}, {"--no-such-option"}, {"icons", "more"}}},
      {"artpreview", PROGRAM_ARTPREVIEW, {{}, {"--no-such-option", "pictures"}, {"font.txt"}}},
      {"mkmanifest", PROGRAM_MKMANIFEST, {{}, {"--no-such-option", "out"}, {"disk"}, {"disk", "a", "b"}}},
      {"mkdisk", PROGRAM_MKDISK, {{}, {"--no-such-option", "out"}, {"disk"}, {"--songs", "songs", "disk"}}},
      {"mkcontent", PROGRAM_MKCONTENT, {{}, {"--no-such-option", "songs"}, {"content"}}},
      {"diskfigures", PROGRAM_DISKFIGURES, {{}, {"--no-such-option"}, {"songs", "more"}}},
      {"songinfo", PROGRAM_SONGINFO, {{}, {"--no-such-option", "a.song"}, {"-p"}, {"a.song", "-o"}}},
      {"songreport", PROGRAM_SONGREPORT, {{}, {"--no-such-option", "songs"}, {"-o", "pictures"}, {".", "more"}}},
      {"keytable", PROGRAM_KEYTABLE, {{}, {"--no-such-option"}, {"--man", "--markdown"}}},
      {"weblinejs", PROGRAM_WEBLINEJS, {{}, {"line.js"}, {"--no-such-option", "line.mjs"}}},
#ifdef PROGRAM_FIRST_SOUND
      {"first_sound", PROGRAM_FIRST_SOUND,
       {{}, {"--no-such-option"}, {"file", "1", "true"}, {"radio", "1", "--", "true"}}},
#endif
#ifdef PROGRAM_VARTOK_BENCH
      // Without arguments it runs every case, which is a command line it takes.
      {"vartok_bench", PROGRAM_VARTOK_BENCH, {{"--no-such-option"}, {"stray"}}},
#endif
  };
}

// Parameters show as the program's name in the tests' listing.
void PrintTo(const Program& program, std::ostream* os) { *os << program.name; }

enum Stream { kStdout, kStderr };

// Runs the program with args inside dir and keeps one of its streams; the
// other goes to /dev/null.
ToolRun RunIn(const std::string& dir, const Program& program, const std::vector<std::string>& args, Stream keep) {
  const char* script = keep == kStdout ? "cd \"$1\" && shift && exec \"$@\" 2>/dev/null"
                                        : "cd \"$1\" && shift && exec \"$@\" 2>&1 >/dev/null";
  std::vector<std::string> shell = {"-c", script, "sh", dir, program.path};
  shell.insert(shell.end(), args.begin(), args.end());
  return RunTool("/bin/sh", shell);
}

std::string Shown(const std::vector<std::string>& args) {
  if (args.empty()) return "(no arguments)";
  std::string shown;
  for (const std::string& a : args) shown += (shown.empty() ? "" : " ") + a;
  return shown;
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

class ToolsUsageTest : public ScratchFolderTest, public ::testing::WithParamInterface<Program> {};

TEST_P(ToolsUsageTest, HelpPrintsTheUsageAndTheExitStatusesOnStdout) {
  const Program& program = GetParam();
  const ToolRun help = RunIn(dir_, program, {"--help"}, kStdout);
  EXPECT_EQ(help.status, kExitSuccess) << help.output;
  EXPECT_EQ(help.output.rfind(std::string("usage: ") + program.name + " ", 0), 0u) << help.output;
  EXPECT_NE(help.output.find(kExitStatuses), std::string::npos) << help.output;
  // The statuses' block names each of the three by its number.
  const std::string statuses = help.output.substr(std::min(help.output.find("exit status:"), help.output.size()));
  for (int status : {kExitSuccess, kExitFailure, kExitUsage})
    EXPECT_NE(statuses.find("\n  " + std::to_string(status) + "  "), std::string::npos) << status << "\n" << help.output;
  EXPECT_TRUE(Listing(dir_).empty()) << "--help left files behind";
}

TEST_P(ToolsUsageTest, RefusesWrongCommandLinesWithTheUsageOnStderr) {
  const Program& program = GetParam();
  const std::string usage = FirstLine(RunIn(dir_, program, {"--help"}, kStdout).output);
  ASSERT_EQ(usage.rfind(std::string("usage: ") + program.name, 0), 0u) << usage;
  ASSERT_FALSE(program.wrong.empty());
  for (const std::vector<std::string>& args : program.wrong) {
    const ToolRun run = RunIn(dir_, program, args, kStderr);
    EXPECT_EQ(run.status, kExitUsage) << Shown(args) << "\n" << run.output;
    EXPECT_NE(run.output.find(usage + "\n"), std::string::npos) << Shown(args) << "\n" << run.output;
    const ToolRun quiet = RunIn(dir_, program, args, kStdout);
    EXPECT_EQ(quiet.output, "") << Shown(args) << ": a usage error prints on stderr alone";
  }
  EXPECT_TRUE(Listing(dir_).empty()) << "a refused command line left files behind";
}

INSTANTIATE_TEST_SUITE_P(Programs, ToolsUsageTest, ::testing::ValuesIn(Programs()),
                         [](const ::testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });

}  // namespace
