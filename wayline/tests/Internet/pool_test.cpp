/*
 * Runs requests through a connection pool against a loopback server and checks how it queues them,
 * picks channels, cancels, counts bytes and reports ends. The fixture makes a new pool with two
 * registered owners for each test, while the server lives for the whole suite. A request returns 1
 * when accepted and 0 when refused; its outcome then arrives at a Recorder from the engine's
 * thread, so tests wait on the recorder before reading its result. Slow replies keep channels busy
 * while the next requests are made, and the server's own connection count shows whether a channel
 * was reused.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Engine/ApiImpl/TransferStatistics.h"
#include "Platform/Internet/HTTPConnectionPool.h"
#include "Platform/Streams/MemStream.h"
#include "http_fixture.h"

namespace {

using testing_http::HttpTest;
using testing_http::Recorder;

// The two owners the fixture registers; a test that needs an unknown owner must use another
// number.
const uint32 kOwnerA = 0x30000, kOwnerB = 0x40001;
// Asks for 3000 bytes in steps of 300, ten pieces with a delay, so that requests made right after
// it overlap with it.
const char kSlow[] = "/bytes?n=3000&step=300&delay=30";

// Filled by the pool's callbacks on the engine's thread, hence the atomics. lastResult starts at 1
// so that a 0 can only come from a finished request. lastHost is a plain string and may be read
// only once the request has ended.
struct Totals {
  std::atomic<uint32> sent{0}, received{0};
  std::atomic<int> finished{0};
  std::atomic<int> lastResult{1};
  std::atomic<unsigned> lastOwner{0}, lastTag{0};
  std::string lastHost;
  void Sent(unsigned n) { sent += n; }
  void Received(unsigned n) { received += n; }
  void Finished(char const* host, int result, unsigned owner, unsigned tag) {
    lastHost = host;
    lastResult = result;
    lastOwner = owner;
    lastTag = tag;
    // Raised last, so whoever sees the new count also sees the values stored above.
    ++finished;
  }
};

// The connections the server has accepted, this request's own included.
int Connections(TestServer& server) {
  std::string body;
  // A new handle has no connection to reuse, so each call adds one to the count it reads. Two
  // calls with nothing between them differ by exactly 1.
  CURL* curl = curl_easy_init();
  if (!curl) return -1;
  curl_easy_setopt(curl, CURLOPT_URL, server.Url("/stats").c_str());
  // The plus sign turns the lambda into a plain function pointer; curl_easy_setopt takes variable
  // arguments and would not convert it by itself.
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
  });
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  const CURLcode code = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  return code == CURLE_OK ? atoi(body.c_str()) : -1;
}

class PoolTest : public HttpTest {
 protected:
  void SetUp() override {
    HttpTest::SetUp();
    pool = new HTTPConnectionPool(5);
    // The limits are channels in all, running requests per owner, and waiting requests: 5, 2 and
    // 20.
    pool->SetLimits(5, 2, 20);
    pool->RegisterOwner(kOwnerA);
    pool->RegisterOwner(kOwnerB);
  }
  void TearDown() override {
    // The pool goes before the base class shuts down the registries and the platform beneath it.
    delete pool;
    HttpTest::TearDown();
  }
  // Sends no body. Requests made with the default id share id 1, so a test that cancels by id must
  // pass its own.
  int Get(const std::string& path, HttpEngineObserver* o, uint32 owner = kOwnerA, uint32 id = 1) {
    return pool->Request(Url(path), tq7PStreamPtr(), o, owner, id, false, nullptr, 5, 0, nullptr);
  }
  // A short request while the slow ones occupy every channel: whether it
  // waited, i.e. completed only after one of them.
  bool WaitsForOneOf(std::initializer_list<Recorder*> slow) {
    Recorder late;
    // Made for owner B, which has at most one slow request running where this is used. The limit
    // of two per owner therefore cannot hold it back, and only a missing free channel can.
    if (Get("/bytes?n=10", &late, kOwnerB, 99) != 1 || !late.Wait()) return false;
    for (Recorder* r : slow) {
      // done is set on the engine's thread, so it is read under the recorder's lock.
      std::lock_guard<std::mutex> g(r->m);
      if (r->done) return true;
    }
    return false;
  }
  // The observer's completion has run; its channel is handed back to the
  // pool just after, on the engine's thread.
  static void WaitReleased() { usleep(100000); }
  HTTPConnectionPool* pool = nullptr;
};

TEST_F(PoolTest, PerOwnerLimitQueuesTheThird) {
  // 400000 bytes in steps of 1000 make 400 delayed pieces, so these two requests are meant to last
  // until they are cancelled.
  const char kLong[] = "/bytes?n=400000&step=1000&delay=10";
  Recorder a, b, c, other;
  ASSERT_EQ(1, Get(kLong, &a, kOwnerA, 1));
  ASSERT_EQ(1, Get(kLong, &b, kOwnerA, 2));
  ASSERT_EQ(1, Get("/bytes?n=10", &c, kOwnerA, 3));
  ASSERT_EQ(1, Get("/bytes?n=10", &other, kOwnerB));  // another owner is not held up
  ASSERT_TRUE(other.Wait());
  EXPECT_EQ(0, other.result);
  {
    // Owner B's request has already completed by now, so the empty list shows c is held by its
    // owner's limit and not by a lack of channels.
    std::lock_guard<std::mutex> g(c.m);
    EXPECT_TRUE(c.events.empty()) << "not started";
  }
  // The third starts when one of the first two ends.
  pool->Cancel(kOwnerA, false, 1, false, true);
  ASSERT_TRUE(a.Wait());
  // A cancelled request completes with -3.
  EXPECT_EQ(-3, a.result);
  ASSERT_TRUE(c.Wait());
  EXPECT_EQ(0, c.result);
  EXPECT_EQ(testing_http::Pattern(0, 10), c.body);
  // Still running, so c took the place that a's cancellation freed, not b's.
  EXPECT_FALSE(b.done);
  pool->Cancel(kOwnerA, false, 2, false, true);
  ASSERT_TRUE(b.Wait());
  EXPECT_EQ(-3, b.result);
}

// Both servers with an idle channel each: a request takes the channel
// whose last request went to its host, so its server sees no new
// connection, whichever channel comes first in the pool.
TEST_F(PoolTest, ChannelsFollowTheirHost) {
  TestServer other;
  // Both orders are tried because a pool that simply took its first idle channel would pass one of
  // them by luck.
  for (bool otherFirst : {false, true}) {
    SCOPED_TRACE(otherFirst);
    Recorder a, b;
    ASSERT_EQ(1, Get(kSlow, &a));
    ASSERT_EQ(1, pool->Request(tq7PAString(other.Url(kSlow).c_str()), tq7PStreamPtr(), &b, kOwnerB, 1, false,
                               nullptr, 5, 0, nullptr));
    ASSERT_TRUE(a.Wait());
    ASSERT_TRUE(b.Wait());
    // Without this pause a channel might still count as busy, and the next request would open
    // another one.
    WaitReleased();
    const int here = Connections(*server), there = Connections(other);
    Recorder c, d;
    const std::string first = otherFirst ? other.Url(kSlow) : server->Url(kSlow);
    const std::string second = otherFirst ? server->Url(kSlow) : other.Url(kSlow);
    ASSERT_EQ(1, pool->Request(tq7PAString(first.c_str()), tq7PStreamPtr(), &c, kOwnerA, 2, false, nullptr, 5, 0,
                               nullptr));
    ASSERT_EQ(1, pool->Request(tq7PAString(second.c_str()), tq7PStreamPtr(), &d, kOwnerB, 2, false, nullptr, 5, 0,
                               nullptr));
    ASSERT_TRUE(c.Wait());
    ASSERT_TRUE(d.Wait());
    EXPECT_EQ(0, c.result);
    EXPECT_EQ(0, d.result);
    // If here was 4, the second count is itself connection 5; a 6 would mean that c or d had
    // opened a new connection.
    EXPECT_EQ(here + 1, Connections(*server)) << "only the count's own connection";
    EXPECT_EQ(there + 1, Connections(other)) << "only the count's own connection";
    WaitReleased();
  }
}

TEST_F(PoolTest, FullPoolReusesAnIdleChannelForAnotherHost) {
  pool->SetLimits(2, 2, 20);
  TestServer other;
  Recorder a, b;
  ASSERT_EQ(1, Get(kSlow, &a));
  ASSERT_EQ(1, pool->Request(tq7PAString(("http://localhost:" + std::to_string(server->Port()) + kSlow).c_str()),
                             tq7PStreamPtr(), &b, kOwnerB, 1, false, nullptr, 5, 0, nullptr));
  ASSERT_TRUE(a.Wait());
  ASSERT_TRUE(b.Wait());
  WaitReleased();
  Recorder c;
  // With two channels allowed and both idle, the request must take over one of them although its
  // host fits neither.
  ASSERT_EQ(1, pool->Request(tq7PAString(other.Url(kSlow).c_str()), tq7PStreamPtr(), &c, kOwnerA, 2, false, nullptr,
                             5, 0, nullptr));
  ASSERT_TRUE(c.Wait());
  EXPECT_EQ(0, c.result);
  WaitReleased();
  // Still two channels: with both busy a third request waits for one.
  Recorder x, y;
  ASSERT_EQ(1, Get(kSlow, &x, kOwnerA, 3));
  ASSERT_EQ(1, Get(kSlow, &y, kOwnerB, 3));
  EXPECT_TRUE(WaitsForOneOf({&x, &y}));
  ASSERT_TRUE(x.Wait());
  ASSERT_TRUE(y.Wait());
}

TEST_F(PoolTest, OwnersMustBeRegistered) {
  Recorder r, zero;
  // Refused within the call itself: the observer gets no event, so waiting for it would be wrong.
  EXPECT_EQ(0, Get("/bytes?n=10", &r, 0x50000));
  EXPECT_TRUE(r.events.empty());
  // Owner 0 is accepted without registration.
  EXPECT_EQ(1, Get("/bytes?n=10", &zero, 0));
  ASSERT_TRUE(zero.Wait());
  EXPECT_EQ(0, zero.result);
}

TEST_F(PoolTest, QueueLimitAndCancelOfAnOwner) {
  std::vector<std::unique_ptr<Recorder>> rs;
  // 22 is the most one owner can have accepted here: 2 running plus 20 waiting. The next request
  // is refused, although other channels are free.
  for (int i = 0; i < 22; ++i) {
    // The pool keeps the observer's address, so each recorder is allocated by itself; objects held
    // directly in the vector would move as it grows.
    rs.emplace_back(new Recorder());
    EXPECT_EQ(1, Get("/bytes?n=200000&step=1000&delay=10", rs.back().get(), kOwnerA, uint32(i)));
  }
  Recorder refused;
  EXPECT_EQ(0, Get("/bytes?n=10", &refused));
  // Once data has arrived at least one request is running, so the cancel meets both running and
  // waiting ones.
  ASSERT_TRUE(rs[0]->WaitData());
  // With the fourth argument true the id is ignored: all ids from 0 to 21 are cancelled, not just
  // id 0.
  pool->Cancel(kOwnerA, false, 0, true, true);
  for (auto& r : rs) {
    ASSERT_TRUE(r->Wait());
    EXPECT_EQ(-3, r->result);
  }
}

TEST_F(PoolTest, CancelOfOneRequestId) {
  Recorder keep, drop;
  ASSERT_EQ(1, Get(kSlow, &keep, kOwnerA, 1));
  ASSERT_EQ(1, Get("/bytes?n=200000&step=1000&delay=10", &drop, kOwnerA, 2));
  ASSERT_TRUE(drop.WaitData());
  // Here the fourth argument is false, so only id 2 is hit. The last one is false too: the call
  // does not wait for the end, and drop.Wait() does.
  pool->Cancel(kOwnerA, false, 2, false, false);
  ASSERT_TRUE(drop.Wait());
  EXPECT_EQ(-3, drop.result);
  ASSERT_TRUE(keep.Wait());
  EXPECT_EQ(0, keep.result);
}

TEST_F(PoolTest, CancelWithWaitFromTheOwnersCompletion) {
  // cancels its own owner's requests, with wait, from its completion
  Recorder fast;
  // The cancel covers the very request whose completion is making the call. Waiting for that one
  // would never end, so it must be left out, and it keeps its result 0.
  fast.beforeCompleted = [this] { pool->Cancel(kOwnerA, false, 0, true, true); };
  Recorder slow, queued;
  ASSERT_EQ(1, Get("/bytes?n=200000&step=1000&delay=10", &slow));
  ASSERT_EQ(1, Get("/bytes?n=10", &fast));
  // slow and fast fill the owner's two places, so this one waits until the cancel ends it or
  // fast's place is freed.
  ASSERT_EQ(1, Get("/bytes?n=10", &queued));
  ASSERT_TRUE(fast.Wait());
  EXPECT_EQ(0, fast.result);
  ASSERT_TRUE(slow.Wait());
  EXPECT_EQ(-3, slow.result);
  ASSERT_TRUE(queued.Wait());
  EXPECT_EQ(-3, queued.result);
}

TEST_F(PoolTest, ServiceUnavailable) {
  Recorder plain, handling;
  // An observer that handles the 503 itself gets result 0 with the status left to read; for the
  // other the pool turns it into -24.
  handling.handlesUnavailable = true;
  ASSERT_EQ(1, Get("/status?code=503", &plain));
  ASSERT_TRUE(plain.Wait());
  EXPECT_EQ(-24, plain.result);
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "!!! HTTP Service Unavailable detected: headers count "));
  EXPECT_EQ(1, log->Count(", status 503"));
  ASSERT_EQ(1, Get("/status?code=503", &handling));
  ASSERT_TRUE(handling.Wait());
  EXPECT_EQ(0, handling.result);
  EXPECT_EQ(503, handling.status);
}

TEST_F(PoolTest, CountersAndCallbacks) {
  Totals totals;
  pool->SetBytesSentCallback(tq7std::function<void, unsigned int>(&totals, &Totals::Sent));
  pool->SetBytesReceivedCallback(tq7std::function<void, unsigned int>(&totals, &Totals::Received));
  pool->SetRequestFinishedCallback(
      tq7std::function<void, char const*, int, unsigned int, unsigned int>(&totals, &Totals::Finished));
  TOffboardDataTransferStatistics transfer;  // the online services' totals
  Recorder r;
  tq7PAString url = Url("/bytes?n=7000");
  // Passed by address; the finished callback receives the value, 77.
  const int tag = 77;
  ASSERT_EQ(1, pool->Request(url, tq7PStreamPtr(), &r, kOwnerB, 9, false, &transfer, 0, 0, &tag));
  ASSERT_TRUE(r.Wait());
  // A request without a body counts the length of its URL as sent. Received counts the 7000 body
  // bytes, without headers.
  EXPECT_EQ(url.GetLength(), totals.sent.load());
  EXPECT_EQ(7000u, totals.received.load());
  EXPECT_EQ(1, totals.finished.load());
  EXPECT_EQ(0, totals.lastResult.load());
  EXPECT_EQ(kOwnerB, totals.lastOwner.load());
  EXPECT_EQ(77u, totals.lastTag.load());
  EXPECT_EQ("127.0.0.1:" + std::to_string(server->Port()), totals.lastHost);
  EXPECT_EQ(1u, transfer.GetSentCount());
  EXPECT_EQ(1u, transfer.GetReceivedCount());
  EXPECT_EQ(url.GetLength(), transfer.counters[0].load());  // bytes sent
  EXPECT_EQ(7000u, transfer.counters[2].load());            // bytes received

  auto body = std::make_shared<tq7PBinMem>();
  body->Write("abcdef", 6);
  Recorder posted;
  ASSERT_EQ(1, pool->Request(Url("/echo"), body, &posted, kOwnerB, 10, false, &transfer, 0, 0, nullptr));
  ASSERT_TRUE(posted.Wait());
  EXPECT_EQ(0u, posted.body.find("POST /echo"));
  // A running total over both requests: the first one's URL length plus the 6 bytes of "abcdef". A
  // request with a body counts that body alone, so the length of the /echo URL is not in the sum.
  EXPECT_EQ(url.GetLength() + 6, transfer.counters[0].load());
}

// A request that ends at once (its connection refused) reports its own
// host to the finished callback from the engine's thread, also on a channel
// whose last request went to another host.
TEST_F(PoolTest, ARequestThatEndsAtOnceReportsItsOwnHost) {
  // A single channel makes the requests below follow each other on it, so the first refused one
  // comes right after a served one.
  pool->SetLimits(1, 2, 20);
  Totals totals;
  pool->SetRequestFinishedCallback(
      tq7std::function<void, char const*, int, unsigned int, unsigned int>(&totals, &Totals::Finished));
  Recorder served;
  ASSERT_EQ(1, Get("/bytes?n=10", &served));
  ASSERT_TRUE(served.Wait());
  WaitReleased();
  EXPECT_EQ("127.0.0.1:" + std::to_string(server->Port()), totals.lastHost);
  const std::string refused = "127.0.0.1:" + std::to_string(testing_http::ClosedPort());
  // Repeated because the refusal races with the call that started the request. Only round 0
  // changes the channel's host; the later rounds keep the refused one.
  for (int i = 0; i < 20; ++i) {
    Recorder r;
    ASSERT_EQ(1, pool->Request(tq7PAString(("http://" + refused + "/x").c_str()), tq7PStreamPtr(), &r, kOwnerA, 1,
                               false, nullptr, 5, 0, nullptr));
    ASSERT_TRUE(r.Wait());
    WaitReleased();
    EXPECT_NE(0, r.result);
    EXPECT_EQ(refused, totals.lastHost) << "request " << i;
  }
  Recorder again;  // the one channel serves on
  ASSERT_EQ(1, Get("/bytes?n=10", &again));
  ASSERT_TRUE(again.Wait());
  EXPECT_EQ(0, again.result);
}

TEST_F(PoolTest, ObserversDeletedWhenAsked) {
  std::atomic<int> deaths{0};
  // The true passed to Request hands the recorder to the pool, which deletes it after completion.
  // It must not be touched from then on, so the test polls the outside counter, for 5000 steps of
  // 1 ms at most.
  Recorder* owned = new Recorder(&deaths);
  ASSERT_EQ(1, pool->Request(Url("/bytes?n=10"), tq7PStreamPtr(), owned, kOwnerA, 1, true, nullptr, 0, 0, nullptr));
  for (int i = 0; i < 5000 && deaths.load() == 0; ++i) usleep(1000);
  EXPECT_EQ(1, deaths.load());
}

TEST_F(PoolTest, LoweredLimitRetiresSurplusChannels) {
  Recorder a, b, c;
  // Two requests for owner A and one for owner B stay within the limit of two per owner, so three
  // channels are busy at once.
  ASSERT_EQ(1, Get(kSlow, &a, kOwnerA));
  ASSERT_EQ(1, Get(kSlow, &b, kOwnerA));
  ASSERT_EQ(1, Get(kSlow, &c, kOwnerB));
  pool->SetLimits(1, 2, 20);  // all busy: nothing can go yet
  for (Recorder* r : {&a, &b, &c}) {
    ASSERT_TRUE(r->Wait());
    EXPECT_EQ(0, r->result) << "the busy channels finished their requests";
  }
  WaitReleased();
  // One channel left: a second request waits for the first.
  Recorder first;
  ASSERT_EQ(1, Get(kSlow, &first, kOwnerA, 4));
  // The late request belongs to owner B and the running one to owner A, so it can only be waiting
  // for the single channel.
  EXPECT_TRUE(WaitsForOneOf({&first}));
  ASSERT_TRUE(first.Wait());
}

// A scheme, if there is one, is dropped and the host ends at the next slash or at the end of the
// text. The port stays, so two ports on one machine count as two hosts.
TEST(PoolHosts, HostOfUrl) {
  EXPECT_STREQ("a.b:80", HTTPConnectionPool::HostOf("http://a.b:80/x/y").GetString());
  EXPECT_STREQ("host", HTTPConnectionPool::HostOf("host/path").GetString());
  EXPECT_STREQ("h", HTTPConnectionPool::HostOf("https://h").GetString());
}

}  // namespace
