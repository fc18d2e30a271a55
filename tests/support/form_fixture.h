// A test fixture that starts the main window headless: a recording host, the
// fake audio library, a pack of its own (or the built data.dat) and the
// pack's diagnostics captured.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "pack/pack_writer.h"
#include "support/fake_audio.h"
#include "support/recording_host.h"

// n bytes that differ from row to row.
std::vector<uint8_t> PatternBytes(size_t n, uint8_t seed);

// The disk's 34 entries in pack order: the modules row by row, then the font,
// the mask and the logo; each module has bytes of its own.
std::vector<PackEntry> DiskEntries();

class FormFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void WritePack(const std::vector<PackEntry>& entries);
  void WritePackWithout(const std::string& name);
  // Starts from the data.dat the build made (real modules and font).
  void UseBuiltPack();
  // Creates the main window, which runs start-up.
  TForm1* Start();
  // The pack reader's diagnostics so far.
  std::string Log();

  std::string folder_;
  FILE* log_ = nullptr;
  RecordingHost host_;
  std::unique_ptr<TApplication> app_;
};
