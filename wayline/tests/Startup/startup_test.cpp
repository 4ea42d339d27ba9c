// Platform start-up and shutdown with the members of every layer: the real
// members, their order (instrumented stand-ins), a thread pool that cannot
// start all its workers, use counts and the download manager.
#include <dlfcn.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include <atomic>
#include <string>
#include <vector>

#include "Platform/BlockAlloc.h"
#include "Platform/CVG/CVGRenderer.h"
#include "Platform/Imaging/ThickLineEngine.h"
#include "Platform/Internet/HTTPConnectionPool.h"
#include "Platform/Internet/NotificationsManager.h"
#include "Platform/Logger.h"
#include "Platform/Startup/PlatformMembers.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/System.h"
#include "Platform/Text/RegExp.h"
#include "Platform/ThreadsPool.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Platform.h"
#include "Platform/Timers.h"
#include "../Platform/platform_fixture.h"
#include "support/http_transfer_recorder.h"

// Thread creation that refuses once a given number of threads was created.
namespace {
std::atomic<int> g_threadsLeft{-1};  // -1: no limit
}

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* arg) noexcept {
  typedef int (*CreateFn)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static CreateFn real = reinterpret_cast<CreateFn>(dlsym(RTLD_NEXT, "pthread_create"));
  int left = g_threadsLeft.load();
  while (left >= 0) {
    if (left == 0) return EAGAIN;
    if (g_threadsLeft.compare_exchange_weak(left, left - 1)) break;
  }
  return real(thread, attr, start, arg);
}

namespace {

// Instrumented members: each notes its name and what the record held then.
std::vector<std::string> g_events;
int g_downloadFailures = 0;

// Every case starts as a fresh process does: no member hooks, no file
// finder, no notes, no thread limit; the calling thread's signal mask (a
// shutdown blocks the alarm signal) is given back at the end.
class PlatformStartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    pthread_sigmask(SIG_SETMASK, nullptr, &m_mask);
    Forget();
  }
  void TearDown() override {
    if (tq7Platform::IsInitialized()) ADD_FAILURE() << "the case left the platform started";
    Forget();
    pthread_sigmask(SIG_SETMASK, &m_mask, nullptr);
  }

 private:
  static void Forget() {
    for (uint32 member = 0; member < TQ7_MEMBER_COUNT; ++member) tq7Platform::SetMemberHooks(member, {nullptr, nullptr});
    tq7PSystem::SetFindFileHandler(nullptr);
    g_events.clear();
    g_downloadFailures = 0;
    g_threadsLeft = -1;
  }
  sigset_t m_mask;
};

// No member of the layers above the spine is left behind.
void ExpectNoMembers() {
  EXPECT_FALSE(tq7Platform::IsInitialized());
  EXPECT_EQ(nullptr, _PThickLineShared::Get());
  EXPECT_EQ(nullptr, CCVGRenderer::GetShared());
  EXPECT_EQ(nullptr, tq7PNotificationsManager::GetInstance());
  EXPECT_FALSE(tq7PRegistries::IsActive());
  EXPECT_EQ(nullptr, tq7Platform::GetDownloadManager());
  EXPECT_EQ(nullptr, tq7Platform::GetMember(TQ7_MEMBER_CVG_RENDERER));
  EXPECT_EQ(nullptr, tq7Platform::GetConnectionPool());
}

// The pool's own channel starts a thread of its own: the limit is armed
// after it, so that only the workers count.
int32 ArmFourThreads(void**) {
  g_threadsLeft = 4;
  return 1;
}

TEST_F(PlatformStartUp, MakesEveryMemberAndShutdownRemovesThem) {
  TQ7InstallPlatformMembers();
  testing_platform::FailingHeap::CountBlocks(3073);  // the work buffer
  ASSERT_EQ(1, tq7Platform::Init(0));
  EXPECT_EQ(1, testing_platform::FailingHeap::Calls().load());
  testing_platform::FailingHeap::Remove();
  tq7Platform* p = tq7Platform::Get();
  EXPECT_NE(nullptr, p->GetMemMgr());
  EXPECT_NE(nullptr, p->GetSystem());
  EXPECT_NE(nullptr, p->GetLogger());
  EXPECT_EQ(524288u, tq7Platform::GetScratchBufferSize(0));
  ASSERT_NE(nullptr, tq7Platform::GetBlockAllocMgr());
  {
    // Blocks of the platform's manager are at least 65,536 bytes.
    tq7PBlockDesc* small = tq7Platform::GetBlockAllocMgr()->AcquireBlock(10);
    ASSERT_NE(nullptr, small);
    EXPECT_EQ(65536u, small->Size());
    tq7Platform::GetBlockAllocMgr()->ReleaseBlock(small);
  }
  EXPECT_NE(nullptr, _PThickLineShared::Get());
  EXPECT_EQ(_PThickLineShared::Get(), tq7Platform::GetMember(TQ7_MEMBER_THICK_LINE));
  ASSERT_NE(nullptr, CCVGRenderer::GetShared());
  EXPECT_EQ(CCVGRenderer::GetShared(), tq7Platform::GetMember(TQ7_MEMBER_CVG_RENDERER));
  EXPECT_NE(nullptr, tq7PNotificationsManager::GetInstance());
  EXPECT_TRUE(tq7PRegistries::IsActive());
  ASSERT_NE(nullptr, tq7Platform::GetConnectionPool());
  tq7PAString proxy("x");
  int32 port = -1, type = -1;
  tq7PRegistries::GetProxy(proxy, port, type);
  EXPECT_STREQ("", proxy.GetString());
  EXPECT_EQ(0, port);
  EXPECT_EQ(0, type);
  ASSERT_NE(nullptr, p->GetThreadsPool());
  EXPECT_EQ(5u, p->GetThreadsPool()->GetWorkerCount());

  // The regular expressions allocate through the engine memory manager.
  tq7PRegExp* re = tq7PRegExp::Create();
  ASSERT_NE(nullptr, re);
  re->SetPattern("a(b+)c");
  uint32 before = p->GetMemMgr()->GetUsage();
  ASSERT_EQ(1, re->Compile());
  EXPECT_GT(p->GetMemMgr()->GetUsage(), before);
  tq7PRegExp::Destroy(re);

  // The limit given to the memory manager is not enforced.
  void* big = TQ7Alloc(40u << 20);
  EXPECT_NE(nullptr, big);
  TQ7Free(big);

  tq7PDownloadManager* downloads = tq7Platform::GetDownloadManager();
  ASSERT_NE(nullptr, downloads);
  EXPECT_EQ(downloads, tq7Platform::GetDownloadManager());

  tq7Platform::Shutdown(0);
  ExpectNoMembers();
}

TEST_F(PlatformStartUp, UseCountsWithEveryMember) {
  TQ7InstallPlatformMembers();
  // Init(0), Init(1), Shutdown(1): counted 0, 1, 0 and torn down.
  ASSERT_EQ(1, tq7Platform::Init(0));
  ASSERT_EQ(1, tq7Platform::Init(1));
  tq7Platform::Shutdown(1);
  ExpectNoMembers();
  // Two Init(0) and one Shutdown(0).
  ASSERT_EQ(1, tq7Platform::Init(0));
  CCVGRenderer* renderer = CCVGRenderer::GetShared();
  ASSERT_EQ(1, tq7Platform::Init(0));
  EXPECT_EQ(renderer, CCVGRenderer::GetShared());
  tq7Platform::Shutdown(0);
  ExpectNoMembers();
  // Shutdown(1) at a count of 0 wraps the count and tears nothing down.
  ASSERT_EQ(1, tq7Platform::Init(0));
  tq7Platform::Shutdown(1);
  EXPECT_TRUE(tq7Platform::IsInitialized());
  EXPECT_NE(nullptr, CCVGRenderer::GetShared());
  tq7Platform::Shutdown(0);
  ExpectNoMembers();
}

TEST_F(PlatformStartUp, FourWorkersFailTheStartUpAndLeaveNothingPublished) {
  TQ7InstallPlatformMembers();
  tq7Platform::SetMemberHooks(TQ7_MEMBER_CONNECTION_POOL, {&ArmFourThreads, nullptr});
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    EXPECT_EQ(0, tq7Platform::Init(0));
    g_threadsLeft = -1;
    ExpectNoMembers();
    EXPECT_EQ(nullptr, tq7Platform::GetThreadData());
  }
  g_threadsLeft = 4;  // Create installs the real pool again: its channel counts too
  EXPECT_EQ(0, CStaticData::Create(nullptr));
  g_threadsLeft = -1;
  EXPECT_FALSE(CStaticData::Exists());
  ExpectNoMembers();

  ASSERT_EQ(1, tq7Platform::Init(0));
  EXPECT_EQ(5u, tq7Platform::Get()->GetThreadsPool()->GetWorkerCount());
  tq7Platform::Shutdown(0);
}

std::string Held() {
  tq7Platform* p = tq7Platform::Get();
  std::string s;
  if (!p) return "-";
  if (p->GetSystem()) s += "S";
  if (p->GetLogger()) s += "L";
  if (tq7Platform::GetBlockAllocMgr()) s += "B";
  if (p->GetEmptyWString()) s += "W";
  if (p->PeekTimerService()) s += "T";
  if (p->GetThreadsPool()) s += "P" + std::to_string(p->GetThreadsPool()->GetWorkerCount());
  return s;
}

template <int Member>
int32 MakeNoted(void** object) {
  g_events.push_back("make" + std::to_string(Member) + ":" + Held());
  if (Member == TQ7_MEMBER_DOWNLOAD_MANAGER && g_downloadFailures > 0) {
    --g_downloadFailures;
    return 0;
  }
  static int token;
  *object = &token;
  return 1;
}

template <int Member>
void DestroyNoted(void* object) {
  g_events.push_back("destroy" + std::to_string(Member) + ":" + Held() + (object ? "" : ":null"));
}

template <int Member>
void InstallNoted() {
  tq7Platform::SetMemberHooks(Member, {&MakeNoted<Member>, &DestroyNoted<Member>});
}

void InstallAllNoted() {
  InstallNoted<TQ7_MEMBER_REGISTRIES>();
  InstallNoted<TQ7_MEMBER_THICK_LINE>();
  InstallNoted<TQ7_MEMBER_CVG_RENDERER>();
  InstallNoted<TQ7_MEMBER_REGEXP>();
  InstallNoted<TQ7_MEMBER_CURL>();
  InstallNoted<TQ7_MEMBER_CONNECTION_POOL>();
  InstallNoted<TQ7_MEMBER_NOTIFICATIONS>();
  InstallNoted<TQ7_MEMBER_DOWNLOAD_MANAGER>();
}

TEST_F(PlatformStartUp, MembersAreMadeAndDestroyedInTheFixedOrder) {
  InstallAllNoted();
  ASSERT_EQ(1, tq7Platform::Init(0));
  const std::vector<std::string> made = {
      "make0:",          // active-file list: after the scratch buffer, before the work buffer
      "make1:SLB",       // thick-line area: after the block allocator
      "make2:SLB",       // CVG renderer
      "make3:SLBWT",     // regular expressions: after the timer service
      "make4:SLBWT",     // libcurl
      "make5:SLBWT",     // connection pool: before the thread pool
      "make6:SLBWTP5",   // notifications manager: after the five workers
  };
  EXPECT_EQ(made, g_events);
  g_events.clear();
  EXPECT_NE(nullptr, tq7Platform::GetDownloadManager());
  tq7Platform::Shutdown(0);
  const std::vector<std::string> destroyed = {
      "make7:SLBWTP5",       // the download manager, on first use
      "destroy3:SLBWTP5",    // the empty error string goes first
      "destroy5:SLBWT",      // connection pool: after the thread pool
      "destroy0:SLBWT",      // registries (their DNS shares) before libcurl
      "destroy4:SLBWT",
      "destroy7:SLBT",       // after the empty wide string
      "destroy6:SLBT",
      "destroy1:SLBT",
      "destroy2:SLBT",       // before the block allocator and the timer service
  };
  EXPECT_EQ(destroyed, g_events);
}

// The scratch buffer is there when the active-file list is made; the work
// buffer (3,073 bytes) comes after it, and a start-up that cannot make the
// work buffer fails, undoing the list and making nothing after it.
TEST_F(PlatformStartUp, ScratchBufferPrecedesTheActiveFileListAndTheWorkBufferFollowsIt) {
  using testing_platform::FailingHeap;
  tq7Platform::SetMemberHooks(TQ7_MEMBER_REGISTRIES, {
      [](void**) -> int32 {
        g_events.push_back(std::to_string(tq7Platform::GetScratchBufferSize(0)) + "/" +
                           std::to_string(FailingHeap::Calls().load()));
        return 1;
      },
      nullptr});
  FailingHeap::CountBlocks(3073);
  ASSERT_EQ(1, tq7Platform::Init(0));
  EXPECT_EQ(1, FailingHeap::Calls().load());
  FailingHeap::Remove();
  tq7Platform::Shutdown(0);
  EXPECT_EQ(std::vector<std::string>{"524288/0"}, g_events);

  g_events.clear();
  InstallAllNoted();
  FailingHeap::InstallForBlock(3073);
  EXPECT_EQ(0, tq7Platform::Init(0));
  FailingHeap::Remove();
  EXPECT_FALSE(tq7Platform::IsInitialized());
  EXPECT_EQ((std::vector<std::string>{"make0:", "destroy0:"}), g_events);
}

TEST_F(PlatformStartUp, FailedMemberUndoesTheMembersBeforeIt) {
  InstallAllNoted();
  tq7Platform::SetMemberHooks(TQ7_MEMBER_CURL, {[](void**) -> int32 { return 0; }, &DestroyNoted<4>});
  EXPECT_EQ(0, tq7Platform::Init(0));
  EXPECT_FALSE(tq7Platform::IsInitialized());
  const std::vector<std::string> expected = {
      "make0:", "make1:SLB", "make2:SLB", "make3:SLBWT",
      // libcurl refused: what was made goes in the shutdown's order
      "destroy3:SLBWT", "destroy0:SLBWT", "destroy1:SLBT", "destroy2:SLBT",
  };
  EXPECT_EQ(expected, g_events);
}

TEST_F(PlatformStartUp, DownloadManagerIsRetriedAfterAFailureAndGoneAfterShutdown) {
  InstallAllNoted();
  EXPECT_EQ(nullptr, tq7Platform::GetDownloadManager());  // no record
  ASSERT_EQ(1, tq7Platform::Init(0));
  g_events.clear();
  g_downloadFailures = 1;
  EXPECT_EQ(nullptr, tq7Platform::GetDownloadManager());
  EXPECT_NE(nullptr, tq7Platform::GetDownloadManager());
  EXPECT_NE(nullptr, tq7Platform::GetDownloadManager());
  EXPECT_EQ(2u, g_events.size());  // one failure, one success, then kept
  tq7Platform::Shutdown(0);
  EXPECT_FALSE(tq7Platform::IsInitialized());
  EXPECT_EQ(nullptr, tq7Platform::GetDownloadManager());
}

TEST_F(PlatformStartUp, FindFileGivesTheFirstSortedMatch) {
  char dir[] = "/tmp/tq7findXXXXXX";
  ASSERT_NE(nullptr, mkdtemp(dir));
  const std::string folder = std::string(dir) + "/";
  for (const char* name : {"b.txt", "a.txt", "c.dat"}) std::ofstream(folder + name) << "x";
  TQ7InstallPlatformMembers();
  ASSERT_EQ(1, tq7Platform::Init(0));
  tq7PSystem* system = tq7Platform::Get()->GetSystem();

  tq7PWString path;
  path.AssignUTF8(folder.c_str());
  EXPECT_EQ(1, system->FindFile(path, u"*.txt"));
  EXPECT_EQ(folder + "a.txt", std::string(tq7PAString(path.GetString()).GetString()));

  path.AssignUTF8(folder.c_str());
  EXPECT_EQ(0, system->FindFile(path, u"*.png"));
  EXPECT_EQ(folder, std::string(tq7PAString(path.GetString()).GetString()));
  tq7Platform::Shutdown(0);
  for (const char* name : {"b.txt", "a.txt", "c.dat"}) unlink((folder + name).c_str());
  rmdir(dir);
}

// The observer of a request the server never answers.
using SilentObserver = wayline_test::HttpTransferRecorder;

// Accepts the connections that arrive on the listening socket until none
// comes for the quiet time; they stay open (unanswered) in accepted.
int AcceptArrivals(int fd, std::vector<int>& accepted, int quietMs) {
  int n = 0;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, quietMs) != 1) return n;
    const int c = accept(fd, nullptr, nullptr);
    if (c < 0) return n;
    accepted.push_back(c);
    ++n;
  }
}

TEST_F(PlatformStartUp, ConnectionPoolHasFiveChannelsTwoPerOwnerAndTwentyQueued) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr));
  ASSERT_EQ(0, listen(fd, 64));
  socklen_t len = sizeof addr;
  ASSERT_EQ(0, getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len));
  const tq7PAString url(("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/silent").c_str());

  TQ7InstallPlatformMembers();
  ASSERT_EQ(1, tq7Platform::Init(0));
  HTTPConnectionPool* pool = tq7Platform::GetConnectionPool();
  ASSERT_NE(nullptr, pool);
  const uint32 owners[4] = {0x10000, 0x20000, 0x30000, 0x40000};
  for (uint32 owner : owners) pool->RegisterOwner(owner);
  std::vector<SilentObserver> observers(30);
  uint32 next = 0;
  auto request = [&](uint32 owner) {
    SilentObserver* o = &observers[next];
    return pool->Request(url, tq7PStreamPtr(), o, owner, ++next, false, nullptr, 30, 0, nullptr);
  };
  // Every channel connects to the server; the queued requests do not.
  std::vector<int> accepted;
  // Two channels for the first owner; its third request waits.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(1, request(owners[0]));
  EXPECT_EQ(2, AcceptArrivals(fd, accepted, 300));
  // Five channels at most: of three more requests one waits.
  for (int i = 0; i < 2; ++i) ASSERT_EQ(1, request(owners[1]));
  ASSERT_EQ(1, request(owners[2]));
  ASSERT_EQ(1, request(owners[2]));
  EXPECT_EQ(3, AcceptArrivals(fd, accepted, 300));
  // Twenty waiting at most: two wait already.
  for (int i = 0; i < 18; ++i) ASSERT_EQ(1, request(owners[3])) << i;
  EXPECT_EQ(0, request(owners[3]));
  EXPECT_EQ(0, AcceptArrivals(fd, accepted, 300));
  for (int c : accepted) close(c);
  close(fd);  // the waiting connections are reset
  tq7Platform::Shutdown(0);  // cancels and waits for the channels
}

TEST_F(PlatformStartUp, ShutdownBlocksTheAlarmSignalOfTheCallingThread) {
  sigset_t mask;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  ASSERT_FALSE(sigismember(&mask, SIGALRM));
  ASSERT_EQ(1, tq7Platform::Init(0));
  tq7Platform::Shutdown(0);
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  EXPECT_TRUE(sigismember(&mask, SIGALRM));
}

}  // namespace
