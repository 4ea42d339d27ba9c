#include <sys/stat.h>

#include <atomic>
#include <thread>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "Platform/Streams/FileStream.h"
#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/TQ7Platform.h"
#include "Platform/TQ7Time.h"
#include "streams_fixture.h"
#include "support/clock_calls.h"
#include "support/network_client_events.h"
#include "support/traffic_counts_listener.h"

using namespace streams_test;

namespace {

class RegistriesTest : public StreamsTest {
 protected:
  void TearDown() override {
    wayline_test::SetNowFunction(nullptr);
    StreamsTest::TearDown();
  }
  static bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
  }
  static std::atomic<int64>& Now() {
    static std::atomic<int64> now{0};
    return now;
  }
  static int64 FakeNow() { return Now().load(); }
  // A name no resolver knows, taught to share's DNS cache as 127.0.0.1 (a
  // transfer through the share with the name given in advance).
  static constexpr const char* kTaughtUrl = "http://wayline-share.invalid:1/";
  static void Teach(CURLSH* share) {
    CURL* easy = curl_easy_init();
    ASSERT_NE(nullptr, easy);
    curl_slist* resolve = curl_slist_append(nullptr, "wayline-share.invalid:1:127.0.0.1");
    curl_easy_setopt(easy, CURLOPT_SHARE, share);
    curl_easy_setopt(easy, CURLOPT_RESOLVE, resolve);
    curl_easy_setopt(easy, CURLOPT_URL, kTaughtUrl);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, 500L);
    EXPECT_EQ(CURLE_COULDNT_CONNECT, curl_easy_perform(easy));  // nothing listens on port 1
    curl_easy_cleanup(easy);
    curl_slist_free_all(resolve);
  }
  // Whether share's DNS cache gives the taught name: the transfer then gets
  // as far as the connection, else the name does not resolve.
  static bool Knows(CURLSH* share) {
    CURL* easy = curl_easy_init();
    if (!easy) return false;
    curl_easy_setopt(easy, CURLOPT_SHARE, share);
    curl_easy_setopt(easy, CURLOPT_URL, kTaughtUrl);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, 500L);
    const CURLcode result = curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    EXPECT_TRUE(result == CURLE_COULDNT_CONNECT || result == CURLE_COULDNT_RESOLVE_HOST) << result;
    return result == CURLE_COULDNT_CONNECT;
  }
};

TEST_F(RegistriesTest, MoveSuspendsAndResumesEveryStreamOnThePath) {
  std::string from = rootA + "old.bin", to = rootA + "new.bin";
  WriteAll(from, {1, 2, 3, 4, 5, 6, 7, 8});
  std::u16string wf = W(from), wt = W(to);
  tq7PBinFile a(wf.c_str(), 4), b(wf.c_str(), 2);
  std::u16string other = W(rootA + "other.bin");
  tq7PBinFile c(other.c_str(), 5);
  a.Seek(2, 0);
  b.Seek(5, 0);
  EXPECT_EQ(1, tq7Platform::MoveActiveFile(wf.c_str(), wt.c_str(), true));
  EXPECT_FALSE(Exists(from));
  EXPECT_TRUE(Exists(to));
  EXPECT_EQ(std::u16string(wt), std::u16string(a.GetPath().GetString()));
  EXPECT_EQ(std::u16string(wt), std::u16string(b.GetPath().GetString()));
  EXPECT_EQ(std::u16string(other), std::u16string(c.GetPath().GetString()));
  uint8 x = 0, y = 0;
  EXPECT_EQ(1u, a.ReadUInt8(&x));
  EXPECT_EQ(1u, b.ReadUInt8(&y));
  EXPECT_EQ(3, x);
  EXPECT_EQ(6, y);
  // Resumed, all three stay registered: the next moves take each along.
  EXPECT_EQ(1, tq7Platform::MoveActiveFile(wt.c_str(), wf.c_str(), true));
  std::u16string moved = W(rootA + "other2.bin");
  EXPECT_EQ(1, tq7Platform::MoveActiveFile(other.c_str(), moved.c_str(), true));
  EXPECT_EQ(std::u16string(wf), std::u16string(a.GetPath().GetString()));
  EXPECT_EQ(std::u16string(wf), std::u16string(b.GetPath().GetString()));
  EXPECT_EQ(std::u16string(moved), std::u16string(c.GetPath().GetString()));
  EXPECT_EQ(1u, a.ReadUInt8(&x));
  EXPECT_EQ(4, x);
}

// A file copied to another storage: the original goes and its streams read
// on from the copy at their positions.
TEST_F(RegistriesTest, ACopiedFileTakesOverTheStreamsOfTheOriginal) {
  std::string from = rootA + "map.bin", to = rootA + "copy.bin";
  WriteAll(from, {1, 2, 3, 4, 5, 6});
  WriteAll(to, {1, 2, 3, 4, 5, 6});
  std::u16string wf = W(from), wt = W(to);
  tq7PBinFile a(wf.c_str(), 2);
  a.Seek(4, 0);
  EXPECT_EQ(1, tq7Platform::MoveActiveFile(wf.c_str(), wt.c_str(), false));
  EXPECT_FALSE(Exists(from));
  EXPECT_TRUE(Exists(to));
  EXPECT_EQ(std::u16string(wt), std::u16string(a.GetPath().GetString()));
  uint8 x = 0;
  EXPECT_EQ(1u, a.ReadUInt8(&x));
  EXPECT_EQ(5, x);
  // Without a copy to go to nothing is deleted.
  EXPECT_EQ(0, tq7PRegistries::MoveOrDeleteOpenFile(wt.c_str(), nullptr, tq7PRegistries::kModeCopied));
  EXPECT_TRUE(Exists(to));
}

TEST_F(RegistriesTest, FailedMoveLeavesTheStreamsSuspended) {
  std::string from = rootA + "f.bin";
  WriteAll(from, {9});
  std::u16string wf = W(from);
  std::u16string bad = W(rootA + "no/such/dir/f.bin");
  tq7PBinFile a(wf.c_str(), 2);
  ClearError();
  EXPECT_EQ(0, tq7PRegistries::MoveOrDeleteOpenFile(wf.c_str(), bad.c_str(), tq7PRegistries::kModeMove));
  EXPECT_EQ(1, ErrorType());
  EXPECT_EQ(1, a.GetState());
  uint8 v = 0;
  EXPECT_EQ(1u, a.ReadUInt8(&v));  // re-opens on its next access
  EXPECT_EQ(9, v);
}

TEST_F(RegistriesTest, DeleteClosesTheStreamsInsteadOfRecreatingTheFile) {
  std::string path = rootA + "gone.bin";
  std::u16string wp = W(path);
  tq7PBinFile writer(wp.c_str(), 3);
  writer.WriteString("abc");
  tq7PBinFile appender(wp.c_str(), 6);
  EXPECT_EQ(1, tq7PRegistries::MoveOrDeleteOpenFile(wp.c_str(), nullptr, tq7PRegistries::kModeDelete));
  EXPECT_FALSE(Exists(path));
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_FALSE(appender.IsOpen());
  EXPECT_EQ(0u, writer.WriteChar('x'));
  EXPECT_EQ(0u, appender.WriteChar('x'));
  EXPECT_FALSE(Exists(path));
  // Closed, they left the registry: a file made anew on the path and moved
  // takes neither along.
  WriteAll(path, {1});
  std::u16string moved = W(rootA + "moved.bin");
  EXPECT_EQ(1, tq7Platform::MoveActiveFile(wp.c_str(), moved.c_str(), true));
  EXPECT_EQ(wp, std::u16string(writer.GetPath().GetString()));
  EXPECT_EQ(wp, std::u16string(appender.GetPath().GetString()));
  EXPECT_FALSE(writer.IsOpen());
}

TEST_F(RegistriesTest, WithoutRegistriesAMoveIsAPlainMove) {
  tq7PRegistries::Shutdown();
  std::string from = rootA + "p.bin", to = rootA + "q.bin";
  WriteAll(from, {1});
  std::u16string wf = W(from), wt = W(to);
  EXPECT_TRUE(tq7PRegistries::SuspendActiveFiles());
  EXPECT_EQ(1, tq7PRegistries::MoveOrDeleteOpenFile(wf.c_str(), wt.c_str(), 1));
  EXPECT_TRUE(Exists(to));
  EXPECT_EQ(0, tq7PRegistries::GetNetworkValue());
  EXPECT_EQ(nullptr, tq7PRegistries::GetTrafficCounter());
  tq7PBinFile f(wt.c_str(), 2);  // opens without a list
  EXPECT_TRUE(f.IsOpen());
  ASSERT_EQ(1, tq7PRegistries::Init());
}

TEST_F(RegistriesTest, SuspendActiveFilesOnlyTouchesRootB) {
  std::u16string pa = W(rootA + "a.bin"), pb = W(rootB + "b.bin");
  tq7PBinFile fa(pa.c_str(), 5), fb(pb.c_str(), 5);
  fb.WriteUInt32(42);
  EXPECT_TRUE(tq7PRegistries::SuspendActiveFiles());
  EXPECT_EQ(5, fa.GetState());
  EXPECT_EQ(1, fb.GetState());
  EXPECT_EQ(4, fb.GetSavedPosition());
  EXPECT_EQ(1u, fb.SeekToBegin());
  uint32 v = 0;
  EXPECT_EQ(1u, fb.ReadUInt32(&v));
  EXPECT_EQ(42u, v);
  // Re-opened for reading and writing: a write after positioning back
  // patches the bytes in place instead of going to the end.
  EXPECT_EQ(1u, fb.SeekToBegin());
  EXPECT_EQ(1u, fb.WriteUInt32(7));
  fb.Close();
  std::ifstream in(rootB + "b.bin", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(std::string("\x07\0\0\0", 4), bytes);
}

TEST_F(RegistriesTest, SuspendFailureIsLoggedAndStopsTheRound) {
  SetRoots(rootA, "/dev/");
  tq7PBinFile full;
  ASSERT_EQ(1u, full.Open(u"/dev/full", 3, 0, 0));
  ASSERT_EQ(1u, full.WriteUInt32(1));  // still in the C library's buffer
  EXPECT_FALSE(tq7PRegistries::SuspendActiveFiles());
  EXPECT_EQ(1, log->Count("SuspendActiveFiles - Failed to suspend /dev/full"));
  EXPECT_EQ(1, log->Count("static bool tq7Platform::SuspendActiveFiles()"));
}

TEST_F(RegistriesTest, ClosingAnActiveFileClosesTheFirstMatch) {
  std::u16string p = W(rootA + "c.bin");
  tq7PBinFile a(p.c_str(), 5), b(p.c_str(), 4);
  std::u16string upper = W(rootA + "C.bin");
  tq7Platform::CloseActiveFile(upper.c_str());
  EXPECT_TRUE(a.IsOpen());
  tq7Platform::CloseActiveFile(p.c_str());
  EXPECT_FALSE(a.IsOpen());
  EXPECT_TRUE(b.IsOpen());
  // The closed one left the registry: the next close by name reaches b.
  tq7Platform::CloseActiveFile(p.c_str());
  EXPECT_FALSE(b.IsOpen());
}

TEST_F(RegistriesTest, NetworkValueIsSetOnce) {
  EXPECT_EQ(0, tq7PRegistries::GetNetworkValue());
  tq7PRegistries::SetNetworkValue(5);
  tq7PRegistries::SetNetworkValue(7);
  EXPECT_EQ(5, tq7PRegistries::GetNetworkValue());
}

TEST_F(RegistriesTest, ProxySettings) {
  tq7PAString host("x");
  int32 port = 1, type = 1;
  tq7PRegistries::GetProxy(host, port, type);
  EXPECT_TRUE(host.IsEmpty());
  EXPECT_EQ(0, port);
  std::string longHost(300, 'h');
  longHost[253] = 'E';
  tq7PRegistries::SetProxy(longHost.c_str(), 8080, 1);
  tq7PRegistries::GetProxy(host, port, type);
  EXPECT_EQ(254u, host.GetLength());
  EXPECT_EQ('E', host.GetString()[253]);
  EXPECT_EQ(8080, port);
  EXPECT_EQ(1, type);
  tq7PRegistries::SetProxy("", 3128, 0);
  tq7PRegistries::GetProxy(host, port, type);
  EXPECT_TRUE(host.IsEmpty());
  EXPECT_EQ(0, port);
  EXPECT_EQ(0, type);
  tq7PRegistries::SetProxy("proxy.local", 3128, 0);
  tq7PRegistries::GetProxy(host, port, type);
  EXPECT_STREQ("proxy.local", host.GetString());
  tq7PRegistries::SetProxy(nullptr, 1, 1);
  tq7PRegistries::GetProxy(host, port, type);
  EXPECT_TRUE(host.IsEmpty());
}

using CountingListener = wayline_test::TrafficCountsListener;

TEST_F(RegistriesTest, TrafficIsReportedAtMostEveryHalfSecond) {
  Now() = 1000000000;
  wayline_test::SetNowFunction(&FakeNow);
  tq7PTrafficCounter* c = tq7PRegistries::GetTrafficCounter();
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(c, tq7PRegistries::GetTrafficCounter());
  CountingListener l;
  c->AddSent(2000);
  c->Report();  // nobody listens: nothing is told
  c->SetListener(&l);
  Now() += 500000;
  c->Report();
  EXPECT_EQ(1, l.calls);
  EXPECT_EQ(1, l.sent);
  // Told once: without new traffic nothing more is told, however long.
  Now() += 500000;
  c->Report();
  EXPECT_EQ(1, l.calls);

  // 600 more bytes stay below the threshold; 1,200 pass it.
  c->AddSent(600);
  Now() += 500000;
  c->Report();
  EXPECT_EQ(1, l.calls);
  c->AddSent(600);
  c->Report();
  EXPECT_EQ(2, l.calls);
  EXPECT_EQ(3200 / 1024, l.sent);
  // At most every half second.
  c->AddSent(2000);
  Now() += 499999;
  c->Report();
  EXPECT_EQ(2, l.calls);
  Now() += 1;
  c->Report();
  EXPECT_EQ(3, l.calls);
  EXPECT_EQ(5200 / 1024, l.sent);
  EXPECT_EQ(0, l.received);
  c->AddReceived(1025);
  Now() += 600000;
  c->Report();
  EXPECT_EQ(4, l.calls);
  EXPECT_EQ(1, l.received);
  c->SetListener(nullptr);
}

using FakeClient = wayline_test::NetworkClientEvents;

TEST_F(RegistriesTest, NotifyResetsClientsAndCancelsOnStateOne) {
  FakeClient a, b;
  tq7PRegistries::RegisterNetworkClient(&a);
  tq7PRegistries::RegisterNetworkClient(&b);
  tq7PRegistries::RegisterNetworkClient(&b);
  tq7PRegistries::NotifyNetworkClients(0, 0);
  tq7PRegistries::NotifyNetworkClients(1, -24);
  std::vector<std::string> expected = {"reset", "reset", "cancel 1 -24"};
  EXPECT_EQ(expected, a.events);
  EXPECT_EQ(expected, b.events);
  tq7PRegistries::UnregisterNetworkClient(&a);
  tq7PRegistries::NotifyNetworkClients(0, 0);
  EXPECT_EQ(3u, a.events.size());
  EXPECT_EQ(4u, b.events.size());
  tq7PRegistries::UnregisterNetworkClient(&b);
}

// A network change renews the DNS cache: the share a transfer holds keeps
// what it learnt until released, the next transfer gets a share that
// resolves afresh. (A share never dropped is a leak the address checks'
// leak report shows.)
TEST_F(RegistriesTest, DnsShareOutlivesANotifyWhileInUse) {
  CURLSH* first = tq7PRegistries::AcquireDnsShare();
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(first, tq7PRegistries::AcquireDnsShare());
  tq7PRegistries::AddRefDnsShare(first);  // a transfer holds it
  Teach(first);
  EXPECT_TRUE(Knows(first));
  tq7PRegistries::NotifyNetworkClients(0, 0);
  EXPECT_TRUE(Knows(first)) << "the held share stays whole";
  CURLSH* second = tq7PRegistries::AcquireDnsShare();
  ASSERT_NE(nullptr, second);
  EXPECT_NE(first, second);
  EXPECT_FALSE(Knows(second)) << "the next transfer resolves afresh";
  EXPECT_EQ(second, tq7PRegistries::AcquireDnsShare());
  tq7PRegistries::ReleaseDnsShare(first);
  EXPECT_EQ(second, tq7PRegistries::AcquireDnsShare()) << "the dropped share is not handed out again";
  // An unused valid share is dropped at once: the next one is new.
  Teach(second);
  EXPECT_TRUE(Knows(second));
  tq7PRegistries::NotifyNetworkClients(0, 0);
  CURLSH* third = tq7PRegistries::AcquireDnsShare();
  ASSERT_NE(nullptr, third);
  EXPECT_FALSE(Knows(third));
}

TEST_F(RegistriesTest, AShareHeldAtShutdownLastsUntilItsHolderLetsGo) {
  CURLSH* share = tq7PRegistries::AcquireHeldDnsShare();
  ASSERT_NE(nullptr, share);
  CURL* easy = curl_easy_init();
  ASSERT_NE(nullptr, easy);
  ASSERT_EQ(CURLE_OK, curl_easy_setopt(easy, CURLOPT_SHARE, share));
  Teach(share);
  tq7PRegistries::Shutdown();
  // The engine's handle still resolves through the share's lock.
  curl_easy_setopt(easy, CURLOPT_URL, "http://localhost:1/");
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, 500L);
  EXPECT_NE(CURLE_OK, curl_easy_perform(easy));
  curl_easy_cleanup(easy);
  EXPECT_TRUE(Knows(share)) << "the orphan keeps what it learnt";
  tq7PRegistries::ReleaseDnsShare(share);
  // A second release of a share already gone changes nothing.
  tq7PRegistries::ReleaseDnsShare(share);
  ASSERT_EQ(1, tq7PRegistries::Init());
  // The new registries list no share of the old ones: the first transfer
  // gets one that resolves afresh.
  CURLSH* fresh = tq7PRegistries::AcquireDnsShare();
  ASSERT_NE(nullptr, fresh);
  EXPECT_FALSE(Knows(fresh));
}

TEST_F(RegistriesTest, FilesRegisterFromSeveralThreadsWhileTheListIsSuspendedWithNoUseAfterFree) {
  std::u16string pb = W(rootB + "shared.bin");
  tq7PBinFile onB(pb.c_str(), 5);
  std::vector<std::thread> threads;
  std::atomic<int> opened{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      std::u16string p = W(rootA + "t" + std::to_string(t) + ".bin");
      for (int i = 0; i < 100; ++i) {
        tq7PBinFile f(p.c_str(), 5);
        if (f.IsOpen()) ++opened;
        f.WriteUInt32(uint32(i));
      }
    });
  }
  for (int i = 0; i < 50; ++i) {
    EXPECT_TRUE(tq7PRegistries::SuspendActiveFiles());
    onB.WriteUInt8(1);  // re-opens
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(400, opened.load());
  // The threads' files all left the registry as they went (a close by name
  // walks the list and would read a freed one); the one on B is still there.
  for (int t = 0; t < 4; ++t) {
    std::u16string p = W(rootA + "t" + std::to_string(t) + ".bin");
    tq7Platform::CloseActiveFile(p.c_str());
  }
  EXPECT_TRUE(onB.IsOpen());
  tq7Platform::CloseActiveFile(pb.c_str());
  EXPECT_FALSE(onB.IsOpen());
}

}  // namespace
