// The common settings: their value rules, the network permission with the
// provider's answers, the proxy, and the services list they reset at every
// reconnection.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/ApiImpl/CommonSettings.h"
#include "Platform/Internet/HttpEngines/HttpEngine.h"
#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/TQ7Platform.h"
#include "platform_fixture.h"
#include "support/fake_clock.h"
#include "support/network_provider.h"
#include "support/services_list_reply.h"

namespace {

using Provider = wayline_test::ConnectingNetworkProvider;

// Each test gets its own CCommonSettingsImpl over freshly started platform registries and a fake
// clock. The registries have to stand before the settings are made, because the settings write the
// reported proxy into them, and the tests read it back from there rather than from the settings
// object.
class CommonSettingsTest : public wayline_test::FakeClockTest<testing_platform::PlatformTest> {
 protected:
  void SetUp() override {
    FakeClockTest::SetUp();
    ASSERT_EQ(1, tq7PRegistries::Init());
    settings.reset(new CCommonSettingsImpl());
  }
  void TearDown() override {
    // This undoes SetUp in reverse: the settings go first, while the registries that hold their
    // proxy still exist, and the base fixture goes last.
    settings.reset();
    tq7PRegistries::Shutdown();
    FakeClockTest::TearDown();
  }
  // The list loaded as if the directory had answered.
  void LoadList() {
    // The helper takes the transfer's place and calls the list's callbacks in the order of a
    // response: header, body, completion with result 0. Afterwards service 7 has one address. A
    // failed ASSERT leaves only this helper, so the calling test would run on.
    ServicesListService& list = settings->GetServicesList();
    const std::string reply = wayline_test::Record(7, "http://r.test");
    list.HeaderRecieved(HttpEngineHeader());
    ASSERT_EQ(0, list.DataReceived(reply.data(), uint32(reply.size())));
    list.HttRequestCompleted(0);
    ASSERT_TRUE(list.IsLoaded());
  }
  std::unique_ptr<CCommonSettingsImpl> settings;
};

TEST_F(CommonSettingsTest, ValuesAreCheckedAndKept) {
  int32 x = 0, y = 0;
  settings->GetScreenDpi(x, y);
  EXPECT_EQ(250, x);
  EXPECT_EQ(250, y);
  struct Dpi {
    int32 x, y, result;
  };
  // The accepted range is 86 to 1000, ends included: 85 and 1001 are refused, 86 and 1000 taken.
  // The rows share one object, so their order matters. The two refused pairs leave 250x250
  // standing although their other half, 200, is a good value; then 1000x86 and 90x88 replace it.
  for (const Dpi& d : {Dpi{85, 200, -15}, Dpi{200, 1001, -15}, Dpi{1000, 86, 0}, Dpi{90, 88, 0}}) {
    const int32 before[2] = {x, y};
    EXPECT_EQ(d.result, settings->SetScreenDpi(d.x, d.y)) << d.x << "x" << d.y;
    settings->GetScreenDpi(x, y);
    EXPECT_EQ(d.result == 0 ? d.x : before[0], x);
    EXPECT_EQ(d.result == 0 ? d.y : before[1], y);
  }

  // Switching metric off replaces only the metric system: from 2 the value stays 2, but from 0 it
  // becomes 1. Switching it on gives 0 from wherever it stood.
  settings->SetUnitSystem(2);
  settings->SetMetric(false);
  EXPECT_EQ(2, settings->GetUnitSystem()) << "a non-metric system stays";
  settings->SetMetric(true);
  EXPECT_EQ(0, settings->GetUnitSystem());
  EXPECT_TRUE(settings->IsMetric());
  settings->SetMetric(false);
  EXPECT_EQ(1, settings->GetUnitSystem());

  EXPECT_EQ(0, settings->SetMapCacheSize(512));
  // A negative size is refused and the 512 set before survives, while 0 is an ordinary value that
  // is stored.
  EXPECT_EQ(-15, settings->SetMapCacheSize(-1));
  EXPECT_EQ(512, settings->GetMapCacheSize());
  EXPECT_EQ(0, settings->SetMapCacheSize(0));
  EXPECT_EQ(0, settings->GetMapCacheSize());

  tq7Platform::SetAppVariant(16);
  EXPECT_EQ(0, settings->SetHostValue(0));
  EXPECT_EQ(0, settings->GetHostValue()) << "not the platform's variant";
  settings->SetHostValue(5);
  settings->SetHostValue(7);
  EXPECT_EQ(5, settings->GetHostValue()) << "the first non-zero value stays";
  EXPECT_EQ(16u, tq7Platform::GetAppVariant()) << "the host value is a field of its own";
  // The variant belongs to tq7Platform and not to the settings object, so a new object does not
  // reset it; the test puts it back itself.
  tq7Platform::SetAppVariant(0);

  // The tag is read as hexadecimal digits of either case. A character that is no digit still takes
  // its place: "1x2" gives 1 * 256 + 0 * 16 + 2 = 0x102.
  EXPECT_EQ(0x1A2, CCommonSettingsImpl::ParseBuildTag("1A2"));
  EXPECT_EQ(0x1A2, CCommonSettingsImpl::ParseBuildTag("1a2"));
  EXPECT_EQ(0x102, CCommonSettingsImpl::ParseBuildTag("1x2")) << "anything else counts 0";
  int32 major = 0, minor = 0, build = 0;
  settings->GetVersion(major, minor, build);
  EXPECT_EQ(CCommonSettingsImpl::ParseBuildTag(TVersionInfo().GetBuildTag()), build);
  EXPECT_EQ(TVersionInfo().GetMajor(), major);

  std::u16string name;
  for (const char16_t* p = settings->GetProductName().GetBuffer(); *p; ++p) name += *p;
  EXPECT_EQ(u"TARSEL Maps", name);

  EXPECT_EQ(25, HttpEngine::GetDefaultConnectTimeout());
  EXPECT_EQ(10, HttpEngine::GetDefaultOperationTimeout());
  settings->SetConnectTimeout(0);
  settings->SetNoProgressTimeout(0);
  EXPECT_EQ(0, HttpEngine::GetDefaultConnectTimeout()) << "below 1: the transfer library's own default";
  EXPECT_EQ(0, settings->GetNoProgressTimeout());
  // The timeouts are static defaults of HttpEngine that outlive this settings object. The values
  // expected above are restored here, or later tests would run with 0.
  settings->SetConnectTimeout(25);
  settings->SetNoProgressTimeout(10);
}

TEST_F(CommonSettingsTest, TheProviderIsAskedOnceAndToldOfFailures) {
  Provider provider;
  EXPECT_EQ(0, settings->SetNetworkProvider(&provider));
  settings->SetAllowConnection(true);
  settings->SetAllowConnection(true);
  // "listener" comes from SetNetworkProvider and "connect" from the first permission. The second
  // permission has the same value, so it is logged but asks for nothing.
  EXPECT_EQ((std::vector<std::string>{"listener", "connect"}), provider.calls);
  EXPECT_TRUE(settings->IsConnected());
  EXPECT_EQ(2, log->Count("### Set allow connection: 1")) << "logged before the value is compared";
  EXPECT_EQ(1, log->Count("CCommonSettingsImpl::OnConnectFinished, result 0, type Mobile"));

  settings->OnConnectFinished(-24, tq7Api::INetworkListener::eWifi, tq7Api::INetworkListener::eNoProxy, nullptr, 0);
  EXPECT_FALSE(settings->IsConnected()) << "a failed connection";
  EXPECT_EQ(2u, provider.calls.size()) << "the provider is not told of its own failure";

  // Taking the permission back runs the failure path with reason -23 and tells the provider to
  // disconnect, even though the connection was already reported as failed.
  settings->SetAllowConnection(false);
  EXPECT_EQ("disconnect", provider.calls.back());
  EXPECT_EQ(1, log->Count("CCommonSettingsImpl::OnNetworkFailed reason:-23"));
  EXPECT_FALSE(settings->IsConnected());
}

TEST_F(CommonSettingsTest, WithoutAProviderTheConnectionIsWifiWithoutProxy) {
  // An old proxy is planted first, so that the empty host read below proves it was cleared and not
  // merely never set.
  tq7PRegistries::SetProxy("old", 1, CURLPROXY_HTTP);
  settings->SetAllowConnection(true);
  EXPECT_TRUE(settings->IsConnected());
  EXPECT_EQ(1, log->Count("CCommonSettingsImpl::OnConnectFinished, result 0, type WI-FI"));
  EXPECT_EQ(1, log->Count("### NO PROXY"));
  tq7PAString host;
  int32 port = -1, type = -1;
  tq7PRegistries::GetProxy(host, port, type);
  EXPECT_EQ(0u, host.GetLength());
}

TEST_F(CommonSettingsTest, ProxiesOfTheConnectionReport) {
  struct Case {
    tq7Api::INetworkListener::TProxyType type;
    int32 curlType;
    const char* line;
  };
  tq7ApiImpl::TStringImpl host("p");
  for (const Case& c : {Case{tq7Api::INetworkListener::eHttpProxy, CURLPROXY_HTTP, "### PROXY SETTINGS : p:8080 type: HTTP"},
                        Case{tq7Api::INetworkListener::eSocksProxy, CURLPROXY_SOCKS5,
                             "### PROXY SETTINGS : p:8080 type: SOCKS"}}) {
    settings->OnConnectFinished(0, tq7Api::INetworkListener::eWifi, c.type, &host, 8080);
    tq7PAString got;
    int32 port = 0, type = -1;
    tq7PRegistries::GetProxy(got, port, type);
    EXPECT_STREQ("p", got.GetString());
    EXPECT_EQ(8080, port);
    EXPECT_EQ(c.curlType, type);
    EXPECT_EQ(1, log->Count(c.line));
  }
  settings->OnConnectFinished(0, tq7Api::INetworkListener::eWifi, tq7Api::INetworkListener::eHttpProxy, nullptr, 8080);
  EXPECT_EQ(1, log->Count("### NO PROXY")) << "a proxy type without a host";
  // The proxy is kept in the registries, so the test clears it after the last report.
  tq7PRegistries::SetProxy(nullptr, 0, 0);
}

TEST_F(CommonSettingsTest, AReconnectionStartsFromAFreshList) {
  settings->SetAllowConnection(true);
  LoadList();
  tq7PAString url;
  ASSERT_TRUE(settings->GetServiceAddress(7, -1, url));
  EXPECT_STREQ("http://r.test", url.GetString());
  EXPECT_EQ(1u, settings->GetServiceAddressCount(7));
  EXPECT_EQ(0u, settings->GetServiceAddressCount(4));

  // A second success while connected first goes through the failure path, which resets the loaded
  // list, and only then marks the connection as up again. That is why the list has to be loaded
  // anew below.
  settings->OnConnectFinished(0, tq7Api::INetworkListener::eWifi, tq7Api::INetworkListener::eNoProxy, nullptr, 0);
  EXPECT_EQ(1, log->Count("CCommonSettingsImpl::OnNetworkFailed reason:-23")) << "the failure path first";
  EXPECT_FALSE(settings->GetServicesList().IsLoaded());
  EXPECT_TRUE(settings->IsConnected());

  LoadList();
  settings->OnNetworkFailed(-5);
  EXPECT_FALSE(settings->IsConnected());
  EXPECT_FALSE(settings->GetServicesList().IsLoaded()) << "the list is reset";
  EXPECT_FALSE(settings->GetServiceAddress(7, -1, url));
}

TEST_F(CommonSettingsTest, ServiceFourIsReachedOverHttps) {
  settings->SetAllowConnection(true);
  ServicesListService& list = settings->GetServicesList();
  // Both records carry http addresses. Only the one of service 4 comes back with https; service 1
  // keeps its scheme.
  const std::string reply = wayline_test::Record(4, "http://shop.test") + wayline_test::Record(1, "http://m.test");
  list.HeaderRecieved(HttpEngineHeader());
  ASSERT_EQ(0, list.DataReceived(reply.data(), uint32(reply.size())));
  list.HttRequestCompleted(0);
  tq7PAString url;
  ASSERT_TRUE(settings->GetServiceAddress(4, -1, url));
  EXPECT_STREQ("https://shop.test", url.GetString());
  ASSERT_TRUE(settings->GetServiceAddress(1, 12345, url)) << "a map that is not installed takes the default list";
  EXPECT_STREQ("http://m.test", url.GetString());
}

}  // namespace
