// The scripted loopback shop over HTTPS (and, if asked, the plain loopback
// content server) for the tests of the online services: the login
// parameters, the hosts the services and the content manager ask, and a
// fixture that starts the servers, the connection pool and the data folder
// on the fake clock. Needs the include folders wayline/tests and
// wayline/tests/Platform, and SHOP_PROTO_DIR (shop_fixtures.h).
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Engine/Extras/ContentManager.h"
#include "Engine/Extras/WebLBSServices.h"
#include "Platform/Internet/DownloadManager.h"
#include "Platform/Internet/HTTPConnectionPool.h"
#include "Platform/Internet/HttpEngines/HttpEngine.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Startup/PlatformMembers.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "platform_fixture.h"
#include "Extras/shop_fixtures.h"
#include "Extras/shop_tls.h"
#include "support/fake_clock.h"
#include "support/online_server.h"

namespace wayline_test {

// The shop's reply to a login: signed in, session "S1".
inline const std::string kShopSignedInReply("\x03\x08\x00\x10\x05\x1A\x02S1\x04", 10);

// What the login asks of the application; only the system identifier
// differs between the suites.
class ShopLoginParameters : public login::ILoginParameters {
 public:
  explicit ShopLoginParameters(const char* systemIdentifier) : m_systemIdentifier(systemIdentifier) {}
  const char* GetShopUrl() override { return shop.c_str(); }
  const char* GetLanguageCodes() override { return "eng-GBR-Latn"; }
  const char* GetApplicationId() override { return "7"; }
  const char* GetProductName() override { return "Wayline"; }
  const char* GetProductVersion() override { return "1.2.3"; }
  const char* GetEngineVersion() override { return "4.5.b"; }
  const char* GetSystemIdentifier() override { return m_systemIdentifier; }
  const char* GetHostText1() override { return "host one"; }
  const char* GetHostText2() override { return ""; }
  const char* GetPlatformName() override { return "Android"; }
  void Release() override { ++releases; }
  std::string shop;
  int releases = 0;

 private:
  const char* m_systemIdentifier;
};

// The host of the shop's notification and push services.
class ShopServiceHost : public weblbs::IHost {
 public:
  CContentManager* GetContentManager() override { return manager; }
  tq7PAString GetShopAddress() override { return tq7PAString(shop.c_str()); }
  tq7PAString GetLanguageCodeText() override { return tq7PAString("eng-GBR-Latn-0"); }
  CContentManager* manager = nullptr;
  std::string shop;
};

// The engine's side of the content manager: the content server of the
// services list, the interface language, the installed maps reloaded.
class ShopContentEngine : public IContentItemHost {
 public:
  tq7PAString GetContentServiceAddress(const char*) override { return tq7PAString(content.c_str()); }
  int32 GetDataSavePolicy() override { return 0; }
  tq7PAString GetLanguageCodeText() override { return tq7PAString("eng-GBR-Latn-0"); }
  void ReloadInstalledMaps() override { ++reloads; }
  std::string content;
  int reloads = 0;
};

// A fixture over Base whose suite holds the test authority's certificate
// (in certDir) for the loopback shop's HTTPS.
template <typename Base>
class TlsSuiteTest : public Base {
 protected:
  static void SetUpTestSuite() {
    certDir = shop_test::StartTlsSuite(false);
    ASSERT_FALSE(certDir.empty());
  }
  static void TearDownTestSuite() { EXPECT_TRUE(shop_test::EndTlsSuite(certDir)); }
  static inline std::string certDir;
};

// The shop's servers for a test: the TLS certificate of the suite, a data
// folder set as the platform's paths, the shop over HTTPS, the content server
// (with downloads unrestricted) when withContent, and a connection pool.
// Parameters carry the shop's address. A derived SetUp calls this one first
// and returns if it skipped or failed; a derived TearDown drops what uses the
// servers and then calls this one.
class ShopServersTest : public FakeClockTest<testing_platform::PlatformTest> {
 protected:
  ShopServersTest(const char* systemIdentifier, bool withContent)
      : parameters(systemIdentifier), m_withContent(withContent) {}

  static void SetUpTestSuite() {
    certDir = shop_test::StartTlsSuite(false);
    ASSERT_FALSE(certDir.empty());
  }
  static void TearDownTestSuite() { EXPECT_TRUE(shop_test::EndTlsSuite(certDir)); }

  void SetUp() override {
    TQ7InstallPlatformMembers();
    FakeClockTest::SetUp();
    if (!shop_test::HaveProtoc()) GTEST_SKIP() << "protoc is not installed";
    char d[] = "/tmp/shopserversXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(d));
    root = std::string(d) + "/";
    const tq7PWString a(root.c_str());
    ASSERT_EQ(1, tq7PSystem::Get()->SetPaths(a.GetString(), a.GetLength(), false, a.GetString(), a.GetLength(), false));
    if (m_withContent) tq7Platform::GetDownloadManager()->SetNetworkMode(tq7PDownloadManager::kModeUnrestricted);
    HttpEngine::SetCertificateAuthorities((certDir + "/cert.pem").c_str());
    shop.reset(new OnlineServer({"--cert", certDir + "/cert.pem", "--key", certDir + "/key.pem"}));
    ASSERT_NE(0, shop->Port());
    if (m_withContent) {
      content.reset(new OnlineServer());
      ASSERT_NE(0, content->Port());
    }
    pool.reset(new HTTPConnectionPool(5));
    pool->SetLimits(5, 3, 20);
    parameters.shop = shop->Base("https");
  }
  // True when SetUp went through.
  bool Started() const { return !IsSkipped() && !HasFatalFailure(); }

  void TearDown() override {
    pool.reset();
    shop.reset();
    content.reset();
    HttpEngine::SetCertificateAuthorities(nullptr);
    if (!root.empty()) {
      EXPECT_EQ(0, std::system(("rm -rf '" + root + "'").c_str()));
    }
    FakeClockTest::TearDown();
  }

  static inline std::string certDir;
  std::string root;
  std::unique_ptr<OnlineServer> shop, content;
  std::unique_ptr<HTTPConnectionPool> pool;
  ShopLoginParameters parameters;

 private:
  bool m_withContent;
};

}  // namespace wayline_test
