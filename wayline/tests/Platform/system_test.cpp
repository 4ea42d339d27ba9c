/*
 * Checks the system object that the platform hands out through Get(): device identifier, storage
 * roots, disk space, free memory, small fixed values and language. Settings made by one call are
 * read back by later ones, so the order inside a test matters. Memory figures and the language can
 * come from a temporary file and a fake host, which are detached again before their test ends.
 */
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/DString.h"
#include "Platform/LanguageCode.h"
#include "Platform/System.h"
#include "platform_fixture.h"
#include "support/meminfo_file.h"

using testing_platform::PlatformTest;

using SystemTest = PlatformTest;

namespace {
std::u16string W(const tq7PWString& s) { return std::u16string(s.GetString()); }
tq7PSystem* Sys() { return tq7PSystem::Get(); }
}  // namespace

TEST_F(SystemTest, DeviceIdIsUpperCasedAndPaddedTo16) {
  EXPECT_EQ(16u, std::string(Sys()->GetDeviceId()).size());  // the built-in default
  Sys()->SetDeviceId(u"abc12", 5);
  EXPECT_STREQ("00000000000ABC12", Sys()->GetDeviceId());
  // 16 is a minimum length: 20 characters are kept whole.
  Sys()->SetDeviceId(u"356938035643809abcde", 20);
  EXPECT_STREQ("356938035643809ABCDE", Sys()->GetDeviceId());
  // The padding counts characters, not bytes: one é gets 15 zeros, and the identifier is 17 bytes
  // long in UTF-8.
  Sys()->SetDeviceId(u"\u00e9", 1);  // only ASCII letters change
  EXPECT_STREQ("000000000000000\xC3\xA9", Sys()->GetDeviceId());
}

// The identifier online requests carry is the device identifier stored last,
// not a constant of the build.
TEST_F(SystemTest, TheIdentifierOfOnlineRequestsIsTheStoredDeviceIdentifier) {
  EXPECT_STREQ(Sys()->GetDeviceId(), tq7PSystem::GetFixedIdentifier());  // the built-in default
  Sys()->SetDeviceId(u"a1b2c3", 6);
  EXPECT_STREQ("0000000000A1B2C3", tq7PSystem::GetFixedIdentifier());
  Sys()->SetDeviceId(u"356938035643809", 15);
  EXPECT_STREQ("0356938035643809", tq7PSystem::GetFixedIdentifier());
}

TEST_F(SystemTest, RootsAndTheirFlagsChooseTheBasePath) {
  // A root comes with its length and a flag. "/a/data" gets the missing slash at its end, while
  // "/sd/data/" keeps its own.
  ASSERT_EQ(1, Sys()->SetPaths(u"/a/data", 7, false, u"/sd/data/", 9, true));
  tq7PWString out;
  // With true as the last argument the flag decides: root A is asked for, but root B carries the
  // flag and is returned. With false the root asked for is used.
  EXPECT_EQ(tq7PSystem::ertRootB, Sys()->GetAppResBasePathNS(out, tq7PSystem::ertRootA, true));
  EXPECT_EQ(u"/sd/data/", W(out));
  EXPECT_EQ(tq7PSystem::ertRootA, Sys()->GetAppResBasePathNS(out, tq7PSystem::ertRootA, false));
  EXPECT_EQ(u"/a/data/", W(out));
  EXPECT_EQ(tq7PSystem::ertRootB, tq7PSystem::GetAppResBasePath(out, tq7PSystem::ertRootB, false));
  EXPECT_EQ(u"/sd/data/", W(out));
  EXPECT_EQ(tq7PSystem::ertNone,
            Sys()->GetAppResBasePathNS(out, static_cast<tq7PSystem::EResourceType>(2), false));
  EXPECT_EQ(u"", W(out));
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "GetAppResBasePath: Invalid resource type"));

  EXPECT_EQ(1, Sys()->GetStoragePath(1, out));
  EXPECT_EQ(u"/a/data/", W(out));
  EXPECT_EQ(1, Sys()->GetStoragePath(3, out));
  EXPECT_EQ(u"/sd/data/", W(out));
  // Number 1 stands for root A and 3 for root B; 2 is refused with 0, and the output is cleared so
  // that no old path remains.
  EXPECT_EQ(0, Sys()->GetStoragePath(2, out));
  EXPECT_EQ(u"", W(out));
  EXPECT_FALSE(Sys()->IsPathFlagSet(1));
  EXPECT_TRUE(Sys()->IsPathFlagSet(3));
  EXPECT_FALSE(Sys()->IsPathFlagSet(0));

  EXPECT_EQ(tq7PSystem::ertRootB, Sys()->GetResourceTypeOfPath(tq7PWString(u"/sd/data/Maps/x.map")));
  EXPECT_EQ(tq7PSystem::ertRootA, Sys()->GetResourceTypeOfPath(tq7PWString(u"/a/data/x")));
  EXPECT_EQ(tq7PSystem::ertNone, Sys()->GetResourceTypeOfPath(tq7PWString(u"/other")));
}

TEST_F(SystemTest, WithoutFlagsOrRootsNothingIsChosen) {
  tq7PWString out(u"stale");
  EXPECT_EQ(tq7PSystem::ertNone, Sys()->GetAppResBasePathNS(out, tq7PSystem::ertRootA, false));
  EXPECT_EQ(u"", W(out));
  Sys()->SetPaths(u"", 0, false, nullptr, 0, false);
  // Root B was given as null, so the request falls back to root A.
  EXPECT_EQ(tq7PSystem::ertRootA, Sys()->GetAppResBasePathNS(out, tq7PSystem::ertRootB, false));
  EXPECT_EQ(u"/", W(out));  // an empty root becomes "/"
  EXPECT_EQ(tq7PSystem::ertNone, Sys()->GetAppResBasePathNS(out, tq7PSystem::ertRootA, true));
  // The longer root is tried first when one lies inside the other.
  Sys()->SetPaths(u"/data", 5, false, u"/data/card", 10, false);
  // "/data/card/f" begins with both roots; trying the shorter one first would return root A.
  EXPECT_EQ(tq7PSystem::ertRootB, Sys()->GetResourceTypeOfPath(tq7PWString(u"/data/card/f")));
  EXPECT_EQ(tq7PSystem::ertRootA, Sys()->GetResourceTypeOfPath(tq7PWString(u"/data/f")));
}

TEST_F(SystemTest, DiskSpaceOfAMissingFileIsItsNearestExistingFolders) {
  char dir[] = "/tmp/tq7sysXXXXXX";
  ASSERT_NE(nullptr, mkdtemp(dir));
  std::string missing = std::string(dir) + "/not/yet/there.bin";
  tq7PWString wmissing(missing.c_str());
  tq7PWString wdir(dir);
  // The total is compared because it holds still, while free space can change between two calls. A
  // value with all bits set marks a failure.
  uint64 total = Sys()->GetDiskSpace(wdir.GetString(), 1);
  EXPECT_NE(~uint64(0), total);
  EXPECT_GT(total, 0u);
  EXPECT_EQ(total, Sys()->GetDiskSpace(wmissing.GetString(), 1));
  uint64 avail = Sys()->GetFreeDiskSpace(wmissing.GetString());
  EXPECT_LE(avail, total);
  EXPECT_EQ(~uint64(0), Sys()->GetDiskSpace(wdir.GetString(), 2));
  Sys()->SetPaths(wdir.GetString(), wdir.GetLength(), false, nullptr, 0, false);
  EXPECT_LE(Sys()->GetFreeSpaceOfResourceType(tq7PSystem::ertRootA), total);
  rmdir(dir);
}

TEST_F(SystemTest, FreeMemoryAddsFreeAndInactiveByName) {
  char path[] = "/tmp/tq7meminfoXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const char text[] =
      "MemTotal:        2000000 kB\n"
      "MemFree:          150000 kB\n"
      "MemAvailable:     900000 kB\n"
      "Buffers:           10000 kB\n"
      "Cached:           300000 kB\n"
      "SwapCached:            0 kB\n"
      "Active:           500000 kB\n"
      "Inactive:         250000 kB\n";
  ASSERT_EQ(ssize_t(sizeof text - 1), write(fd, text, sizeof text - 1));
  close(fd);
  wayline_test::ReadMemInfoFrom(path);
  // MemFree and Inactive add up to 400000 kB, or 409600000 bytes. MemAvailable and Active are not
  // counted, although their names are close.
  EXPECT_EQ((150000ull + 250000ull) * 1024, tq7PSystem::GetFreeMemory());
  wayline_test::ReadMemInfoFrom("/nonexistent/meminfo");
  EXPECT_EQ(0u, tq7PSystem::GetFreeMemory());
  // Null ends the use of a substitute file, so later tests do not read a path that is gone.
  wayline_test::ReadMemInfoFrom(nullptr);
  EXPECT_GT(tq7PSystem::GetFreeMemory(), 0u);
  unlink(path);
}

TEST_F(SystemTest, SmallFacts) {
  timeval tv;
  gettimeofday(&tv, nullptr);
  uint64 now = uint64(tv.tv_sec) * 1000000 + uint64(tv.tv_usec);
  // The argument is in microseconds: 1500 back is 1.5 ms, so at least 1 is expected. The upper
  // bound leaves room for a slow machine.
  int32 ms = tq7PSystem::GetElapsedMs(now - 1500);
  EXPECT_GE(ms, 1);
  EXPECT_LE(ms, 100);
  EXPECT_EQ(512u, Sys()->GetFileBlockSize());
  EXPECT_EQ(0u, Sys()->GetByteOrder());
  EXPECT_EQ(2u, Sys()->GetGranularityShift());
  EXPECT_EQ(4u, Sys()->GetNearlyFullUnit());
  EXPECT_EQ(12u, Sys()->GetConfigValue());
  EXPECT_EQ(0u, Sys()->CompactMemory());
  EXPECT_STREQ("C", std::setlocale(LC_NUMERIC, nullptr));  // numbers keep '.'
  char num[16];
  std::snprintf(num, sizeof num, "%.1f", 2.5);
  EXPECT_STREQ("2.5", num);
  EXPECT_EQ(0, Sys()->GetLastFailure());
  Sys()->SetLastFailure(1);
  EXPECT_EQ(1, Sys()->GetLastFailure());
}

TEST_F(SystemTest, CurrentLanguageComesFromTheHost) {
  TLanguageCode code;
  tq7PSystem::GetCurrentLanguage(code);
  // Without a host the language is "eng", with region and script at 0.
  EXPECT_EQ(TLanguageCode::Letters("eng"), code.language);
  EXPECT_EQ(0u, code.region);
  EXPECT_EQ(0u, code.script);
  testing_platform::FakeHost host;
  host.language = TLanguageCode("deu-AUT");
  host.hasLanguage = true;
  tq7Platform::SetExternalFunctions(&host);
  tq7PSystem::GetCurrentLanguage(code);
  EXPECT_EQ(TLanguageCode::Letters("AUT"), code.region);
  // The host is a local object, so it has to be unregistered before it goes out of scope.
  tq7Platform::SetExternalFunctions(nullptr);
}
