// Shared pieces of the landmark tests: the platform started through the
// static data holder, a temporary folder, landmarks made from names and
// positions and file bytes.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/Landmarks/LandmarkListFile.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Platform/Startup/StaticData.h"
#include "support/landmark_store_owner.h"

namespace landmarks_test {

inline uint32 Le32(const std::vector<uint8>& b, size_t at) {
  return uint32(b[at]) | uint32(b[at + 1]) << 8 | uint32(b[at + 2]) << 16 | uint32(b[at + 3]) << 24;
}

// The command's standard output, and "exit N" after it when it failed.
inline std::string RunCommand(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return "popen failed";
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int rc = pclose(p);
  if (rc != 0) out += "\nexit " + std::to_string(rc);
  return out;
}

inline std::vector<uint8> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::vector<uint8>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::u16string U16(const std::string& utf8) {
  tq7PWString w;
  w.AssignUTF8(utf8.c_str());
  return std::u16string(w.GetString());
}

inline std::string Utf8(const tq7Api::IString& s) { return tq7PAString(s.GetBuffer()).GetString(); }

inline CJSRLandmark Landmark(const std::string& name, double lat, double lon) {
  CJSRLandmark l;
  l.SetName(U16(name).c_str());
  l.SetPosition(lat, lon);
  return l;
}

// The bytes of a binary landmark list file (written at path) of one
// landmark whose time stamp is then replaced by value.
inline std::vector<uint8> ListWithTimeStamp(const std::string& path, int64 value) {
  tq7ApiImpl::CLandmarkListImpl list;
  CJSRLandmark a = Landmark("Andorra la Vella", 42.5063, 1.5218);
  a.Time().Set(2012, 3, 7, 9, 5, 0, 0);
  list.Append(a);
  if (CLandmarkListFile::WriteLandmarkListFile(tq7PWString(path.c_str()).GetString(), list, true) != 0) return {};
  std::vector<uint8> bytes = ReadFile(path);
  const int64 stamp = a.GetTimeValue();
  for (size_t at = 0; at + 8 <= bytes.size(); ++at) {
    if (std::memcmp(&bytes[at], &stamp, 8) != 0) continue;
    std::memcpy(&bytes[at], &value, 8);
    return bytes;
  }
  return {};
}

using RecordingOwner = wayline_test::RecordingStoreOwner;

class LandmarkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, CStaticData::Create(nullptr));
    char pattern[] = "/tmp/landmarks_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    dir = std::string(pattern) + "/";
  }
  void TearDown() override {
    CStaticData::Destroy();
    std::string cmd = "rm -rf '" + dir + "'";
    if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
  }
  tq7PWString Path(const std::string& name) const { return tq7PWString((dir + name).c_str()); }
  std::string dir;
};

}  // namespace landmarks_test
