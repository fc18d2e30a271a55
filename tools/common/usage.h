// The command line of every build-time program and of the bench's: the same
// exit statuses, and the same --help.
//
//   0  success
//   1  failure: the program says why on stderr
//   2  usage error: the command line is not one the program takes; the usage
//      goes to stderr
//
// --help prints the usage and these statuses to stdout and exits with 0. A
// program's main begins
//
//   if (HelpAsked(argc, argv)) return PrintHelp(kUsage);
//   if (<the command line does not fit>) return UsageError(kUsage);
//
// where kUsage is its usage, "usage: NAME ..." and a line feed.
#pragma once

#include <cstdio>
#include <cstring>

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// What --help says after the usage.
constexpr char kExitStatuses[] =
    "exit status:\n"
    "  0  success\n"
    "  1  failure (the reason is on stderr)\n"
    "  2  usage error (the usage is on stderr)\n";

// True if an argument is --help. Arguments after "--" belong to another
// program and are not looked at.
inline bool HelpAsked(int argc, char** argv) {
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
    if (std::strcmp(argv[i], "--help") == 0) return true;
  return false;
}

// True if the argument looks like an option: a '-' and more. A program that
// knows no such option takes it for a usage error rather than a file name.
inline bool IsOption(const char* arg) { return arg[0] == '-' && arg[1] != '\0'; }

// Prints the usage and the exit statuses to stdout; answers kExitSuccess, the
// status --help ends with.
inline int PrintHelp(const char* usage) {
  std::fputs(usage, stdout);
  std::fputs(kExitStatuses, stdout);
  return kExitSuccess;
}

// Prints the usage to stderr; answers kExitUsage.
inline int UsageError(const char* usage) {
  std::fputs(usage, stderr);
  return kExitUsage;
}
