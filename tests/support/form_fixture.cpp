/*
 * Starts the main window on a pack in a temporary folder, with the fake audio library and a
 * recording host. SetUp points the globals PackFolder, Audio and PackLog at the test's own
 * objects. A test then writes a pack or selects the built one before it calls Start, because
 * creating the form runs start-up.
 */
#include "support/form_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "pack/qp.h"
#include "playback/catalogue.h"
#include "render/font.h"

std::vector<uint8_t> PatternBytes(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  // The cast wraps at 256: with seed 1 the bytes run 1, 8, 15, and byte 37 is 260, stored as 4.
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7);
  return v;
}

std::vector<PackEntry> DiskEntries() {
  FillCatalogueTexts();
  std::vector<PackEntry> entries;
  for (int row = 0; row < kTrackCount; ++row)
    entries.push_back({Catalogue[row].EntryName, PatternBytes(100 + row, static_cast<uint8_t>(row))});
  entries.push_back({"font2.raw", PatternBytes(kFontBytes, 1)});
  entries.push_back({"mask.raw", PatternBytes(7585, 2)});
  entries.push_back({"logo.tga", PatternBytes(900, 3)});
  return entries;
}

void FormFixture::SetUp() {
  char pattern[] = "/tmp/vartok-form-XXXXXX";
  folder_ = mkdtemp(pattern);
  PackFolder = folder_;
  Fake().Reset();
  Audio = &FakeAudioLibrary();
  log_ = std::tmpfile();
  PackLog = log_;
  app_ = std::make_unique<TApplication>(&host_);
}

void FormFixture::TearDown() {
  app_.reset();
  Form1 = nullptr;
  // Restored before the file closes, so PackLog is not left pointing at a closed stream.
  PackLog = stdout;
  std::fclose(log_);
  // rmdir removes only an empty folder, so the pack goes first.
  std::remove((folder_ + "/data.dat").c_str());
  rmdir(folder_.c_str());
}

void FormFixture::WritePack(const std::vector<PackEntry>& entries) {
  const std::vector<uint8_t> stored = CompressPack(BuildInnerPack(entries));
  std::ofstream(folder_ + "/data.dat", std::ios::binary)
      .write(reinterpret_cast<const char*>(stored.data()), static_cast<std::streamsize>(stored.size()));
}

void FormFixture::WritePackWithout(const std::string& name) {
  std::vector<PackEntry> entries;
  for (PackEntry& e : DiskEntries())
    if (e.name != name) entries.push_back(std::move(e));
  WritePack(entries);
}

void FormFixture::UseBuiltPack() {
  const char* out = std::getenv("VARTOK_OUT");
  ASSERT_NE(out, nullptr) << "VARTOK_OUT names the folder of the built program";
  PackFolder = out;
}

TForm1* FormFixture::Start() {
  Form1 = app_->CreateForm<TForm1>();
  return Form1;
}

std::string FormFixture::Log() {
  // Reading to EOF leaves the position at the end, so later diagnostics append and the next call
  // returns the whole log again.
  std::fflush(log_);
  std::rewind(log_);
  std::string text;
  for (int c; (c = std::fgetc(log_)) != EOF;) text.push_back(static_cast<char>(c));
  return text;
}
