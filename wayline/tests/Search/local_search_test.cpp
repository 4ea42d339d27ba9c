// The online local search against the scripted loopback server: the request
// line as sent, the reply records as landmarks, transfer failures as search
// errors, a second start and a cancel while a search runs.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "Engine/ZembraSearch/ZembraLocalSearch.h"
#include "fake_clock.h"
#include "online_server.h"
#include "support/dataset_listener.h"
#include "platform_fixture.h"

namespace {

using wayline_test::OnlineServer;

using Listener = wayline_test::DatasetsHeard;

std::string Utf8(const tq7Api::IString& s) {
  tq7PAString a(s.GetBuffer() ? s.GetBuffer() : u"");
  return a.GetString();
}

class LocalSearchTest : public wayline_test::FakeClockTest<testing_platform::PlatformTest> {
 protected:
  static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_ALL); }
  static void TearDownTestSuite() { curl_global_cleanup(); }
  void SetUp() override {
    FakeClockTest::SetUp();
    server.reset(new OnlineServer());
    search.reset(new CZembraLocalSearch());
    host = "127.0.0.1:" + std::to_string(server->Port());
    search->SetEndpoint(host.c_str());
    search->SetLanguage("eng");
  }
  void TearDown() override {
    search.reset();
    server.reset();
    tq7Platform::SetAppVariant(0);
    FakeClockTest::TearDown();
  }
  // Ticks the engine's timers until done holds (about ms of real time).
  bool TickUntil(const std::function<bool()>& done, int ms = 5000) {
    for (int i = 0; i < ms; ++i) {
      TickAfter(5);
      if (done()) return true;
      usleep(1000);
    }
    return false;
  }
  // Scripts the reply, searches by name and runs the search to its end.
  void SearchFor(const char* text, const std::string& reply, const std::string& more = "") {
    ASSERT_TRUE(server->Script("/zls/get.php", "[" + OnlineServer::Reply(200, reply, more) + "]"));
    ASSERT_EQ(0, search->SearchByName(tq7PWString(text).GetString(), &listener));
    ASSERT_TRUE(TickUntil([&] { return listener.told > 0; }));
    EXPECT_EQ(1, listener.told);
    EXPECT_EQ(CZembraLocalSearch::kDatasetType, listener.lastType);
  }
  int32 Error() {
    int32 e = -1;
    search->GetAlgError(e);
    return e;
  }
  int Count() { return search->GetResultSet() ? search->GetResultSet()->Count() : 0; }

  std::unique_ptr<OnlineServer> server;
  std::unique_ptr<CZembraLocalSearch> search;
  std::string host;
  Listener listener;
};

const char kCafe[] =
    "lat\t52.373000\nlng\t4.893000\ntitle\tCaf\xc3\xa9 Zuid\nstreet_address\tDamrak 1\ncity\tAmsterdam\n"
    "country\tNetherlands\nregion\tNoord-Holland\n\n";

TEST_F(LocalSearchTest, DefaultsAndTheirRestore) {
  EXPECT_EQ(100, search->GetRadius());
  EXPECT_EQ(40, search->GetMaxResults());
  search->SetRadius(250);
  search->SetMaxResults(7);
  EXPECT_EQ(250, search->GetRadius());
  EXPECT_EQ(7, search->GetMaxResults());
  search->SetRadius(0);
  search->SetMaxResults(-5);
  EXPECT_EQ(100, search->GetRadius());
  EXPECT_EQ(40, search->GetMaxResults());
  EXPECT_EQ(8, search->GetDatasetType());
  EXPECT_EQ(1, search->SupportsSearchKind(0x800));
  EXPECT_EQ(0, search->SupportsSearchKind(0x7FF));
  EXPECT_EQ(1, search->IsSearchFinished());
  EXPECT_EQ(nullptr, search->GetResultSet());
  int32 hint = 0;
  EXPECT_EQ(19, search->GetAlgHint(hint));
}

// The request line byte for byte, as the server received it; the query as
// Python's urllib.parse.quote(s, safe='-._~') encodes it.
TEST_F(LocalSearchTest, TheRequestAsSent) {
  tq7Platform::SetAppVariant(32);
  std::string quoted;
  {
    const std::string cmd =
        "python3 -c \"import urllib.parse,sys; sys.stdout.write(urllib.parse.quote('Caf\\u00e9 & Bar/+%', safe='-._~'))\"";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(nullptr, p);
    char buffer[256] = {};
    const size_t n = fread(buffer, 1, sizeof buffer - 1, p);
    pclose(p);
    quoted.assign(buffer, n);
  }
  EXPECT_EQ("Caf%C3%A9%20%26%20Bar%2F%2B%25", quoted);
  SearchFor("Caf\xc3\xa9 & Bar/+%", "");
  const std::string head = std::string("/zls/get.php?ver=1&format=m2&devid=") + tq7PSystem::GetFixedIdentifier() +
                           "&app_var=32&q=" + quoted + "&radius=100&max_res=40";
  // no valid position yet: no pos part; the language last
  std::vector<wayline_test::ServerRequest> r = server->Requests();
  ASSERT_EQ(1u, r.size());
  EXPECT_EQ("GET", r[0].method);
  EXPECT_EQ(head + "&lang=eng", r[0].path);
  EXPECT_EQ(16u, std::string(tq7PSystem::GetFixedIdentifier()).size());
  // with a position: latitude, then longitude, six decimals and a point
  server->Clear();
  listener.told = 0;
  search->SetRadius(500);
  search->SetMaxResults(3);
  search->SetLanguage("deu");
  const vec2i at(-489300, 5237300);  // 4.893 W, 52.373 N
  ASSERT_TRUE(server->Script("/zls/get.php", "[" + OnlineServer::Reply(200, "") + "]"));
  ASSERT_EQ(0, search->SearchAround(&at, &listener, tq7PWString("x").GetString()));
  ASSERT_TRUE(TickUntil([&] { return listener.told > 0; }));
  r = server->Requests();
  ASSERT_EQ(1u, r.size());
  EXPECT_EQ(std::string("/zls/get.php?ver=1&format=m2&devid=") + tq7PSystem::GetFixedIdentifier() +
                "&app_var=32&q=x&radius=500&max_res=3&pos=52.373000,-4.893000&lang=deu",
            r[0].path);
  EXPECT_EQ("http://" + host + r[0].path, std::string(search->GetUrl().GetString()));
  std::printf("local search request: GET %s\n", r[0].path.c_str());
}

TEST_F(LocalSearchTest, DegreesAreWrittenWithAPoint) {
  struct {
    double value;
    const char* text;
  } cases[] = {{52.3730004, "52.373000"}, {-4.8930005, "-4.893001"}, {0.0, "0.000000"}, {-0.0000001, "0.000000"},
               {179.9999996, "180.000000"}};
  for (const auto& c : cases) {
    tq7PAString out;
    CZembraLocalSearch::FormatDegrees(c.value, out);
    EXPECT_STREQ(c.text, out.GetString()) << c.value;
  }
}

// Replies: records into landmarks (name, address fields, icon), records
// without coordinates or without their closing empty line dropped, a
// malformed line an error with no results; chunked and gzip bodies alike.
TEST_F(LocalSearchTest, ReplyRecordsBecomeLandmarks) {
  SearchFor("cafe", kCafe);
  EXPECT_EQ(0, Error());
  ASSERT_EQ(1, Count());
  const CJSRLandmark* l = static_cast<const CJSRLandmark*>(search->GetResultSet()->GetAt(0));
  ASSERT_NE(nullptr, l);
  EXPECT_EQ("Caf\xc3\xa9 Zuid", Utf8(l->GetName()));
  EXPECT_EQ("Damrak 1", Utf8(l->GetAddressInfo().GetField(5)));
  EXPECT_EQ("Amsterdam", Utf8(l->GetAddressInfo().GetField(9)));
  EXPECT_EQ("Netherlands", Utf8(l->GetAddressInfo().GetField(13)));
  EXPECT_DOUBLE_EQ(52.373, l->GetQualifiedCoordinates().GetCoordinates().GetLatitude());
  EXPECT_DOUBLE_EQ(4.893, l->GetQualifiedCoordinates().GetCoordinates().GetLongitude());
  EXPECT_EQ(6005u, l->GetIcon().GetId());
  std::printf("local search landmark: [%s] %s, %s, %s at (%.6f, %.6f)\n", Utf8(l->GetName()).c_str(),
              Utf8(l->GetAddressInfo().GetField(5)).c_str(), Utf8(l->GetAddressInfo().GetField(9)).c_str(),
              Utf8(l->GetAddressInfo().GetField(13)).c_str(), l->GetQualifiedCoordinates().GetCoordinates().GetLatitude(),
              l->GetQualifiedCoordinates().GetCoordinates().GetLongitude());

  struct Case {
    const char* name;
    std::string body, more;
    int32 error;
    int count;
  } cases[] = {
      {"two records, one without lat", std::string(kCafe) + "title\tNo Place\nlng\t4.9\n\n" + kCafe, "", 0, 2},
      {"no final empty line", "lat\t1.5\nlng\t2.5\ntitle\tA\n", "", 0, 0},
      {"a space for the tab", "lat 52.37\nlng\t4.89\n\n", "", 12, 0},
      {"gzip", kCafe, "\"gzip\": true", 0, 1},
      {"split into pieces", std::string(kCafe) + kCafe, "\"split\": 7", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    listener.told = 0;
    SearchFor("cafe", c.body, c.more);
    EXPECT_EQ(c.error, Error());
    EXPECT_EQ(c.count, Count());
  }
}

// Each record keeps its own texts: a shorter title and street after longer
// ones, no city or country where its record has none (nor those of a
// dropped record before it), an accented title after a plain one.
TEST_F(LocalSearchTest, EachRecordKeepsItsOwnTexts) {
  SearchFor("cafe", std::string(kCafe) + "title\tGone\ncity\tNowhere\ncountry\tNone\nlng\t4.3\n\n" +
                        "lat\t52.1\nlng\t4.1\ntitle\tAb\nstreet_address\tX\n\n" +
                        "lat\t52.2\nlng\t4.2\ntitle\t\xc3\x89\n\n");
  EXPECT_EQ(0, Error());
  ASSERT_EQ(3, Count());
  struct Expected {
    const char *name, *street, *city, *country;
  } expected[] = {{"Caf\xc3\xa9 Zuid", "Damrak 1", "Amsterdam", "Netherlands"},
                  {"Ab", "X", "", ""},
                  {"\xc3\x89", "", "", ""}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const CJSRLandmark* l = static_cast<const CJSRLandmark*>(search->GetResultSet()->GetAt(i));
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(expected[i].name, Utf8(l->GetName()));
    EXPECT_EQ(expected[i].street, Utf8(l->GetAddressInfo().GetField(5)));
    EXPECT_EQ(expected[i].city, Utf8(l->GetAddressInfo().GetField(9)));
    EXPECT_EQ(expected[i].country, Utf8(l->GetAddressInfo().GetField(13)));
  }
}

std::string Repeated(const char* text, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

// A failed page and a reply beyond the bound are failures
// (12), never "nothing found"; transfer failures map to their errors.
TEST_F(LocalSearchTest, FailuresAreErrors) {
  struct Case {
    const char* name;
    std::string replies;
    int32 error;
  } cases[] = {
      {"status 500 with a page", "[" + OnlineServer::Reply(500, "<html>lat\t1\nlng\t2\n\n</html>") + "]", 12},
      {"status 404", "[" + OnlineServer::Reply(404, kCafe) + "]", 12},
      {"records beyond the bound", "[" + OnlineServer::Reply(200, Repeated(kCafe, CZembraLocalSearch::kMaxReply / 100)) + "]", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    listener.told = 0;
    ASSERT_TRUE(server->Script("/zls/get.php", c.replies));
    ASSERT_EQ(0, search->SearchByName(u"cafe", &listener));
    ASSERT_TRUE(TickUntil([&] { return listener.told > 0; }, 10000));
    EXPECT_EQ(1, listener.told);
    EXPECT_EQ(c.error, Error());
    EXPECT_EQ(0, Count());
  }
  // a closed port (nothing listens on port 1 of the loopback)
  search->SetEndpoint("127.0.0.1:1");
  listener.told = 0;
  ASSERT_EQ(0, search->SearchByName(u"cafe", &listener));
  ASSERT_TRUE(TickUntil([&] { return listener.told > 0; }));
  EXPECT_EQ(17, Error());
  // a server that accepts and never answers: a time-out
  const int connect = HttpEngine::GetDefaultConnectTimeout(), operation = HttpEngine::GetDefaultOperationTimeout();
  HttpEngine::SetDefaultConnectTimeout(1);
  HttpEngine::SetDefaultOperationTimeout(1);
  search->SetEndpoint(host.c_str());
  ASSERT_TRUE(server->Script("/zls/get.php", "[{\"hold\": true}]"));
  listener.told = 0;
  ASSERT_EQ(0, search->SearchByName(u"cafe", &listener));
  ASSERT_TRUE(TickUntil([&] { return listener.told > 0; }, 8000));
  HttpEngine::SetDefaultConnectTimeout(connect);
  HttpEngine::SetDefaultOperationTimeout(operation);
  server->Release(true);
  EXPECT_EQ(14, Error());
  // no endpoint or no language (an empty one, or none given: a search has
  // no language of its own): the start fails, the listener is told
  for (const std::string missing : {"endpoint", "empty language", "no language"}) {
    SCOPED_TRACE(missing);
    CZembraLocalSearch other;
    other.SetEndpoint(missing == "endpoint" ? "" : host.c_str());
    if (missing != "no language") other.SetLanguage(missing == "empty language" ? "" : "eng");
    Listener l;
    EXPECT_EQ(-1, other.SearchByName(u"cafe", &l));
    EXPECT_EQ(1, l.told);
    int32 e = 0;
    other.GetAlgError(e);
    EXPECT_EQ(missing == "endpoint" ? 12 : 13, e);
    EXPECT_EQ(1, other.IsSearchFinished());
  }
}

// A second start while a search runs fails (12) and ends the running one,
// its listener told once; a cancel ends a search with its error, once.
TEST_F(LocalSearchTest, ASecondStartAndACancel) {
  ASSERT_TRUE(server->Script("/zls/get.php", "[{\"hold\": true}]"));
  ASSERT_EQ(0, search->SearchByName(u"cafe", &listener));
  ASSERT_EQ(1, server->WaitHeld(1));
  EXPECT_EQ(0, search->IsSearchFinished());
  Listener second;
  EXPECT_EQ(-1, search->SearchByName(u"bar", &second));
  EXPECT_EQ(1, listener.told);
  EXPECT_EQ(0, second.told);
  EXPECT_EQ(12, Error());
  EXPECT_EQ(1, search->IsSearchFinished());
  TickUntil([] { return false; }, 300);
  EXPECT_EQ(1, listener.told) << "told once";
  server->Release(true);

  listener.told = 0;
  ASSERT_TRUE(server->Script("/zls/get.php", "[{\"hold\": true}]"));
  ASSERT_EQ(0, search->SearchByName(u"cafe", &listener));
  ASSERT_EQ(1, server->WaitHeld(1));
  search->Cancel(5);
  EXPECT_EQ(1, listener.told);
  EXPECT_EQ(5, Error());
  search->Cancel(6);  // nothing runs: nothing happens
  EXPECT_EQ(1, listener.told);
  EXPECT_EQ(5, Error());
  server->Release(true);
}

}  // namespace
