// The service factory's answers and the small services of the interface:
// the string formatter, features, sound players, routes folders, the OpenGL
// requirements, the engine's rows before the start, the host timer through
// the platform's hook, the current time, the language, the proxy setting
// and the lock of foreign threads.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/ApiImpl/SmallServices.h"
#include "Engine/Managers/EngineStatus.h"
#include "Platform/LanguageCode.h"
#include "Platform/Timers.h"
#include "product_root.h"

namespace apiimpl_test {
namespace {

using tq7Api::CServicesManager;
using tq7Api::IServicesManager;
using tq7ApiImpl::TStringImpl;

std::string Utf8(const tq7Api::IString& s) { return tq7PAString(s.GetBuffer()).GetString(); }

class FactoryTest : public wayline_test::ProductHost {
 protected:
  void SetUp() override {
    ProductHost::SetUp();
    ASSERT_TRUE(FillProductRoot(phone));
    ASSERT_TRUE(FillProductRoot(card));
    ASSERT_EQ(0, StartProduct());
    m = Manager();
    ASSERT_NE(nullptr, m);
  }
  CServicesManager* m = nullptr;
};

TEST_F(FactoryTest, CoordinatesAsText) {
  struct Case {
    int slot;  // 0 latitude, 1 longitude, 2 coordinate
    double value;
    int form;
    bool ok;
    const char* text;
  };
  const Case cases[] = {
      {0, 45.5, 1, true, "45\xC2\xB0" "30'00.00\" N"},
      {0, -0.25, 2, true, "0\xC2\xB0 15.000' S"},
      {1, -179.999, 0, true, "-179.999000\xC2\xB0"},
      {0, 10.1, 1, true, "10\xC2\xB0" "06'00.00\" N"},
      {1, 2.5, 1, true, "2\xC2\xB0" "30'00.00\" E"},
      {1, -2.5, 2, true, "2\xC2\xB0 30.000' W"},
      {2, 10.1, 1, true, "10:06:00.00"},
      {2, -1.5, 2, true, "1:30.000"},
      {2, 3.25, 0, true, "3.250000"},
      {0, 45.0, 3, true, ""},
      {2, 45.0, 3, true, ""},
      {0, 90.0, 0, false, "untouched"},
      {0, -90.0, 1, false, "untouched"},
      {1, 180.0, 0, false, "untouched"},
      {2, -180.0, 0, false, "untouched"},
  };
  for (const Case& c : cases) {
    TStringImpl out("untouched");
    bool ok = c.slot == 0 ? m->FormatLatitude(out, c.value, c.form)
                          : c.slot == 1 ? m->FormatLongitude(out, c.value, c.form)
                                        : m->FormatCoordinate(out, c.value, c.form);
    EXPECT_EQ(c.ok, ok) << c.value;
    EXPECT_EQ(std::string(c.text), Utf8(out)) << c.value << " form " << c.form;
  }
  // Through the interface's own slot.
  TStringImpl out;
  EXPECT_TRUE(m->GetStringFormatter()->FormatLatitude(out, 45.5, 1));
  TStringImpl phoneNumber;
  EXPECT_TRUE(m->FormatPhoneNumber(phoneNumber, TStringImpl("0123 45"), true));
  EXPECT_EQ("0123 45", Utf8(phoneNumber)) << "a number without '+' is copied";
}

TEST_F(FactoryTest, FeaturesAndValueObjects) {
  void* proxy = m->GetFeature(20100423);
  ASSERT_NE(nullptr, proxy);
  EXPECT_EQ(proxy, m->GetFeature(20100423)) << "cached";
  EXPECT_NE(nullptr, m->GetFeature(20091130));
  EXPECT_EQ(nullptr, m->GetFeature(20100101));
  EXPECT_EQ(nullptr, m->GetFeature(0));
  EXPECT_EQ(nullptr, m->GetReserved());
  EXPECT_EQ(-4, m->ProduceReserved());
  m->SetClientValue(7);
  EXPECT_EQ(7, m->GetClientValue());
  tq7Api::TVersion v;
  EXPECT_STREQ("97CA016", m->GetVersion(v));
  EXPECT_EQ(6, v.major);
  EXPECT_EQ(66, v.minor);
  EXPECT_STREQ("97CA016", v.tag);
  tq7Api::IString* s = nullptr;
  ASSERT_EQ(0, m->Produce(s));
  EXPECT_EQ(0, s->GetLength());
  m->Release(s);
  tq7Api::ITextFilter* f = nullptr;
  ASSERT_EQ(0, m->Produce(f));
  m->Release(f);
  // A row whose class is not built yet answers -4 and null.
  tq7Api::ICoordinates* coordinates = reinterpret_cast<tq7Api::ICoordinates*>(m);
  EXPECT_EQ(-4, m->Produce(coordinates));
  EXPECT_EQ(nullptr, coordinates);
  EXPECT_EQ(static_cast<tq7Api::IOpenGLRequirements*>(m), m->GetOpenGLRequirements());
}

TEST_F(FactoryTest, SoundPlayersByKind) {
  struct Case {
    int kind;
    int result;
  };
  for (const Case& c : {Case{0, 0}, Case{1, -4}, Case{2, -14}}) {
    tq7Api::ISoundPlayer* player = reinterpret_cast<tq7Api::ISoundPlayer*>(m);
    EXPECT_EQ(c.result, m->Produce(player, c.kind)) << c.kind;
    EXPECT_EQ(c.result == 0, player != nullptr) << c.kind;
    m->Release(player);
  }
  tq7Api::ISoundPlayingService* service = nullptr;
  ASSERT_EQ(0, m->Produce(service));
  m->Release(service);
}

TEST_F(FactoryTest, RoutesFolderNeedsAPathToCreate) {
  tq7Api::IRoutesFolder* folder = reinterpret_cast<tq7Api::IRoutesFolder*>(m);
  EXPECT_EQ(-15, m->Produce(folder, TStringImpl(""), true));
  EXPECT_EQ(nullptr, folder);
  EXPECT_EQ(1, log().CountLevel(
                   TQ7_LOG_FATAL, "CServicesManager::Produce(IRoutesFolder...): Want to create path, but path is empty!"));
  EXPECT_EQ(-15, CStaticData::GetEngineStatus()->GetErrorCode());
  EXPECT_EQ(-6, m->Produce(folder, TStringImpl((root + "/none/deeper").c_str()), true));
  EXPECT_EQ(1, log().Count("Could not create path (" + root + "/none/deeper)!"));
}

TEST_F(FactoryTest, OpenGLRequirements) {
  const int rows[8][5] = {{1, 2, 9, 2, 1},  {2, 0, 9, 0, 1}, {3, 16, 32, 16, 1}, {4, 8, 32, 16, 1},
                          {5, 0, 32, 4, 1}, {6, 0, 1, 1, 0}, {7, 0, 16, 4, 0},   {8, 0, 1, 1, 0}};
  ASSERT_EQ(8u, m->GetRequirementCount());
  for (uint32 i = 0; i < 8; ++i) {
    const CServicesManager::TRequirementImpl* r = m->GetRequirement(i);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(rows[i][0], r->identifier);
    EXPECT_EQ(rows[i][1], r->value1);
    EXPECT_EQ(rows[i][2], r->value2);
    EXPECT_EQ(rows[i][3], r->value3);
    EXPECT_EQ(rows[i][4] != 0, r->requested);
    EXPECT_FALSE(r->granted);
    EXPECT_EQ(-1, r->grantedValue);
  }
  EXPECT_FALSE(m->SetOpenGLRequirementResult(9, true, 1));
  bool granted = true;
  int32 value = 0;
  EXPECT_FALSE(m->GetOpenGLRequirementResult(9, granted, value));
  ASSERT_TRUE(m->GetOpenGLRequirementResult(8, granted, value));
  EXPECT_FALSE(granted);
  EXPECT_TRUE(m->SetOpenGLRequirementResult(8, true, 1));
  ASSERT_TRUE(m->GetOpenGLRequirementResult(8, granted, value));
  EXPECT_TRUE(granted);
  EXPECT_EQ(1, value);
  CServicesManager::TRequirementImpl copy;
  copy.CopyFrom(*m->GetRequirement(7));
  EXPECT_EQ(8, copy.identifier);
  EXPECT_TRUE(copy.granted);
}

// The host timer through the platform's hook: one owner at a time, kept only
// when the host accepted; ticks reach only the registered owner.
TEST_F(FactoryTest, HostTimerThroughThePlatformHook) {
  tq7Api::CExternalFunctionsImpl* hook = m->GetExternalFunctions();
  ASSERT_NE(nullptr, hook);
  EXPECT_EQ(hook, tq7Platform::GetExternalFunctions());
  tq7PMultiTimer* engineTimers = hook->GetTimerOwner();
  ASSERT_NE(nullptr, engineTimers) << "the engine's timers run on the host timer";
  tq7PMultiTimer other;
  const size_t before = timer.Calls().size();
  EXPECT_EQ(0, hook->IsHostTimerAvailable());
  EXPECT_EQ(0, hook->StartHostTimer(10, &other)) << "another owner is registered";
  EXPECT_EQ(before, timer.Calls().size()) << "the host timer is not touched";
  hook->StopHostTimer(&other);
  EXPECT_EQ(engineTimers, hook->GetTimerOwner()) << "a stranger's stop changes nothing";
  EXPECT_EQ(before, timer.Calls().size());

  hook->StopHostTimer(engineTimers);
  EXPECT_EQ("StopTimer", timer.Calls().back());
  EXPECT_EQ(1, hook->IsHostTimerAvailable());
  timer.refuse = true;
  EXPECT_EQ(0, hook->StartHostTimer(5, engineTimers));
  EXPECT_EQ(nullptr, hook->GetTimerOwner()) << "a refused start keeps no owner";
  timer.refuse = false;
  EXPECT_EQ(1, hook->StartHostTimer(5, engineTimers)) << "a later start still works";
  EXPECT_EQ(engineTimers, hook->GetTimerOwner());

  struct Counter {
    std::atomic<int> fired{0};
    void Fire() { ++fired; }
  } counter;
  tq7PEmulTimer probe;
  probe.SetCallback(tq7std::procedure<void>(&counter, &Counter::Fire));
  ASSERT_EQ(1, probe.Start(5, 0, 0));
  for (int i = 0; i < 4; ++i) timer.Tick();
  EXPECT_GE(counter.fired.load(), 3) << "host ticks reach the platform's timers";
  probe.Stop();
}


TEST_F(FactoryTest, CurrentTimeAndLanguage) {
  tq7Api::CExternalFunctionsImpl* hook = m->GetExternalFunctions();
  EXPECT_EQ(0, hook->GetCurrentTime(true)) << "no GPS time";
  tq7PTime now;
  now.SetNowLocal();
  EXPECT_NEAR(double(now.GetValue()), double(hook->GetCurrentTime(false)), 5e6) << "the local wall clock";
  TLanguageCode language, scene;
  hook->GetLanguage(language);
  m->GetEngine()->GetSceneMgr()->GetLanguage(scene, false);
  EXPECT_TRUE(scene == language) << "the scene's language once it has one";
  EXPECT_EQ(0, hook->OnOutOfMemory());
  EXPECT_EQ(0, hook->Reserved());
  hook->EnterCallback();
  EXPECT_FALSE(m->GetEngine()->NoCallbackInProgress());
  hook->LeaveCallback();
  EXPECT_TRUE(m->GetEngine()->NoCallbackInProgress());
  // The debug object's flag hides a GPS time (none here: 0 either way).
  auto* debug = static_cast<tq7Api::IDebug*>(m->GetFeature(20091130));
  debug->SetIgnoreGpsTime(true);
  EXPECT_TRUE(debug->GetIgnoreGpsTime());
  EXPECT_EQ(0, hook->GetCurrentTime(true));
  EXPECT_GT(debug->GetMemoryInUse(), 0);
  EXPECT_GE(debug->GetMemoryPeak(), debug->GetMemoryInUse());
}

TEST_F(FactoryTest, ProxyAddress) {
  struct Case {
    const char* address;  // null: none
    bool flag;
    const char* expected;
    bool expectedFlag;
  };
  COffboardProxyFeature::SetDefaultProxyHost("proxy.example");
  const Case cases[] = {
      {"proxyhost", true, "proxyhost:443", true},
      {"h:8080", true, "h:8080", true},
      {"", true, "proxy.example:443", false},
      {nullptr, true, "proxy.example:443", false},
  };
  COffboardProxyFeature feature;
  EXPECT_EQ("proxy.example:443", Utf8(feature.GetProxyAddress())) << "a new object holds the default";
  EXPECT_FALSE(feature.GetProxyFlag());
  for (const Case& c : cases) {
    TStringImpl address(c.address ? c.address : "");
    feature.SetProxy(c.address ? &address : nullptr, c.flag);
    EXPECT_EQ(std::string(c.expected), Utf8(feature.GetProxyAddress())) << (c.address ? c.address : "null");
    EXPECT_EQ(c.expectedFlag, feature.GetProxyFlag());
  }
  feature.SetProxyOption(3);
  EXPECT_EQ(3, feature.GetProxyOption());
}

// Two foreign threads inside the engine one after the other; a nested
// enter leaves first; leaving restores the thread's own data.
TEST_F(FactoryTest, ForeignThreadsSerialiseOnTheEngineLock) {
  tq7Api::IExternalThreadSupport* support = nullptr;
  ASSERT_EQ(0, m->Produce(support));
  support->Release();
  std::atomic<int> inside{0}, most{0};
  auto worker = [&] {
    tq7Api::CExternalThreadSupport s;
    tq7PThreadData* own = tq7Platform::GetThreadData();
    for (int i = 0; i < 50; ++i) {
      s.EnterEngine();
      s.EnterEngine();  // leaves first, then enters again
      const int now = ++inside;
      int seen = most.load();
      while (now > seen && !most.compare_exchange_weak(seen, now)) {
      }
      EXPECT_EQ(tq7Platform::Get()->GetForeignThreadData(), tq7Platform::GetThreadData());
      --inside;
      s.LeaveEngine();
      EXPECT_EQ(own, tq7Platform::GetThreadData());
    }
  };
  std::thread a(worker), b(worker);
  a.join();
  b.join();
  EXPECT_EQ(1, most.load());
}

// Before the start the engine's rows give -14 and a null out-parameter.
TEST(FactoryBeforeStart, EngineRowsNeedTheStartedEngine) {
  ASSERT_EQ(1, CStaticData::Create(nullptr));
  {
    CServicesManager m;
    tq7Api::INavigationService* nav = reinterpret_cast<tq7Api::INavigationService*>(&m);
    EXPECT_EQ(-14, m.Produce(nav));
    EXPECT_EQ(nullptr, nav);
    tq7Api::ISimulationService* sim = reinterpret_cast<tq7Api::ISimulationService*>(&m);
    EXPECT_EQ(-14, m.Produce(sim));
    EXPECT_EQ(nullptr, sim);
    EXPECT_EQ(0, m.GetInitState());
    EXPECT_EQ(IServicesManager::ECardFirst, m.GetDataSavePolicy());
    m.SetStartArguments(nullptr, false, IServicesManager::EPhoneFirst, false);
    m.SetDataSavePolicyVariant(true);
    EXPECT_EQ(IServicesManager::ECardFirst, m.GetDataSavePolicy());
    m.SetDataSavePolicyVariant(false);
    EXPECT_EQ(IServicesManager::EPhoneFirst, m.GetDataSavePolicy());
    m.SetStartArguments(nullptr, false, IServicesManager::ECardOnly, false);
    m.SetDataSavePolicyVariant(false);
    EXPECT_EQ(IServicesManager::ECardOnly, m.GetDataSavePolicy());
    m.OnTimer();  // nothing registered: nothing happens
    // Without an engine the language is "eng" and no time comes from GPS.
    tq7Api::CExternalFunctionsImpl hook(&m);
    TLanguageCode language, english("eng");
    english.Normalize(TLanguageCode::enDefaults);
    hook.GetLanguage(language);
    EXPECT_TRUE(english == language);
    EXPECT_EQ(0, hook.GetCurrentTime(true));
    EXPECT_FALSE(hook.GetRendererFlag());
  }
  CStaticData::Destroy();
}

}  // namespace
}  // namespace apiimpl_test
