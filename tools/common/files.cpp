/*
 * Reads files whole into memory and replaces files by way of a temporary in the same directory.
 * Both readers share one template; the text writer copies its text into bytes and hands them to
 * the byte writer, which renames what WriteFileBeside made. Error paths save errno across cleanup
 * calls, because the messages and the callers read it afterwards.
 */
#include "tools/common/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what;
  return false;
}

std::string Why() { return std::strerror(errno); }

template <typename Bytes>
bool ReadInto(const std::string& path, Bytes* out, std::string* error) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return Fail(error, "cannot open " + path);
  // Gathers into a local, so a read that fails halfway leaves *out untouched.
  Bytes bytes;
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  const bool failed = std::ferror(f) != 0;
  const int readErrno = errno;
  std::fclose(f);
  if (failed) {
    errno = readErrno;
    return Fail(error, "cannot read " + path);
  }
  *out = std::move(bytes);
  return true;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out, std::string* error) {
  return ReadInto(path, out, error);
}

bool ReadWholeFile(const std::string& path, std::string* out, std::string* error) {
  return ReadInto(path, out, error);
}

std::string WriteFileBeside(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(&temporary[0]);
  if (fd < 0) {
    Fail(error, "cannot create a file beside " + path + ": " + Why());
    return "";
  }
  // write may take fewer bytes than asked, so each turn goes on from done; a signal's interruption
  // just retries.
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  // mkstemp makes the file for its owner alone; the tools make ordinary files.
  const mode_t mask = umask(0);
  // umask can only be read by setting it, so the old value goes straight back. With mask 022 the
  // file gets 0666 & ~022 = 0644.
  umask(mask);
  bool ok = done == bytes.size() && fchmod(fd, 0666 & ~mask) == 0;
  int why = errno;
  // close can report a late write error; it counts only if nothing failed earlier, which keeps the
  // first cause in why.
  if (close(fd) != 0 && ok) {
    ok = false;
    why = errno;
  }
  if (!ok) {
    unlink(temporary.c_str());
    errno = why;
    Fail(error, "cannot write " + temporary + ": " + Why());
    return "";
  }
  return temporary;
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  const std::string temporary = WriteFileBeside(path, bytes, error);
  if (temporary.empty()) return false;
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int renameErrno = errno;
    unlink(temporary.c_str());
    errno = renameErrno;
    return Fail(error, "cannot rename " + temporary + " to " + path + ": " + Why());
  }
  return true;
}

bool WriteWholeFile(const std::string& path, const std::string& text, std::string* error) {
  return WriteWholeFile(path, std::vector<uint8_t>(text.begin(), text.end()), error);
}
