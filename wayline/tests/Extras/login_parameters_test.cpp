// The login's device and product facts over the engine's common settings:
// the shop's address comes from the services list fetched from the
// directory, the texts from the settings, and a sign-in carries them all.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Engine/ApiImpl/CommonSettings.h"
#include "Engine/Extras/LoginParameters.h"
#include "Engine/StringRes/StringResourceManager.h"
#include "Platform/Internet/HTTPConnectionPool.h"
#include "Platform/Internet/HttpEngines/HttpEngine.h"
#include "Platform/LanguageCode.h"
#include "Platform/Startup/PlatformMembers.h"
#include "Platform/Streams/PlatformRegistries.h"
#include "platform_fixture.h"
#include "shop_fixtures.h"
#include "shop_tls.h"
#include "support/fake_clock.h"
#include "support/login_owner.h"
#include "support/online_server.h"
#include "support/recording_progress.h"
#include "support/services_list_reply.h"

namespace {

using tq7Api::ILoginService;
using tq7ApiImpl::TStringImpl;
using wayline_test::OnlineServer;

using Owner = wayline_test::LoginOwner;

using Listener = wayline_test::RecordingProgress;

// Fixture with two loopback servers: a plain HTTP directory that hands out the services list, and
// a shop that serves over TLS with the suite's certificate. The settings learn the directory's
// address in SetUp, but nothing is fetched until a test calls Connect. A test that needs a sign-in
// builds the service itself, from the parameters and the pool.
class LoginParametersTest : public wayline_test::FakeClockTest<testing_platform::PlatformTest> {
 protected:
  static void SetUpTestSuite() {
    certDir = shop_test::StartTlsSuite(false);
    ASSERT_FALSE(certDir.empty());
  }
  static void TearDownTestSuite() { EXPECT_TRUE(shop_test::EndTlsSuite(certDir)); }
  void SetUp() override {
    TQ7InstallPlatformMembers();
    FakeClockTest::SetUp();
    ASSERT_EQ(1, tq7PRegistries::Init());
    // The shop below presents this same certificate, so it has to be accepted as an authority
    // before a sign-in over https can succeed.
    HttpEngine::SetCertificateAuthorities((certDir + "/cert.pem").c_str());
    shop.reset(new OnlineServer({"--cert", certDir + "/cert.pem", "--key", certDir + "/key.pem"}));
    directory.reset(new OnlineServer());
    ASSERT_NE(0, shop->Port());
    ASSERT_NE(0, directory->Port());
    settings.reset(new CCommonSettingsImpl());
    settings->SetServicesDirectory(directory->Base().c_str());
    uiStrings.reset(new CStringResourceManager(0));
    // The parameters get the settings and the strings manager by reference and raw pointer, so
    // both are created first.
    parameters.reset(new CLoginParameters(*settings, uiStrings.get()));
    pool.reset(new HTTPConnectionPool(5));
    pool->SetLimits(5, 3, 20);
  }
  void TearDown() override {
    // Released from the users down to what they use: the service was handed raw pointers to the
    // parameters and the pool, and the parameters were built over the settings and strings.
    service.reset();
    pool.reset();
    parameters.reset();
    settings.reset();
    uiStrings.reset();
    directory.reset();
    shop.reset();
    // The authorities are set through a static call and would otherwise carry over into the next
    // test.
    HttpEngine::SetCertificateAuthorities(nullptr);
    tq7PRegistries::Shutdown();
    FakeClockTest::TearDown();
  }
  // The directory names the shop (as plain http: it is reached over https
  // all the same) and the connection is allowed: the list is fetched.
  void Connect() {
    const std::string shopHttp = "http://127.0.0.1:" + std::to_string(shop->Port());
    // Service 4 is the entry the shop's address is read from; entry 8 holds the directory's own
    // address.
    const std::string reply = wayline_test::Record(4, shopHttp) + wayline_test::Record(8, directory->Base());
    ASSERT_TRUE(directory->Script("/services_list", "[" + OnlineServer::Reply(200, reply) + "]"));
    // The reply is scripted before this line because allowing the connection is what starts the
    // fetch.
    settings->SetAllowConnection(true);
    ASSERT_TRUE(TickUntilDone([&] { return settings->GetServicesList().IsLoaded(); }, 5000));
  }

  // Static because the suite-level setup fills it before a fixture object exists; all tests of the
  // suite share the one certificate folder.
  static inline std::string certDir;
  std::unique_ptr<OnlineServer> shop, directory;
  std::unique_ptr<CCommonSettingsImpl> settings;
  std::unique_ptr<CStringResourceManager> uiStrings;
  std::unique_ptr<CLoginParameters> parameters;
  std::unique_ptr<HTTPConnectionPool> pool;
  Owner owner;
  std::unique_ptr<login::CLoginService> service;
};

TEST_F(LoginParametersTest, TheShopIsTheListsSecureServiceFour) {
  EXPECT_STREQ("", parameters->GetShopUrl()) << "no list yet";
  service.reset(new login::CLoginService(&owner, parameters.get(), pool.get()));
  Listener l;
  TStringImpl account("a@b.c");
  // Without a list there is no shop address, so the call itself returns -24 and there is no need
  // to tick for a listener code.
  EXPECT_EQ(-24, service->AsyncLogin(&account, &l, ILoginService::EAccountEmail, nullptr));
  Connect();
  EXPECT_EQ("https://127.0.0.1:" + std::to_string(shop->Port()), std::string(parameters->GetShopUrl()));
}

TEST_F(LoginParametersTest, TextsComeFromTheSettingsAndStayOnceFound) {
  settings->SetProductName(TStringImpl("Wayline Straße"));
  settings->SetVersion(3, 14, 159);
  settings->SetHostText1(TStringImpl("host one"));
  settings->SetHostValue(7);
  uiStrings->SelectLanguage(TLanguageCode("deu-CHE"));
  // These first reads matter for the second half of the test: a non-empty text is kept from here
  // on, while the empty second host text is not.
  EXPECT_STREQ("Wayline Straße", parameters->GetProductName());
  EXPECT_STREQ("3.14.159", parameters->GetProductVersion());
  EXPECT_STREQ("host one", parameters->GetHostText1());
  EXPECT_STREQ("", parameters->GetHostText2());
  EXPECT_STREQ("7", parameters->GetApplicationId());
  EXPECT_STREQ("6.66.97CA016", parameters->GetEngineVersion());
  EXPECT_STREQ(tq7PSystem::GetFixedIdentifier(), parameters->GetSystemIdentifier());
  EXPECT_STREQ("Android", parameters->GetPlatformName());
  EXPECT_STREQ("deu-CHE-Latn", parameters->GetLanguageCodes()) << "the normalised code";

  // Found texts stay; an empty one is asked again; the language is read on
  // every call.
  settings->SetProductName(TStringImpl("Other"));
  // Has no visible effect, since 3.14.159 was already read; a version set before the first read
  // would have been used.
  settings->SetVersion(1, 0, 0);
  settings->SetHostText2(TStringImpl("host two"));
  uiStrings->SelectLanguage(TLanguageCode("srp-SRB-Cyrl"));
  EXPECT_STREQ("Wayline Straße", parameters->GetProductName());
  EXPECT_STREQ("3.14.159", parameters->GetProductVersion());
  EXPECT_STREQ("host two", parameters->GetHostText2());
  EXPECT_STREQ("srp-SRB-Cyrl", parameters->GetLanguageCodes());
  // Only the language field is filled, so the result is "fra" without trailing hyphens, unlike
  // "deu-CHE", which gained a script.
  TLanguageCode bare;
  bare.language = TLanguageCode::Letters("fra");
  uiStrings->SelectLanguage(bare);
  EXPECT_STREQ("fra", parameters->GetLanguageCodes()) << "empty region and script are left out";

  // With no strings manager there is no selected language, and the codes are an empty text rather
  // than a failure.
  CLoginParameters withoutStrings(*settings, nullptr);
  EXPECT_STREQ("", withoutStrings.GetLanguageCodes());
}

TEST_F(LoginParametersTest, ASignInCarriesTheSettingsFacts) {
  settings->SetProductName(TStringImpl("Wayline"));
  settings->SetHostText1(TStringImpl("host one"));
  settings->SetHostValue(7);
  uiStrings->SelectLanguage(TLanguageCode("eng-GBR"));
  Connect();
  // The length 10 is passed explicitly because the third byte is zero: built from the bare
  // literal, the string would end after two bytes.
  ASSERT_TRUE(shop->Script("/shop_login",
                           "[" + OnlineServer::Reply(200, std::string("\x03\x08\x00\x10\x05\x1A\x02S1\x04", 10)) + "]"));
  service.reset(new login::CLoginService(&owner, parameters.get(), pool.get()));
  Listener l;
  TStringImpl account("a@b.c");
  // Zero only means the sign-in was started; its outcome reaches the listener while the test
  // ticks.
  ASSERT_EQ(0, service->AsyncLogin(&account, &l, ILoginService::EAccountEmail, nullptr));
  ASSERT_TRUE(TickUntilDone([&] { return !l.codes.empty(); }, 5000));
  EXPECT_EQ(0, l.codes[0]);
  EXPECT_STREQ("S1", service->GetSessionString().GetString());
  std::vector<wayline_test::ServerRequest> r = shop->Requests();
  ASSERT_EQ(1u, r.size());
  EXPECT_EQ("POST /shop_login", r[0].method + " " + r[0].path);
  // The checks above need no decoder and still count when the rest is skipped.
  if (!shop_test::HaveProtoc()) GTEST_SKIP() << "protoc is not installed";
  // The expected text is a prefix in field order. It goes from 3 straight to 5, and it stops after
  // the number 10, so that field's value is left unchecked.
  const std::string fields = std::string("1: \"a@b.c\"\n2: \"") + tq7PSystem::GetFixedIdentifier() +
                             "\"\n3: \"host one\"\n5: 7\n6: \"Wayline\"\n7: \"eng-GBR-Latn\"\n8: \"6.66.97CA016\"\n"
                             "9: \"Android\"\n10";
  const std::string raw = shop_test::DecodeRaw(r[0].body);
  EXPECT_EQ(fields, raw.substr(0, fields.size())) << raw;
}

}  // namespace
