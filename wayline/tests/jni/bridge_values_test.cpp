// The bridge's value classes without a VM: engine strings, byte records and
// the bridge log.
#include <android/log_capture.h>
#include <gtest/gtest.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <ApiServices.h>
#include <ServicesManager.h>
#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Platform/Startup/StaticData.h"

#include "ByteBuffer.h"
#include "drained_log.h"
#include "Log.h"
#include "TString.h"
#include "support/api_call_log.h"

namespace {

std::u16string Units(const tq7Api::IString& s) {
  return s.GetBuffer() ? std::u16string(s.GetBuffer(), size_t(s.GetLength())) : std::u16string();
}

TEST(TString, DecodesUtf8AsTheEngineDoes) {
  struct Row {
    std::string bytes;
    std::u16string units;
  } rows[] = {
      {"\xC3\xA9", u"\u00E9"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\x80\x41", u"A"},                         // a stray continuation byte is skipped
      {"\xC3\x41", u"A"},                         // a sequence cut by a plain byte yields nothing
      {"\x41\xC3", u"A"},                         // ... and one cut by the end of the input
      {"\xC3\xC3\xA9", u"\u0003"},                // a lead byte completes the pending unit and is dropped
      {"\xF0\x9F\x98\x80", u"\U0001F600"},        // outside the first plane: the surrogate pair
      {"Andorra la Vella", u"Andorra la Vella"},
  };
  for (const Row& r : rows) {
    tq7Api::TString s(r.bytes.c_str());
    EXPECT_EQ(r.units, Units(s)) << r.bytes;
    tq7Api::TString assigned;
    EXPECT_EQ(0, assigned.AssignUtf8(r.bytes.data(), int(r.bytes.size())));
    EXPECT_EQ(r.units, Units(assigned)) << r.bytes;
  }
  tq7Api::TString none;
  EXPECT_EQ(0, none.AssignUtf8(nullptr, 4));
  EXPECT_EQ(0, none.GetLength());
  EXPECT_EQ(0, none.AssignUtf8("abc", -1));
  EXPECT_EQ(0, none.GetLength());
}

TEST(TString, ConvertsUtf32WithSurrogatePairs) {
  const char32_t text[] = {U'a', 0x1F600, 0x20AC};
  tq7Api::TString s;
  EXPECT_EQ(0, s.Assign(text, 3));
  EXPECT_EQ(std::u16string(u"a\xD83D\xDE00\u20AC"), Units(s));
  EXPECT_EQ(0, s.Assign(text, 1));
  EXPECT_EQ(u"a", Units(s));
}

TEST(TString, LengthsCopiesAndComparisons) {
  tq7Api::TString empty;
  EXPECT_EQ(0, empty.GetLength());
  EXPECT_EQ(nullptr, empty.GetBuffer());
  const tq7Api::TString withBuffer(u"");
  ASSERT_NE(nullptr, withBuffer.GetBuffer());
  EXPECT_EQ(1, withBuffer.CompareNoCase(empty)) << "a string without buffer sorts first";
  EXPECT_EQ(-1, empty.CompareNoCase(withBuffer));
  EXPECT_EQ(0, empty.Compare(tq7Api::TString()));
  EXPECT_EQ(0, tq7Api::TString("ABC").CompareNoCase(tq7Api::TString("abc")));
  EXPECT_EQ(0, tq7Api::TString("\xC3\x89t\xC3\xA9").CompareNoCase(tq7Api::TString("\xC3\xA9T\xC3\x89")));
  EXPECT_EQ(-1, tq7Api::TString("ABC").Compare(tq7Api::TString("abc")));
  EXPECT_EQ(-1, tq7Api::TString("ab").Compare(tq7Api::TString("abc"))) << "the shorter prefix first";
  EXPECT_EQ(0, tq7Api::TString("Automatic_TTS").Compare("automatic_tts"));
  EXPECT_TRUE(tq7Api::TString("a") < tq7Api::TString("b"));

  tq7Api::TString a(u"Escaldes"), b(u"-Engordany", 10);
  EXPECT_TRUE(a.Append(b));
  EXPECT_EQ(u"Escaldes-Engordany", Units(a));
  EXPECT_TRUE(a.Append(tq7Api::TString()));
  EXPECT_EQ(18, a.GetLength());
  tq7Api::TString copy(a);
  a.Assign(u"x", 1);
  EXPECT_EQ(u"Escaldes-Engordany", Units(copy));
  copy.Assign(copy.GetBuffer() + 9, 9);  // from its own buffer
  EXPECT_EQ(u"Engordany", Units(copy));
  EXPECT_EQ(0, tq7Api::TString(static_cast<const char16_t*>(nullptr), 5).GetLength());
}

TEST(ByteBuffer, GrowsAsJavaExpects) {
  TQ7::ByteBuffer b;
  EXPECT_EQ(1024, b.Capacity());
  for (int i = 0; i < 255; ++i) b.WriteInt(i);
  EXPECT_EQ(1020, b.Size());
  b.WriteInt64(0x0102030405060708LL);
  EXPECT_EQ(1028, b.Size());
  EXPECT_EQ(2052, b.Capacity()) << "a shortfall within 1024 bytes grows by 1024 more";
  EXPECT_EQ(0x08, b.Data()[1020]);
  EXPECT_EQ(0x01, b.Data()[1027]);

  std::u16string big(2000, u'x');  // 4000 bytes: beyond the 1024 grace
  b.WriteString(tq7Api::TString(big.c_str()));
  EXPECT_EQ(1028 + 4 + 4000, b.Size());
  EXPECT_EQ(b.Size(), b.Capacity()) << "a large shortfall grows to exactly the size needed";
}

TEST(ByteBuffer, StringsAndSwappedIntsRoundTrip) {
  TQ7::ByteBuffer b;
  b.WriteString(tq7Api::TString(u""));
  b.WriteString(tq7Api::TString());
  ASSERT_EQ(8, b.Size());
  for (int i = 0; i < 8; ++i) EXPECT_EQ(0, b.Data()[i]);
  b.WriteString(tq7Api::TString(u"Enc"));
  EXPECT_EQ(8 + 4 + 6, b.Size());
  EXPECT_EQ(6, b.Data()[8]);
  EXPECT_EQ('E', b.Data()[12]);
  EXPECT_EQ(0, b.Data()[13]);
  b.WriteIntSwapped(0x11223344);
  EXPECT_EQ(0x11, b.Data()[18]);
  EXPECT_EQ(0x44, b.Data()[21]);
  b.WriteDouble(42.5063);

  TQ7::ByteBufferInput in(b.Data(), b.Size());
  tq7Api::TString s(u"old");
  EXPECT_TRUE(in.ReadString(s));
  EXPECT_EQ(0, s.GetLength());
  EXPECT_TRUE(in.ReadString(s));
  EXPECT_TRUE(in.ReadString(s));
  EXPECT_EQ(u"Enc", Units(s));
  EXPECT_TRUE(in.SkipSwapped());
  double d = 0;
  EXPECT_TRUE(in.ReadDouble(d));
  EXPECT_EQ(42.5063, d);
  EXPECT_EQ(b.Size(), in.Consumed());
}

TEST(ByteBuffer, OverrunsAreLoggedAndChangeNothing) {
  android_log_capture_start();
  const uint8_t bytes[] = {1, 0, 0};
  TQ7::ByteBufferInput in(bytes, 3);
  int32_t value = 77;
  EXPECT_FALSE(in.ReadInt(value));
  EXPECT_EQ(77, value);
  EXPECT_EQ(0, in.Consumed());
  EXPECT_NE(std::string::npos, DrainedLog().find("E/TQ7Log - AndroidUI: TQ7::ByteBufferInput::Read(int&) - Buffer overflow!"));

  // A count larger than the bytes left, and a negative one.
  for (int32_t count : {100, -2}) {
    TQ7::ByteBuffer b;
    b.WriteInt(count);
    b.WriteInt(0x00410041);
    TQ7::ByteBufferInput s(b.Data(), b.Size());
    tq7Api::TString text(u"kept");
    EXPECT_FALSE(s.ReadString(text));
    EXPECT_EQ(u"kept", Units(text));
    EXPECT_EQ(4, s.Consumed()) << "the cursor stays after the count";
    EXPECT_NE(std::string::npos, DrainedLog().find("TQ7::ByteBufferInput::Read(IString&) - Buffer overflow!")) << count;
  }
  // A record ending before a text's count leaves the text.
  TQ7::ByteBufferInput cut(bytes, 3);
  tq7Api::TString text(u"kept");
  EXPECT_FALSE(cut.ReadString(text));
  EXPECT_EQ(u"kept", Units(text));
  EXPECT_EQ(0, cut.Consumed());
  TQ7::ByteBufferInput none(nullptr, 8);
  int64_t wide = 5;
  EXPECT_FALSE(none.ReadInt64(wide));
  EXPECT_EQ(5, wide);
  android_log_capture_stop();
}

TEST(BridgeLog, LevelsMapToAndroidPrioritiesAndEngineLevels) {
  const int android[] = {2, 3, 4, 5, 6, 7, 8, 2, 2};
  const int engine[] = {0, 1, 3, 4, 5, 6, 7, 0, 0};
  for (int level = 0; level <= 8; ++level) {
    EXPECT_EQ(android[level], TQ7::AndroidPriority(level)) << level;
    EXPECT_EQ(engine[level], TQ7::EngineLevel(level)) << level;
  }
  android_log_capture_start();
  TQ7::Log::Instance().Write(4, "TQ7[JNIEngineWrapper]", "%s %d", "failed", 3);
  TQ7::Log::Instance().Write(9, "T", "high");
  EXPECT_EQ("E/TQ7[JNIEngineWrapper]: failed 3\nV/T: high\n", DrainedLog());
  const std::string long_text(3000, 'a');
  TQ7::Log::Instance().Write(2, "T", "%s", long_text.c_str());
  EXPECT_EQ("I/T: " + std::string(2047, 'a') + "\n", DrainedLog());
  android_log_capture_stop();
}

std::string TempDir() {
  char folder[] = "/tmp/wayline_log_XXXXXX";
  return mkdtemp(folder) ? folder : "";
}

std::string Read(const std::string& path) {
  std::string out;
  if (FILE* f = fopen(path.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    fclose(f);
  }
  return out;
}

long Size(const std::string& path) {
  FILE* f = fopen(path.c_str(), "r");
  if (!f) return -1;
  fseek(f, 0, SEEK_END);
  const long n = ftell(f);
  fclose(f);
  return n;
}

TEST(BridgeLog, TheLogFileStartsAgainAbove15MiB) {
  const std::string dir = TempDir();
  ASSERT_FALSE(dir.empty());
  const std::string exact = dir + "/exact.log", over = dir + "/over.log";
  fclose(fopen(exact.c_str(), "w"));
  fclose(fopen(over.c_str(), "w"));
  ASSERT_EQ(0, truncate(exact.c_str(), TQ7::Log::kMaxFileBytes));  // sparse
  ASSERT_EQ(0, truncate(over.c_str(), TQ7::Log::kMaxFileBytes + 1));
  TQ7::Log& log = TQ7::Log::Instance();
  android_log_capture_start();
  log.SetLogFilePath(exact.c_str());
  EXPECT_EQ("D/TQ7Log - AndroidUI: Opened log file [" + exact + "]\n", DrainedLog());
  EXPECT_EQ(TQ7::Log::kMaxFileBytes + long(strlen("Opened log file []\n") + exact.size()), Size(exact)) << "appended";
  log.SetLogFilePath(over.c_str());
  log.Write(2, "T", "second line");
  EXPECT_EQ("Opened log file [" + over + "]\nsecond line\n", Read(over)) << "started empty";
  DrainedLog();
  log.SetLogFilePath((dir + "/missing/x.log").c_str());
  EXPECT_EQ("E/TQ7Log - AndroidUI: Could not open log file [" + dir + "/missing/x.log]\n", DrainedLog());
  log.Write(2, "T", "after");
  EXPECT_EQ("I/T: after\n", DrainedLog()) << "no file: the Android log alone";
  android_log_capture_stop();
  unlink(exact.c_str());
  unlink(over.c_str());
  rmdir(dir.c_str());
}

using RecordingLogger = wayline_test::HostLog;

TEST(BridgeLog, EngineModeRecordsFromManyThreadsReachTheEngineLogWhole) {
  RecordingLogger logger;
  ASSERT_EQ(1, CStaticData::Create(&logger));
  {
    tq7Api::CServicesManager manager;
    CStaticData::SetServicesManager(&manager);
    TQ7::Log& log = TQ7::Log::Instance();
    ASSERT_EQ(manager.GetFeature(20091130), static_cast<void*>(TQ7::EngineLogSink()))
        << "the services manager's debug component";
    log.SetEngineMode(true, TQ7::EngineLogSink());
    android_log_capture_start();
    logger.Clear();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([t, &log] {
        for (int i = 0; i < 200; ++i) log.Write(t % 2 ? 4 : 2, "T", "thread %d record %d", t, i);
      });
    for (std::thread& t : threads) t.join();
    log.SetEngineMode(false, nullptr);
    // (The engine's log writes its own lines, tagged TQ7Log.)
    EXPECT_EQ(std::string::npos, DrainedLog().find("/T: ")) << "the bridge leaves engine-mode records to the engine";
    android_log_capture_stop();
    CStaticData::SetServicesManager(nullptr);
  }
  CStaticData::Destroy();
  // Each record whole on a line of its own, at the engine's level.
  std::vector<std::string> got;
  for (const std::string& r : logger.Records()) {
    const size_t at = r.find("thread ");
    if (at == std::string::npos) continue;
    std::string line = r.substr(0, r.find(' ')) + " " + r.substr(at);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    got.push_back(line);
  }
  ASSERT_EQ(800u, got.size());
  std::sort(got.begin(), got.end());
  std::vector<std::string> expected;
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 200; ++i)
      expected.push_back(std::string(t % 2 ? "5" : "3") + " thread " + std::to_string(t) + " record " + std::to_string(i));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, got);
}

}  // namespace

#include "TtsPlayer.h"

namespace {

// Java's locales (three-letter codes) as the voice choice's language codes.
TEST(SpeechLanguages, LocalesBecomeLetterCodes) {
  struct Case {
    const char* language;
    const char* country;
    bool taken;
    const char* code;  // language-region of the result
  } cases[] = {
      {"eng", "GBR", true, "eng-GBR"},
      {"ENG", "gbr", true, "eng-GBR"},  // letter case put right
      {"cat", "", true, "cat"},          // a language without a country
      {"en", "GB", false, ""},           // two-letter codes are no three-letter codes
      {"eng", "GB", false, ""},
      {"", "GBR", false, ""},
      {"e1g", "GBR", false, ""},
      {"engl", "GBR", false, ""},
  };
  for (const Case& c : cases) {
    TLanguageCode out;
    out.language = 1;
    EXPECT_EQ(c.taken, TQ7::TtsLanguages::FromLocale({c.language, c.country}, out)) << c.language << "/" << c.country;
    if (!c.taken) {
      EXPECT_EQ(1u, out.language) << "untouched";
      continue;
    }
    char text[20] = {0};
    out.ToString(text);
    EXPECT_STREQ(c.code, text);
  }
}

}  // namespace
