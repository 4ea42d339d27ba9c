// The common UI's network provider over the started product: reports kept
// until it is initialised, the listeners told by connection method, the
// offline warning and the mobile traffic notice.
#include <CommonSettings.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ApiImpl/product_root.h"
#include "Engine/ApiImpl/CommonSettings.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNotifications.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "support/langz_writer.h"
#include "support/service_host.h"
#include "support/network_listener_recorder.h"
#include "support/shown_texts.h"

namespace {

using tq7ApiImpl::TStringImpl;
using tq7CommonUi::CTQ7CommonUiNetworkProvider;

// Each character is cut to its low byte, so the result is faithful only for ASCII text. A null
// string reads as "(null)", which lets the tests tell a missing text from an empty one.
std::string Narrow(const tq7Api::IString* s) {
  if (!s) return "(null)";
  std::string out;
  for (int i = 0; i < s->GetLength(); ++i) out += char(s->GetBuffer()[i]);
  return out;
}

// A loopback address nobody listens on: the engine's connection attempts
// stay on this machine and are refused.
std::string RefusingLoopback() {
  // Port 0 in the bind makes the kernel pick a free port, and getsockname reads the choice back.
  // The socket is bound but not put into listening, then closed, so a later connection to that
  // port finds nobody.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
    if (fd >= 0) close(fd);
    return "http://127.0.0.1:0";
  }
  close(fd);
  return "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
}

using Listener = wayline_test::NetworkListenerRecorder;

// The product over its root, with a language file whose UI text 712 is the
// offline warning and 141 the traffic notice.
class NetworkProviderTest : public wayline_test::ProductHost {
 protected:
  // The language files go into both roots before StartProduct, and the settings object is fetched
  // only once the product runs. Tests call Initialize themselves, so each can act on the provider
  // before or after that point.
  void SetUp() override {
    ProductHost::SetUp();
    wayline_test::LangWriter w;
    w.uiCount = 1000;
    // Fills the whole table with a placeholder first. The uiCount of 1000 makes indices 712 and
    // 141 exist before the two texts are put over them.
    for (int32 i = 0; i < w.engineCount + w.uiCount; ++i) w.strings.push_back(u"S");
    w.strings[712] = u"You are offline";
    w.strings[141] = u"%s moved over the mobile network";
    for (const std::string& base : {phone, card}) {
      ASSERT_TRUE(apiimpl_test::FillProductRoot(base));
      wayline_test::WriteFile(base + "Data/StringRes/eng.langz", w.Build());
    }
    ASSERT_EQ(0, StartProduct());
    settings = static_cast<CCommonSettingsImpl*>(tq7Api::IServicesManager::ServicesManager(false)->GetCommonSettings());
    settings->SetServicesDirectory(RefusingLoopback().c_str());
    // The offline warning is a message dialog; the traffic notice goes to
    // the host through the screen controller.
    mvc::SetDialogPresenter(&dialogs);
    CNavInstructionsRenderer::GetInstance()->SetUiListener(&host);
  }
  // Undoes SetUp while the fixture's members still exist. The provider and the dialog recorder are
  // destroyed only after TearDown, so the product must drop its pointers to them here. HasInstance
  // is asked first because a test may already have released the renderer, and GetInstance would
  // make a new one.
  void TearDown() override {
    if (CNavInstructionsRenderer::HasInstance()) CNavInstructionsRenderer::GetInstance()->Release(true);
    mvc::SetDialogPresenter(nullptr);
    // The settings pointer is still null when SetUp stopped at a failed assertion, and a test that
    // skips Initialize leaves another provider or none in the settings. In both cases there is
    // nothing to withdraw.
    if (settings && settings->GetNetworkProvider() == &provider) settings->SetNetworkProvider(nullptr);
    tq7Api::ITQ7CommonUiUtil::Release();
    ProductHost::TearDown();
  }
  // A null host is passed on as a null string, not as an empty one. The string lives only until
  // Report returns, so a report kept for Initialize needs its own copy of the host.
  void Report(int method, int proxyType = 0, const char* host = nullptr, int port = 0) {
    TStringImpl h(host ? host : "");
    provider.OnConnectionStatusChanged(tq7Api::ITQ7CommonUiNetworkProvider::TConnectionMethod(method),
                                       tq7Api::INetworkListener::TProxyType(proxyType), host ? &h : nullptr, port);
  }
  void Tick(uint64 ms) { timer.Tick(ms); }
  // Advances the timer in n separate steps, so Ticks(4) adds 20 ms and Ticks(500, 10) adds 5
  // seconds.
  void Ticks(int n, uint64 ms = 5) {
    for (int i = 0; i < n; ++i) timer.Tick(ms);
  }
  using Dialogs = wayline_test::DialogTextsInto;
  using Host = wayline_test::HostMessagesInto;
  CTQ7CommonUiNetworkProvider provider;
  CCommonSettingsImpl* settings = nullptr;
  // Dialog texts and host messages land in this one list, so its size counts both kinds of notice.
  // It must be declared before the two recorders, which are built on it in declaration order.
  std::vector<std::string> messages;
  Dialogs dialogs{messages};
  Host host{messages};
};

TEST_F(NetworkProviderTest, TheLatestReportBeforeInitialisingIsAppliedThen) {
  Listener l;
  provider.AddListener(&l);
  Report(1);
  // Replaces the waiting report of method 1. Only this one may reach the listener, with its proxy
  // type, host and port intact.
  Report(2, 1, "127.0.0.1", 3128);
  EXPECT_TRUE(l.heard.empty());
  EXPECT_EQ(nullptr, provider.GetSimOperator());
  ASSERT_TRUE(provider.Initialize());
  EXPECT_EQ(&provider, settings->GetNetworkProvider());
  EXPECT_TRUE(settings->GetAllowConnection());
  EXPECT_TRUE(settings->GetAllowOffboardServices());
  // The second number is 0 for method 1 and 1 for method 2, the third is the proxy type, then come
  // host and port. One entry shows that the first report left no trace.
  EXPECT_EQ(std::vector<std::string>{"connected 0 1 1 127.0.0.1 3128"}, l.heard);
  EXPECT_TRUE(settings->IsConnected()) << "the engine's own listener heard it first";
  EXPECT_EQ("", Narrow(provider.GetSimOperator())) << "made empty";
  // A repeated Initialize still answers true but must not announce the connection again.
  EXPECT_TRUE(provider.Initialize());
  EXPECT_EQ(1u, l.heard.size()) << "once";
}

TEST_F(NetworkProviderTest, ListenersAreToldByConnectionMethod) {
  ASSERT_TRUE(provider.Initialize());
  Listener a, b;
  provider.AddListener(&a);
  provider.AddListener(&b);
  // Adding the same listener twice must not double its messages: each row expects one entry. The
  // single RemoveListener at the end must also be enough to silence it.
  provider.AddListener(&a);
  struct Row {
    int method;
    const char* heard;
    int connect;
    bool offboard;
  } rows[] = {
      {1, "connected 0 0 0 (null) 0", 0, true},
      {0, "failed -23", -24, false},
      {2, "connected 0 1 0 (null) 0", 0, true},
      {7, nullptr, -24, false},  // an unknown kind: nobody is told
  };
  // The rows share one provider, so each starts from the state the previous one left. The offboard
  // permission goes on, off, on and off again, which tests both directions.
  for (const Row& r : rows) {
    a.heard.clear();
    b.heard.clear();
    Report(r.method);
    const std::vector<std::string> expected = r.heard ? std::vector<std::string>{r.heard} : std::vector<std::string>{};
    EXPECT_EQ(expected, a.heard) << r.method;
    EXPECT_EQ(expected, b.heard) << r.method;
    EXPECT_EQ(r.offboard, settings->GetAllowOffboardServices()) << r.method;
    EXPECT_EQ(r.connect, provider.Connect()) << r.method;
    // HasConnection is false only for method 0. Method 7 still counts as a connection here
    // although Connect answers -24 and offboard services are refused.
    EXPECT_EQ(r.method != 0, provider.HasConnection()) << r.method;
  }
  provider.RemoveListener(&a);
  provider.BroadcastNetworkEvent(4);
  EXPECT_EQ((std::vector<std::string>{"event 4"}), b.heard);
  // The list was emptied at the start of the last row, and method 7 told nobody, so anything in it
  // now would come from event 4.
  EXPECT_EQ(std::vector<std::string>{}, a.heard);
}

TEST_F(NetworkProviderTest, TheIdentityTextsAreKeptOrForgotten) {
  TStringImpl op("Andorra Telecom");
  provider.SetSimOperator(&op);
  provider.SetNetworkOperator(&op);
  // Null clears the stored network operator. The SIM operator, set from the same string object,
  // must keep its text.
  provider.SetNetworkOperator(nullptr);
  provider.SetSimMobileCountryCode(213);
  provider.SetMobileCountryCode(214);
  EXPECT_EQ("Andorra Telecom", Narrow(provider.GetSimOperator()));
  EXPECT_EQ("(null)", Narrow(provider.GetNetworkOperator()));
  EXPECT_EQ(213, provider.GetSimMobileCountryCode());
  EXPECT_EQ(214, provider.GetMobileCountryCode());
}

TEST_F(NetworkProviderTest, StartingOfflineWarnsOnceAfterTwoSeconds) {
  CTQ7CommonUiUtil::Get()->SetConnectionLossNotice(true);
  ASSERT_TRUE(provider.Initialize());
  Report(0);
  // Stops 10 ms short of the two seconds. The four steps of 5 ms that follow reach 2010 ms, so the
  // warning has to fall due in between.
  Tick(1990);
  EXPECT_TRUE(messages.empty());
  Ticks(4);
  EXPECT_EQ(std::vector<std::string>{"You are offline"}, messages);
  Report(0);
  Ticks(500, 10);
  EXPECT_EQ(1u, messages.size()) << "once";
}

TEST_F(NetworkProviderTest, AConnectionWithinTwoSecondsCancelsTheWarning) {
  CTQ7CommonUiUtil::Get()->SetConnectionLossNotice(true);
  ASSERT_TRUE(provider.Initialize());
  Report(0);
  // The connection comes back halfway through the delay. The 3 seconds run afterwards pass the
  // two-second mark, so a timer left running would show itself.
  Tick(1000);
  Report(1);
  Ticks(300, 10);
  EXPECT_TRUE(messages.empty());
}

TEST_F(NetworkProviderTest, MobileTrafficIsNoticedEvery20MiB) {
  ASSERT_TRUE(provider.Initialize());
  // The block count is static and outlives a provider, so earlier tests in the same process may
  // have raised it. The expectations are therefore relative to this value.
  const uint64 before = CTQ7CommonUiNetworkProvider::TrafficBlocksReported();
  Report(1);
  provider.OnFirstTrafficTotal(50000);  // over Wi-Fi: not counted
  Report(2);
  provider.OnFirstTrafficTotal(60000);
  // The Wi-Fi total of 50000 still became the first counter's baseline, so 60000 adds 10000. The
  // second counter starts from zero and adds its 10000, which makes 20000 KiB, 480 short of 20
  // MiB.
  provider.OnSecondTrafficTotal(10000);
  EXPECT_EQ(20000, provider.GetMobileTrafficKiB()) << "both totals feed one count";
  EXPECT_TRUE(messages.empty());
  // Adds 480 KiB and lands on exactly 20480, which shows that reaching the limit is enough for the
  // notice.
  provider.OnFirstTrafficTotal(60480);
  EXPECT_EQ(before + 1, CTQ7CommonUiNetworkProvider::TrafficBlocksReported());
  ASSERT_EQ(1u, messages.size());
  EXPECT_EQ(std::to_string((before + 1) * 20) + "MB moved over the mobile network", messages[0]);
  EXPECT_EQ(0, provider.GetMobileTrafficKiB()) << "what went over is dropped";
  // The second counter grows by 30480 KiB, yet only one notice appears. The 10000 KiB above the
  // limit are not carried over, as the later count of 20520 confirms.
  provider.OnSecondTrafficTotal(40480);
  EXPECT_EQ(2u, messages.size());
  EXPECT_EQ(std::to_string((before + 2) * 20) + "MB moved over the mobile network", messages[1]);
  // Without the screen controller the count waits for the next report.
  CNavInstructionsRenderer::GetInstance()->Release(true);
  // 81000 - 60480 gives 20520 KiB, already past the limit. With no controller to take the notice,
  // neither the block count nor the traffic count may change as if it had been shown.
  provider.OnFirstTrafficTotal(81000);
  EXPECT_EQ(2u, messages.size());
  EXPECT_EQ(before + 2, CTQ7CommonUiNetworkProvider::TrafficBlocksReported());
  EXPECT_EQ(20520, provider.GetMobileTrafficKiB());
  CNavInstructionsRenderer::GetInstance()->SetUiListener(&host);
  // Ten more KiB are enough to trigger a new check, and the waiting traffic is announced as one
  // block.
  provider.OnFirstTrafficTotal(81010);
  ASSERT_EQ(3u, messages.size());
  EXPECT_EQ(std::to_string((before + 3) * 20) + "MB moved over the mobile network", messages[2]);
}

// A host counter that starts again from zero is a new baseline: nothing is
// counted for the fall, and the growth after it counts as usual.
TEST_F(NetworkProviderTest, ARestartedTrafficCounterIsANewBaseline) {
  ASSERT_TRUE(provider.Initialize());
  Report(2);
  provider.OnFirstTrafficTotal(1000);
  provider.OnFirstTrafficTotal(15000);
  EXPECT_EQ(15000, provider.GetMobileTrafficKiB());
  // The fall to 200 leaves the count at 15000 but moves the baseline down. The next total, 6680,
  // then adds 6480 and gives 21480, past the limit of 20480. With the old baseline of 15000 it
  // would add nothing.
  provider.OnFirstTrafficTotal(200);
  EXPECT_EQ(15000, provider.GetMobileTrafficKiB());
  EXPECT_TRUE(messages.empty());
  provider.OnFirstTrafficTotal(6680);
  EXPECT_EQ(1u, messages.size());
}

TEST(SizeTextTest, SizesHaveAtMostTwoFractionDigitsAndNoTrailingZeros) {
  // Both forms divide by powers of 1024; the flag changes only the unit's spelling, MB or MiB.
  // 1025 bytes are about 1.001 KB, whose two fraction digits are zeros and vanish, while
  // 2415919104 bytes are exactly 2.25 GB.
  struct Case {
    uint64 bytes;
    bool binary;
    const char* text;
  } cases[] = {{0, false, "0B"},         {1023, false, "1023B"},          {1024, false, "1KB"},
               {1536, false, "1.5KB"},   {20971520, false, "20MB"},       {41943040, true, "40MiB"},
               {2415919104ull, false, "2.25GB"}, {1025, false, "1KB"},   {(1ull << 60) * 3, false, "3EB"}};
  for (const Case& c : cases) {
    tq7PWString text;
    text.FormatSize(c.bytes, c.binary);
    EXPECT_EQ(std::string(c.text), std::string(tq7PAString(text).GetString())) << c.bytes;
  }
}

}  // namespace
