// The traffic texts database: the translation language chosen for the
// user's, its file asked from the loopback traffic service once while
// pending, built from the payload and opened; refused payloads leave no file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "Engine/MapOverlay/Traffic/TrafficTranslations.h"
#include "Platform/Files/FileUtils.h"
#include "support/traffic_download_listener.h"
#include "support/traffic_writer.h"
#include "traffic_service_fixture.h"

namespace {

using traffic_test::U16;
using traffic_test::U32;

std::string Payload(const std::vector<std::pair<uint16, std::string>>& texts) {
  std::string out = U32(uint32(texts.size()));
  for (const auto& t : texts) out += U16(t.first) + char(t.second.size()) + t.second;
  return out;
}

// The traffic manager's side: payloads go into the database, a failed
// download lets the language be asked again.
using Listener = wayline_test::TranslationStoreListener;

class TrafficTranslationsTest : public traffic_test::TrafficServiceTest {
 protected:
  void SetUp() override {
    TrafficServiceTest::SetUp();
    char tmpl[] = "/tmp/wayline_trtextXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    folder = tmpl;
    translations.SetFolder(tq7PWString(folder.c_str()).GetString());
    translations.SetCleanUp(&CountCleanUp, &cleanUps);
  }
  void TearDown() override {
    downloader->CancelAll();
    TrafficServiceTest::TearDown();
    std::system(("rm -rf '" + folder + "'").c_str());
  }
  static void CountCleanUp(void* n) { ++*static_cast<int*>(n); }
  bool Exists(const std::string& name) { return access((folder + "/" + name).c_str(), F_OK) == 0; }
  // The reply of a language code's letters with a table.
  static std::string Reply(const char* letters, const std::string& table) {
    const uint32 code[4] = {TLanguageCode::Letters(letters), 0, 0, 0};
    return traffic_test::TranslationReply(code, table);
  }
  bool WaitCompletions(size_t n) {
    for (int i = 0; i < 1000 && listener.Completions() < n; ++i) usleep(5000);
    return listener.Completions() >= n;
  }
  bool StorePending(const char* letters, const std::string& payload) {
    TLanguageCode l;
    l.language = TLanguageCode::Letters(letters);
    return translations.Store(&l, reinterpret_cast<const uint8*>(payload.data()), uint32(payload.size()));
  }

  std::string folder;
  CTrafficManager::TTranslations translations;
  Listener listener{&translations};
  int cleanUps = 0;
};

TEST(TrafficTranslationLanguage, TheBestFittingListedLanguageIsChosen) {
  ASSERT_EQ(1, tq7Platform::Init(0));
  struct Case {
    const char* language;
    const char* chosen;
  } cases[] = {{"swe", "swe"}, {"swe-FIN", "swe"}, {"deu-AUT", "deu"}, {"eng-USA", "eng"}, {"fra", "fra"},
               {"por-BRA", "por"}, {"nob", "nor"}, {"kor", "eng"}};
  for (const Case& c : cases)
    EXPECT_STREQ(c.chosen, CTrafficManager::TTranslations::kTranslationLanguages[CTrafficManager::TTranslations::ChooseLanguage(
                               TLanguageCode(c.language))])
        << c.language;
  tq7Platform::Shutdown(0);
}

TEST_F(TrafficTranslationsTest, AMissingFileIsDownloadedOnceThenOpened) {
  const std::string table = Payload({{101, "Jam"}, {401, "Road closed"}, {65535, std::string(255, 'x')}});
  ASSERT_TRUE(server->Script("/tr/rawtraffic", "[" + wayline_test::OnlineServer::Reply(200, Reply("swe", table),
                                                                                      "\"hold\": true") + "]"));
  EXPECT_STREQ("N/A", translations.GetText(101).GetString());  // nothing open yet
  TLanguageCode swedish("swe"), finnishSwedish("swe-FIN");
  translations.Open(12, swedish, downloader.get(), &listener, true);
  // Another language of the same file while the download is pending asks nothing.
  translations.Open(12, finnishSwedish, downloader.get(), &listener, true);
  translations.Open(12, swedish, downloader.get(), &listener, true);
  ASSERT_EQ(1, server->WaitHeld(1));
  EXPECT_EQ(1u, downloader->GetBusySessionCount());
  EXPECT_EQ(TLanguageCode::Letters("swe"), translations.GetPendingLanguage().language);
  server->Release(true);
  ASSERT_TRUE(WaitCompletions(1));
  EXPECT_EQ(0, listener.results[0]);
  EXPECT_TRUE(Exists("TrafficTranslations_swe.db"));
  EXPECT_FALSE(Exists("TrafficTranslations_swe.db.tmp"));
  EXPECT_EQ(0u, translations.GetPendingLanguage().language);

  translations.Open(12, swedish, downloader.get(), &listener, true);
  EXPECT_TRUE(translations.GetCurrentLanguage() == swedish);
  EXPECT_STREQ("Jam", translations.GetText(101).GetString());
  EXPECT_STREQ("Road closed", translations.GetText(401).GetString());
  EXPECT_EQ(std::string(255, 'x'), translations.GetText(65535).GetString());
  EXPECT_STREQ("N/A", translations.GetText(7).GetString());
  std::vector<wayline_test::ServerRequest> requests = server->Requests();
  ASSERT_EQ(1u, requests.size());
  tq7PBinMem body;
  TLanguageCode swe;
  swe.language = TLanguageCode::Letters("swe");
  CTrafficDownloader::WriteTranslationRequest(body, swe);
  EXPECT_EQ(wayline_test::Hex(traffic_test::Bytes(body)), wayline_test::Hex(requests[0].body));
}

TEST_F(TrafficTranslationsTest, AFailedDownloadLetsTheLanguageBeAskedAgain) {
  // The first reply is cut inside its data, the second is whole and empty.
  const std::string good = Reply("eng", Payload({}));
  ASSERT_TRUE(server->Script("/tr/rawtraffic", "[" + wayline_test::OnlineServer::Reply(200, good.substr(0, 20)) + ", " +
                                                   wayline_test::OnlineServer::Reply(200, good) + "]"));
  TLanguageCode korean("kor");
  translations.Open(12, korean, downloader.get(), &listener, true);
  ASSERT_TRUE(WaitCompletions(1));
  EXPECT_EQ(-6, listener.results[0]);
  EXPECT_FALSE(Exists("TrafficTranslations_eng.db"));
  translations.Open(12, korean, downloader.get(), &listener, true);
  ASSERT_TRUE(WaitCompletions(2));
  EXPECT_EQ(0, listener.results[1]);
  // A count of 0 makes a valid file with an empty table.
  ASSERT_TRUE(Exists("TrafficTranslations_eng.db"));
  translations.Open(12, korean, downloader.get(), &listener, true);
  EXPECT_TRUE(translations.GetCurrentLanguage() == korean);
  EXPECT_STREQ("N/A", translations.GetText(101).GetString());
  EXPECT_EQ(2, server->WaitRequests(2));
}

TEST_F(TrafficTranslationsTest, RefusedPayloadsLeaveNoFile) {
  ASSERT_TRUE(server->Script("/tr/rawtraffic", "[" + wayline_test::OnlineServer::Reply(200, "", "\"hold\": true") + "]"));
  translations.Open(12, TLanguageCode("dan"), downloader.get(), &listener, true);
  ASSERT_EQ(TLanguageCode::Letters("dan"), translations.GetPendingLanguage().language);
  // Another language than the one asked for, or one outside the list.
  EXPECT_FALSE(StorePending("deu", Payload({{1, "a"}})));
  EXPECT_FALSE(StorePending("../", Payload({{1, "a"}})));
  // A payload that ends early (inside a text, inside a record's code, before
  // the count): the reply is at fault, the storage is not asked to make room.
  const std::string cut = Payload({{1, "abc"}, {2, "def"}});
  for (size_t drop : {size_t(2), size_t(5), cut.size() - 2}) {
    EXPECT_FALSE(StorePending("dan", cut.substr(0, cut.size() - drop))) << drop;
    EXPECT_FALSE(Exists("TrafficTranslations_dan.db")) << drop;
    EXPECT_FALSE(Exists("TrafficTranslations_dan.db.tmp")) << drop;
  }
  EXPECT_EQ(0, cleanUps);
  EXPECT_FALSE(Exists("TrafficTranslations_deu.db"));
  // A database that cannot be written (its folder is gone) asks for the
  // storage clean-up once.
  translations.SetFolder(tq7PWString((folder + "/gone").c_str()).GetString());
  EXPECT_FALSE(StorePending("dan", Payload({{5, "Fog"}})));
  EXPECT_EQ(1, cleanUps);
  translations.SetFolder(tq7PWString(folder.c_str()).GetString());
  // A damaged file is replaced, not kept for good.
  FILE* f = std::fopen((folder + "/TrafficTranslations_dan.db").c_str(), "wb");
  ASSERT_NE(nullptr, f);
  std::fputs("not a database", f);
  std::fclose(f);
  EXPECT_TRUE(StorePending("dan", Payload({{5, "Fog"}})));
  translations.Open(12, TLanguageCode("dan"), downloader.get(), &listener, true);
  EXPECT_STREQ("Fog", translations.GetText(5).GetString());
  server->Release(true);
}

}  // namespace
