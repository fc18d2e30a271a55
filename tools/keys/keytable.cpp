// keytable: the key table as the manual page's Keys section (--man) or as the
// README's Markdown table (--markdown), on stdout.
#include <cstdio>
#include <cstring>

#include "tools/common/usage.h"
#include "tools/keys/key_texts.h"

namespace {

constexpr char kUsage[] = "usage: keytable --man | --markdown\n";

}  // namespace

int main(int argc, char** argv) {
  if (HelpAsked(argc, argv)) return PrintHelp(kUsage);
  if (argc != 2) return UsageError(kUsage);
  const bool man = std::strcmp(argv[1], "--man") == 0;
  if (!man && std::strcmp(argv[1], "--markdown") != 0) return UsageError(kUsage);
  const std::string text = man ? KeysManual() : KeysMarkdown();
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    std::perror("keytable");
    return kExitFailure;
  }
  return kExitSuccess;
}
