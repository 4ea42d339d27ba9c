// A guidance engine over the test town (installed as the shared reader of
// map -1) on a clock the test moves.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "../Platform/platform_fixture.h"
#include "Platform/TQ7Time.h"
#include "support/roadnet/RoadNetworkDouble.h"
#include "support/roadnet/TownPlan.h"
#include "SearchSys/inc/Navigation/GpsAndNav.h"
#include "SearchSys/inc/Navigation/Smoother.h"
#include "support/clock_calls.h"

namespace nav_test {

class TownEngineTest : public testing_platform::PlatformTest {
 protected:
  static int64& Now() {
    static int64 now = 0;
    return now;
  }
  static int64 ReadNow() { return Now(); }
  // The engine started with host and prompt (null: none).
  void StartEngine(INavigationEng* host, tq7Api::Audio::IPrompt* prompt = nullptr) {
    Now() = int64(1554642000) * 1000000;
    wayline_test::SetNowFunction(&ReadNow);
    town = roadnet_test::MakeTown();
    if (adjustTown) adjustTown(town);
    net = roadnet_test::BuildNetwork(town.plan);
    install.reset(new roadnet_test::ScopedMapInstall(0xFFFFFFFFu, net.get()));
    facade = CGpsAndNavEng::Make();
    ASSERT_NE(nullptr, facade);
    ASSERT_TRUE(facade->Init(nullptr, nullptr, host, nullptr, prompt));
  }
  void TearDown() override {
    delete facade;
    install.reset();
    wayline_test::SetNowFunction(nullptr);
    PlatformTest::TearDown();
  }
  tq7GpsAndNav& engine() { return *facade->GetEngine(); }
  CSmoother& smoother() { return *engine().GetSmoother(); }
  CGPSInfo& progress() { return engine().GetProgress(); }

  // Changes the town before its network is built.
  std::function<void(roadnet_test::Town&)> adjustTown;
  roadnet_test::Town town;
  std::unique_ptr<roadnet_test::RoadNetworkDouble> net;
  std::unique_ptr<roadnet_test::ScopedMapInstall> install;
  CGpsAndNavEng* facade = nullptr;
};

}  // namespace nav_test
