#include <android/log.h>
#include <android/log_capture.h>
#include <cutils/properties.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

fs::path freshDir(const char* name) {
  fs::path d = fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

}  // namespace

TEST(AndroidLog, WritesOneLinePerRecordToTheNamedFile) {
  fs::path dir = freshDir("shim-log");
  fs::path file = dir / "log.txt";
  ::setenv("ANDROID_LOG_FILE", file.c_str(), 1);
  __android_log_print(ANDROID_LOG_ERROR, "Tag", "value %d", 42);
  __android_log_write(ANDROID_LOG_INFO, "Other", "already ends\n");
  __android_log_print(ANDROID_LOG_VERBOSE, "V", "%s", "");
  ::unsetenv("ANDROID_LOG_FILE");
  EXPECT_EQ(slurp(file), "E/Tag: value 42\nI/Other: already ends\nV/V: \n");
  fs::remove_all(dir);
}

TEST(AndroidProperties, WritesValueFileAndHistoryInOrder) {
  fs::path dir = freshDir("shim-props");
  ::setenv("ANDROID_PROPERTY_DIR", dir.c_str(), 1);
  ASSERT_EQ(property_set("persist.sys.a", "001_0000"), 0);
  ASSERT_EQ(property_set("persist.sys.a", "100_0000"), 0);
  ASSERT_EQ(property_set("persist.sys.b", ""), 0);
  EXPECT_EQ(slurp(dir / "persist.sys.a"), "100_0000");
  EXPECT_EQ(slurp(dir / "history"), "persist.sys.a=001_0000\npersist.sys.a=100_0000\npersist.sys.b=\n");

  char value[PROPERTY_VALUE_MAX];
  EXPECT_EQ(property_get("persist.sys.a", value, "x"), 8);
  EXPECT_STREQ(value, "100_0000");
  EXPECT_EQ(property_get("missing.key", value, "dflt"), 4);
  EXPECT_STREQ(value, "dflt");
  ::unsetenv("ANDROID_PROPERTY_DIR");
  fs::remove_all(dir);
}

TEST(AndroidProperties, RefusesKeysThatWouldLeaveTheFolder) {
  fs::path dir = freshDir("shim-props-bad");
  ::setenv("ANDROID_PROPERTY_DIR", dir.c_str(), 1);
  for (const char* key : {"", "../escape", "a/b", "history", ".hidden"}) {
    EXPECT_EQ(property_set(key, "v"), -1) << key;
  }
  EXPECT_EQ(property_set(nullptr, "v"), -1);
  EXPECT_FALSE(fs::exists(dir / "history"));
  ::unsetenv("ANDROID_PROPERTY_DIR");
  fs::remove_all(dir);
}

TEST(AndroidLog, CaptureKeepsExactLinesUntilDrained) {
  fs::path dir = freshDir("shim-log-capture");
  ::setenv("ANDROID_LOG_FILE", (dir / "log.txt").c_str(), 1);
  __android_log_write(ANDROID_LOG_INFO, "T", "before start");
  android_log_capture_start();
  __android_log_write(ANDROID_LOG_FATAL, "native", "a.cc:155 text\n");
  __android_log_print(ANDROID_LOG_WARN, "x", "%d", 7);
  char* first = android_log_capture_drain();
  __android_log_write(ANDROID_LOG_DEBUG, "d", "after drain");
  char* second = android_log_capture_drain();
  android_log_capture_stop();
  __android_log_write(ANDROID_LOG_ERROR, "e", "after stop");
  char* third = android_log_capture_drain();
  ::unsetenv("ANDROID_LOG_FILE");

  EXPECT_STREQ(first, "F/native: a.cc:155 text\nW/x: 7\n");
  EXPECT_STREQ(second, "D/d: after drain\n");
  EXPECT_STREQ(third, "");
  std::free(first);
  std::free(second);
  std::free(third);
  // The log file still receives every record.
  EXPECT_EQ(slurp(dir / "log.txt"),
            "I/T: before start\nF/native: a.cc:155 text\nW/x: 7\nD/d: after drain\nE/e: after stop\n");
  fs::remove_all(dir);
}
