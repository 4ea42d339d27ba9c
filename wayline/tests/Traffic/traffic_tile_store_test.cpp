// The traffic tile store in a folder of its own: records written, merged and
// kept as replies mark their sections, read back after a reopen, the header
// with the server, its age and the countries, and the server switch.
#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "Engine/MapOverlay/Traffic/TrafficTileStore.h"
#include "Platform/Streams/MemStream.h"
#include "platform_fixture.h"
#include "support/clock_calls.h"
#include "support/traffic_tile_store_host.h"

namespace {

// The owner's side as the traffic manager keeps it.
using Host = wayline_test::TrafficTileStoreHost;

// The wall clock four minutes ahead: what a store header written now is then.
int64 FourMinutesLater() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  return (int64(tv.tv_sec) + 240) * 1000000 + int64(tv.tv_usec);
}

// Gives the four bytes of v as they lie in memory, so they follow the host's byte order. Stored
// records, their inner sections and the store header are all built with it below.
std::string U32(uint32 v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

class TrafficTileStoreTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // mkdtemp writes the final name over the X letters, so the template has to be a writable
    // array.
    char tmpl[] = "/tmp/wayline_trafficXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    folder = tmpl;
    Make({3, 7});
  }
  void TearDown() override {
    // The store goes before its folder is deleted, and before the host and lock it holds pointers
    // to.
    store.reset();
    std::system(("rm -rf " + folder).c_str());
    PlatformTest::TearDown();
  }
  void Make(std::initializer_list<uint8> countries) {
    // The old store is destroyed before the new one is constructed; a single reset(new ...) would
    // have both alive at once on the same file. The file itself stays on disk, so Make followed by
    // Open acts as a restart. Make does not open the store.
    store.reset();
    store.reset(new CTrafficTileStore(&host, &lock));
    const std::u16string wide(folder.begin(), folder.end());
    store->SetFile(reinterpret_cast<const wchar*>(wide.c_str()), 20, 4);
    tq7std::vector<uint8> c;
    for (uint8 v : countries) c.push_back(v);
    store->SetCountries(c);
  }
  std::string Path() const { return folder + "/20_4.olr"; }
  // The stored record of key; "-" when there is none.
  std::string Record(uint32 key, int64* expiry = nullptr) {
    tq7PBinMem out;
    bool found = false;
    tq7PTime t;
    EXPECT_TRUE(store->ReadTileRecord(out, key, found, &t));
    // A missing record gives "-" and leaves expiry untouched, while a record without content gives
    // "", so the tests can tell the two apart.
    if (!found) return "-";
    if (expiry) *expiry = t.GetValue();
    return std::string(reinterpret_cast<const char*>(out.GetData()), size_t(out.GetSize()));
  }
  bool Receive(uint32 key, const std::string& data, bool E, bool F, bool e, bool f, uint32 eventsLength,
               int64 expiry, bool* changed = nullptr) {
    const tq7PTime t(expiry);
    // E and F say that the events and the flows changed, e and f that data carries them. When both
    // are carried, eventsLength is where the events end and the flows begin.
    return store->ReceiveTileData(key, reinterpret_cast<const uint8*>(data.data()), uint32(data.size()), E, F, e, f,
                                  eventsLength, &t, changed);
  }

  std::string folder;
  Host host;
  tq7PCriticalSection lock;
  std::unique_ptr<CTrafficTileStore> store;
};

TEST_F(TrafficTileStoreTest, RepliesReplaceMergeOrKeepTheStoredSections) {
  ASSERT_TRUE(store->Open(false));
  EXPECT_EQ(1, host.cleared);
  const std::string events = U32(8) + "EVENTS", flows = U32(5) + "FLOWS!";
  // Both sections are 10 bytes long, so the record is a 4-byte 10, the events, then the flows: 24
  // bytes.
  const std::string both = U32(uint32(events.size())) + events + flows;
  bool changed = false;
  // both sections supplied: events length, events, flows
  ASSERT_TRUE(Receive(1, events + flows, true, true, true, true, uint32(events.size()), 100, &changed));
  EXPECT_TRUE(changed);
  int64 expiry = 0;
  EXPECT_EQ(both, Record(1, &expiry));
  EXPECT_EQ(100, expiry);

  struct Case {
    const char* what;
    std::string data;
    bool E, F, e, f;
    std::string stored;  // after the reply
    bool changed;
  };
  const std::string newEvents = U32(3) + "NEW";
  // A record keeps its length word while either section remains: flows alone are stored behind a
  // 0. With both sections gone the record has no bytes at all. In the first case newEvents is 7
  // bytes, so the 10 bytes of flows follow a length of 7.
  const Case cases[] = {
      {"events changed and supplied: flows kept byte for byte", newEvents, true, false, true, false,
       U32(uint32(newEvents.size())) + newEvents + flows, true},
      {"flows changed, not supplied: dropped, events kept", "", false, true, false, false,
       U32(uint32(events.size())) + events, true},
      {"flows supplied alone: events kept", flows, false, true, false, true, both, true},
      {"events changed, not supplied: dropped, flows kept", "", true, false, false, false, U32(0) + flows, true},
      {"both changed, neither supplied: an empty record", "", true, true, false, false, "", true},
      {"nothing changed, no data: only the expiry moves", "", false, false, false, false, both, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts again from the full record with expiry 100, so the cases don't depend on
    // each other, and the 200 read back must come from the second reply. That reply passes an
    // events length of 0 even where it carries events, as a section supplied alone takes up all
    // the data.
    ASSERT_TRUE(Receive(1, events + flows, true, true, true, true, uint32(events.size()), 100));
    ASSERT_TRUE(Receive(1, c.data, c.E, c.F, c.e, c.f, 0, 200, &changed));
    EXPECT_EQ(c.changed, changed);
    EXPECT_EQ(c.stored, Record(1, &expiry));
    EXPECT_EQ(200, expiry);
  }
  // no flags and no record: an empty record (a loaded tile without traffic)
  EXPECT_EQ("-", Record(2));
  ASSERT_TRUE(Receive(2, "", false, false, false, false, 0, 300, &changed));
  // A record was created, yet changed is false: it reports a difference in traffic content, not
  // that something was written.
  EXPECT_FALSE(changed);
  EXPECT_EQ("", Record(2, &expiry));
  EXPECT_EQ(300, expiry);
  // an events length beyond the data is refused, the old record stays
  EXPECT_FALSE(Receive(1, "abc", true, true, true, true, 9, 400));
  // The record still equals both because the last case of the table leaves it so; a case added
  // after that one would alter what is expected here.
  EXPECT_EQ(both, Record(1));
  // a stored record whose events length runs past its end counts as empty
  {
    const std::string bad = U32(1000) + "xy";
    // Written straight through the cache, since ReceiveTileData puts its own length in front. The
    // record claims 1000 bytes of events with 2 bytes behind the length.
    CStreamsCache::CWriter* w = store->GetCache()->CreateStream(3, tq7PTime(100));
    ASSERT_NE(nullptr, w);
    ASSERT_EQ(bad.size(), w->Write(reinterpret_cast<const uint8*>(bad.data()), uint32(bad.size())));
    w->Close(true);
    delete w;
  }
  ASSERT_TRUE(Receive(3, flows, false, true, false, true, 0, 100));
  EXPECT_EQ(U32(0) + flows, Record(3));
  EXPECT_EQ(0, host.cleanUps);
}

TEST_F(TrafficTileStoreTest, RecordsSurviveAReopenWithTheirHeader) {
  ASSERT_TRUE(store->Open(false));
  ASSERT_TRUE(Receive(9, "abcdef", true, true, true, true, 2, 1234));
  // a long record over many chunks
  std::string big(5000, 'x');
  // As 7 is odd, the first 256 bytes take every byte value once, zero included.
  for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7);
  ASSERT_TRUE(Receive(10, big, true, true, true, true, 100, 99));
  store->Close();
  // The owner's URL differs from the one in the header, so a restored URL can only have come from
  // the file.
  host.url = "http://elsewhere/tr";
  Make({3, 7});
  ASSERT_TRUE(store->Open(false));
  int64 expiry = 0;
  EXPECT_EQ(U32(2) + "abcdef", Record(9, &expiry));
  EXPECT_EQ(1234, expiry);
  EXPECT_EQ(U32(100) + big, Record(10));
  // a young header gives its server back
  EXPECT_EQ(1, host.restored);
  EXPECT_EQ("http://127.0.0.1:1/tr", host.url);
  store->Close();

  // a header four minutes old keeps the current server; the records stay
  Make({3, 7});
  host.url = "http://other/tr";
  wayline_test::SetNowFunction(&FourMinutesLater);
  // The result is kept and checked only after the clock is put back: a failing ASSERT leaves the
  // test at once and would let the shifted clock leak into later tests.
  const bool opened = store->Open(false);
  wayline_test::SetNowFunction(nullptr);
  ASSERT_TRUE(opened);
  // Still 1 from the first reopen, as the host and its counters outlive each Make.
  EXPECT_EQ(1, host.restored);
  EXPECT_EQ("http://other/tr", host.url);
  EXPECT_EQ(U32(2) + "abcdef", Record(9));
  store->Close();

  // another country list empties the store
  Make({3, 8});
  ASSERT_TRUE(store->Open(false));
  EXPECT_EQ("-", Record(9));
  EXPECT_EQ("-", Record(10));
}

TEST_F(TrafficTileStoreTest, StoreHeaderFields) {
  ASSERT_TRUE(store->Open(false));
  tq7PBinMem h;
  ASSERT_TRUE(store->WriteStoreHeader(h));
  const std::string bytes(reinterpret_cast<const char*>(h.GetData()), size_t(h.GetSize()));
  const std::string url = host.url;
  // Magic, URL length, URL, creation time, number of countries, then one byte for each of the two
  // countries.
  ASSERT_EQ(6 + 4 + url.size() + 8 + 1 + 2, bytes.size());
  // The explicit 6 keeps the closing zero byte, at which a string built from the bare literal
  // would end.
  EXPECT_EQ(std::string("TFCHD\0", 6), bytes.substr(0, 6));
  EXPECT_EQ(U32(uint32(url.size())) + url, bytes.substr(6, 4 + url.size()));
  int64 created = 0;
  memcpy(&created, bytes.data() + 10 + url.size(), 8);
  tq7PTime now;
  now.SetNowUTC();
  // Times are in microseconds, so this allows five seconds.
  EXPECT_LE(now.GetValue() - created, 5000000);
  EXPECT_EQ(std::string("\x02\x03\x07", 3), bytes.substr(bytes.size() - 3));

  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
  };
  const Case cases[] = {
      {"as written", bytes, true},
      {"another magic", "TFCHE" + bytes.substr(5), false},
      {"cut in the countries", bytes.substr(0, bytes.size() - 1), false},
      {"a URL of 4097 bytes", std::string("TFCHD\0", 6) + U32(4097) + std::string(4097, 'u') + bytes.substr(10 + url.size()), false},
      {"a URL length of 4 GiB", std::string("TFCHD\0", 6) + U32(0xFFFFFFFFu), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tq7PBinMem in(const_cast<char*>(c.bytes.data()), uint32(c.bytes.size()));
    tq7PAString u;
    int64 t = 0;
    tq7std::vector<uint8> countries;
    EXPECT_EQ(c.ok, CTrafficTileStore::ParseStoreHeader(in, u, t, countries));
    if (c.ok) {
      EXPECT_EQ(url, u.GetString());
      EXPECT_EQ(created, t);
      ASSERT_EQ(2u, countries.size());
      EXPECT_EQ(7, countries[1]);
    }
  }
}

TEST_F(TrafficTileStoreTest, AServerSwitchDiscardsTheFile) {
  ASSERT_TRUE(store->Open(false));
  ASSERT_TRUE(Receive(9, "abcdef", true, true, true, true, 2, 1234));
  // Opening has already counted a clear, so the switch is measured against the count so far.
  const int clearedBefore = host.cleared;
  store->URLChanged();
  EXPECT_EQ(1, log->Count("Traffic URL changed - discard local cache"));
  EXPECT_EQ(clearedBefore + 1, host.cleared) << "every cached tile is read again";
  EXPECT_TRUE(store->IsOpen());
  EXPECT_EQ("-", Record(9));
  // The file exists again under the same name: the switch leaves a new, empty store open.
  EXPECT_EQ(0, access(Path().c_str(), F_OK));

  // without countries nothing opens; a store that cannot open leaves none
  Make({});
  // True here means no failure, not an open store; IsOpen tells that.
  EXPECT_TRUE(store->Open(false));
  EXPECT_FALSE(store->IsOpen());
  // Starts as true so that the check proves the call wrote false.
  bool found = true;
  tq7PBinMem out;
  EXPECT_TRUE(store->ReadTileRecord(out, 9, found, nullptr));
  EXPECT_FALSE(found);
  // Built by hand because Make always points at the test's own folder; no folder can be created
  // under /proc, so opening has to fail.
  store.reset(new CTrafficTileStore(&host, &lock));
  store->SetFile(u"/proc/no/such/folder", 1, 1);
  tq7std::vector<uint8> c;
  c.push_back(1);
  store->SetCountries(c);
  EXPECT_FALSE(store->Open(false));
  EXPECT_FALSE(store->IsOpen());
  EXPECT_TRUE(store->GetCountries().empty()) << "nothing is requested then";
  EXPECT_FALSE(Receive(1, "x", true, true, true, true, 1, 1));
}

}  // namespace
