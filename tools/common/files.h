// Whole files for the build-time tools: read at once, and written beside
// their place first and renamed there, so that an interrupted run never
// leaves a half-written file under the real name.
//
// On failure every function leaves errno as the failing call set it, so a
// tool may word its own message with strerror(errno); where it asks for
// *error, that gets a message of its own ("cannot open PATH", ...).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads the file at path whole into *out. False if it cannot be opened
// ("cannot open PATH") or read ("cannot read PATH"); *out is left alone then.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out, std::string* error = nullptr);
bool ReadWholeFile(const std::string& path, std::string* out, std::string* error = nullptr);

// Writes bytes into a new file beside path (path + ".XXXXXX", with the
// permissions of an ordinary new file) and answers its name, for a caller
// that checks the file before renaming it to path. Answers "" if it cannot
// ("cannot create a file beside PATH: why", "cannot write TEMPORARY: why");
// nothing is left behind then.
std::string WriteFileBeside(const std::string& path, const std::vector<uint8_t>& bytes,
                            std::string* error = nullptr);

// Writes bytes to path whole: beside it first, then renamed over it. False if
// any step fails ("cannot rename TEMPORARY to PATH: why" besides the above);
// path is then as it was and no temporary is left.
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error = nullptr);
bool WriteWholeFile(const std::string& path, const std::string& text, std::string* error = nullptr);
