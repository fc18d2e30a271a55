// A song description that reads and composes, and edits of it, for the tests
// of the song text and the composer.
#pragma once

#include <string>

inline const std::string kValid =
    "# a test song\n"
    "format   xm\n"
    "entry    te_1.xm\n"
    "title    test song\n"
    "author   tester\n"
    "key      a minor\n"
    "tempo    120\n"
    "speed    6\n"
    "seed     99\n"
    "channels lead echo bass arp pad harmony drums hats\n"
    "sound    lead pulse25 pluck   # the melody\n"
    "sound    pad triangle swell\n"
    "section  intro  i VI III VII\n"
    "section  verse  i VI III VII i VI iv V\n"
    "section  chorus VI VII i i VI VII V V\n"
    "section  break  iv iv i i\n"
    "section  outro  i VI VII i\n"
    "play     intro verse chorus verse chorus break chorus outro\n";

// The text with the line that starts with `from` replaced by `to`, or `to`
// added as a last line when `from` is empty.
inline std::string Edit(std::string s, const std::string& from, const std::string& to) {
  if (from.empty()) return s + to + "\n";
  const size_t at = s.find(from);
  if (at == std::string::npos) return "<" + from + " not in the text>";
  const size_t end = s.find('\n', at);
  return s.replace(at, end - at, to);
}

inline std::string With(const std::string& from, const std::string& to) { return Edit(kValid, from, to); }
