// The engine started through the common UI, as the Java bridge starts it:
// the real engine initializer over a product root written by the start-up
// fixture's program (Andorra map written from the extract, world map, icon
// database, fonts, string resources), the host timer on the fake clock.
// Needs WAYLINE_MAKE_ROOT (the root writer's path).
#pragma once
#include <CommonUiApi.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <map>
#include <string>

#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiEngineInitializer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Platform/System.h"
#include "support/service_host.h"

namespace wayline_test {

class CommonUiHost : public ProductHost {
 protected:
  void SetUp() override {
    ProductHost::SetUp();
    const std::string make = std::string(WAYLINE_MAKE_ROOT) + " '" + root + "'" + rootOption;
    ASSERT_EQ(0, system(make.c_str())) << make;
    // The atmosphere's texture, which the first map service needs.
    for (const std::string& base : {phone, card}) MakeFile(base + "Data/Res/atm_128.stx");
  }
  void TearDown() override {
    if (init) init->Release();
    init = nullptr;
    // The screen controller ends with the session, as the bridge ends it:
    // it gives back its stores, settings and route instructions while the
    // engine's services exist, and the next start makes a new one (with no
    // bubble, tap or volume of this session's).
    if (CNavInstructionsRenderer::HasInstance()) CNavInstructionsRenderer::GetInstance()->Release(true);
    tq7Api::IServicesManager::ReleaseServicesManager();
    tq7Api::ITQ7CommonUiUtil::Release();
    ProductHost::TearDown();
  }

  // The bridge's calls in its order, then the start; the initializer's result.
  int StartCommonUi() {
    tq7Api::ITQ7CommonUiUtil* util = tq7Api::ITQ7CommonUiUtil::Instance();
    if (!util) return -21;
    util->CreateEngineInitializer(&init);
    if (!init) return -21;
    init->SetDebugMode(false);
    init->SetApiCallLogger(&hostLog);
    init->SetAppId(0);
    init->SetAppVariant(48);
    tq7ApiImpl::TStringImpl id("123456789012345"), c(card.c_str()), p(phone.c_str());
    init->SetImei(&id);
    init->SetInitListener(nullptr);
    init->SetMmcDataPath(&c);
    init->SetPhoneDataPath(&p);
    init->SetReservedOption(true);
    init->SetDataSavePolicy(tq7Api::IServicesManager::ECardFirst);
    init->SetTimerService(&timer);
    init->SetMapServiceListener(&mapListener);
    tq7ApiImpl::TStringImpl decimal("."), grouping(",");
    init->SetDecimalSeparator(&decimal);
    init->SetGroupingSeparator(&grouping);
    return init->Start(true);
  }

  // Rewrites the string resources (before the start) with these texts by
  // string id; the other ids read "text <id>".
  void WriteUiStrings(const std::map<int32, std::u16string>& texts) {
    int32 count = 4;
    for (const auto& t : texts) count = std::max(count, t.first + 1);
    LangWriter w = Numbered("eng", u"English", count, "text");
    for (const auto& t : texts) w.strings[size_t(t.first)] = t.second;
    for (const std::string& base : {phone, card}) WriteFile(base + "Data/StringRes/eng.langz", w.Build());
  }

  CEngine* Engine() { return Manager() ? Manager()->GetEngine() : nullptr; }
  CSceneMgr* Scene() { return CStaticData::GetSceneMgr(); }

  // The application's data root (where the demonstration logs lie), with
  // its trailing separator.
  std::string DataRoot() {
    tq7PWString folder;
    tq7PSystem::GetAppResBasePath(folder, tq7PSystem::ertRootB, true);
    return std::string(tq7PAString(folder).GetString());
  }

  // Host timer ticks (5 ms of the fake clock each) until done holds.
  bool TickFor(const std::function<bool()>& done, uint64 ms = 5, int limitMs = 20000) {
    return TickWhileWaiting(done, [this, ms] { timer.Tick(ms); }, limitMs);
  }

  MapServiceRecorder mapListener;
  tq7Api::ITQ7CommonUiEngineInitializer* init = nullptr;
  // The root writer's option (" --pois": the map carries the extract's
  // points of interest), set before SetUp.
  std::string rootOption;
};

}  // namespace wayline_test
