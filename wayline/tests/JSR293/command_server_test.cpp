// The command server over the real engine: the queue's order and steps,
// failures and unhandled states, the bounded wait, the registry of
// rendering map services, the shut-down and the start-up failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/JSR293/MapService.h"
#include "Platform/Logger.h"
#include "Platform/System.h"
#include "support/failing_heap.h"
#include "support/recording_speech.h"
#include "support/scripted_atomic_search.h"
#include "support/service_host.h"

namespace jsr_test {
namespace {

using wayline_test::ServiceHost;
using wayline_test::SleepCounter;

// A scripted search: it records its start, steps and cancellation into a
// shared list, completes after `steps` polls and counts its deletion.
using wayline_test::ScriptedSearch;

class CommandServerTest : public ServiceHost {
 protected:
  void SetUp() override {
    ServiceHost::SetUp();
    ASSERT_TRUE(MakeEngine());
  }
  bool Queue(const std::string& name, int32 priority, int steps = 1, int* deleted = nullptr) {
    return client().QueueSearchCommand(new ScriptedSearch(&events, name, priority, steps, deleted));
  }
  std::vector<std::string> events;
};

TEST_F(CommandServerTest, LargerPrioritiesRunFirstAndEachStartsOnTheStepAfterTheLastEnded) {
  ASSERT_TRUE(Queue("one", 1));
  ASSERT_TRUE(Queue("three-a", 3));
  ASSERT_TRUE(Queue("three-b", 3));
  ASSERT_TRUE(Queue("two", 2));
  std::vector<std::string> perTick;
  for (int i = 0; i < 8; ++i) {
    const size_t before = events.size();
    Tick();
    perTick.push_back(events.size() > before ? events.back() : "-");
    if (i == 0) {
      ASSERT_TRUE(Queue("late", 9));  // queued while one runs: it waits
    }
  }
  EXPECT_EQ((std::vector<std::string>{"start three-a", "finish three-a", "start late", "finish late",
                                      "start three-b", "finish three-b", "start two", "finish two"}),
            perTick);
  Ticks(2);
  EXPECT_EQ("finish one", events.back());
  Tick();
  EXPECT_EQ(nullptr, server->GetCurrentCommand());
}

TEST_F(CommandServerTest, NothingRunsWhileAListenerIsCalled) {
  ASSERT_TRUE(Queue("search", 1));
  engine->SetCallbackInProgress(true);
  Ticks(3);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(1u, server->GetQueuedCount());
  engine->SetCallbackInProgress(false);
  Tick();
  EXPECT_EQ((std::vector<std::string>{"start search"}), events);
}

TEST_F(CommandServerTest, FinishedCommandsFreeTheirSearchAndFailuresAreLogged) {
  int deleted = 0;
  // Complete on its first poll: finished on the step after its start.
  ASSERT_TRUE(Queue("quick", 1, 1, &deleted));
  Tick();
  EXPECT_EQ(0, deleted);
  Tick();
  EXPECT_EQ(1, deleted);
  EXPECT_EQ(nullptr, server->GetCurrentCommand());
  // A search that does not start is finished at once, silently.
  ScriptedSearch* refusing = new ScriptedSearch(&events, "refusing", 1, 1, &deleted);
  refusing->starts = false;
  ASSERT_TRUE(client().QueueSearchCommand(refusing));
  Tick();
  EXPECT_EQ(2, deleted);
  // A route command of an absent instance: its start fails, finished silently.
  navigation();
  ASSERT_TRUE(client().QueueRouteCommand(77, 1));
  Tick();
  EXPECT_EQ(nullptr, server->GetCurrentCommand());
  EXPECT_EQ(0, log().Count("failed to process command"));
  // A command of another type fails on its first step with its message.
  TQueuedCommand* odd = new TQueuedCommand(&client(), 5, 7, 1);
  char address[32];
  snprintf(address, sizeof address, "%#x", uint32(reinterpret_cast<uintptr_t>(odd)));
  ASSERT_TRUE(server->AddCommand(odd));
  Tick();
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_ERROR, std::string("CJSRServer::TimerEvent - failed to process command type= 7 "
                                                           "(having address= ") + address + ")"));
  EXPECT_EQ(nullptr, server->GetCurrentCommand());
}

// Without memory for its record a command is refused, and its search goes
// with it.
TEST_F(CommandServerTest, ARefusedCommandIsFreedWithItsSearch) {
  int deleted = 0;
  IAtomicSearchObj* search = new ScriptedSearch(&events, "refused", 1, 1, &deleted);
  {
    wayline_test::FailingHeap noMemory;
    EXPECT_FALSE(client().QueueSearchCommand(search));
    EXPECT_FALSE(client().QueueRouteCommand(1, 1));
  }
  EXPECT_EQ(1, deleted);
  EXPECT_EQ(0u, server->GetQueuedCount());
}

TEST_F(CommandServerTest, WaitingRunsStepsUntilTheRunningCommandEndedToo) {
  // Empty: at once, no pause.
  EXPECT_TRUE(server->WaitUntilIsFinished(0));
  EXPECT_EQ(0u, SleepCounter::Count(CJSRServer::kWaitPauseMs));
  // A queued search is started and then polled to its end: a pause before
  // each step, and the command counts until it has ended.
  ASSERT_TRUE(Queue("search", 1, 2));
  EXPECT_TRUE(server->WaitUntilIsFinished(0));
  EXPECT_EQ((std::vector<std::string>{"start search", "finish search"}), events);
  EXPECT_EQ(3u, SleepCounter::Count(CJSRServer::kWaitPauseMs));
  EXPECT_EQ(nullptr, server->GetCurrentCommand());
  // A search that never ends: the wait gives up at its limit.
  ASSERT_TRUE(Queue("endless", 1, 1000000));
  EXPECT_FALSE(server->WaitUntilIsFinished(120));
  EXPECT_NE(nullptr, server->GetCurrentCommand());
}

TEST_F(CommandServerTest, ShutdownCancelsAndFreesTheRunningAndQueuedSearches) {
  int deleted = 0;
  ASSERT_TRUE(Queue("running", 2, 1000, &deleted));
  ASSERT_TRUE(Queue("waiting", 1, 1, &deleted));
  Tick();
  server->Shutdown();
  EXPECT_EQ((std::vector<std::string>{"start running", "cancel running", "cancel waiting"}), events);
  EXPECT_EQ(2, deleted);
  EXPECT_EQ(nullptr, server->GetClient());
  Ticks(3);
  EXPECT_EQ(3u, events.size());
}

TEST_F(CommandServerTest, RenderingMapServicesTakeTurns) {
  MakeResourceFiles();
  CMapService* pa = client().CreateMapService();
  CMapService* pb = client().CreateMapService();
  ASSERT_NE(nullptr, pa);
  ASSERT_NE(nullptr, pb);
  CMapService &a = *pa, &b = *pb, c;
  server->SetCurrentMapService(nullptr);
  // The redraw level marks whose view the engine holds: a view given up
  // saves the engine's level into its record, a view taken loads its own.
  a.GetViewState().redrawLevel = 11;
  b.GetViewState().redrawLevel = 12;
  // The position stays on the new first entry, then moves on by one.
  ASSERT_TRUE(server->AddActiveMapService(&a));
  EXPECT_EQ(0u, server->GetNextMapServiceIndex());
  // One service: made current once, then only its progress is posted.
  EXPECT_TRUE(server->SwitchToNextMapService());
  EXPECT_EQ(&a, server->GetCurrentMapService());
  EXPECT_EQ(11, engine->GetRedrawLevel());
  engine->SetRedrawLevel(21);
  EXPECT_TRUE(server->SwitchToNextMapService());
  EXPECT_EQ(11, a.GetViewState().redrawLevel) << "not saved";
  EXPECT_EQ(21, engine->GetRedrawLevel()) << "not taken again";
  ASSERT_TRUE(server->AddActiveMapService(&b));
  EXPECT_EQ(1u, server->GetNextMapServiceIndex());
  // Two: the current one gives its view up, the next one takes it, the
  // position wraps.
  EXPECT_TRUE(server->SwitchToNextMapService());
  EXPECT_EQ(&b, server->GetCurrentMapService());
  EXPECT_EQ(21, a.GetViewState().redrawLevel);
  EXPECT_EQ(12, engine->GetRedrawLevel());
  EXPECT_EQ(0u, server->GetNextMapServiceIndex());
  EXPECT_TRUE(server->SwitchToNextMapService());
  EXPECT_EQ(&a, server->GetCurrentMapService());
  // Removing one that is not listed only clamps; removing the current one
  // clears it, and without a current one the switch answers false first.
  server->RemoveActiveMapService(&c);
  EXPECT_EQ(2u, server->GetMapServiceCount());
  server->RemoveActiveMapService(&a);
  EXPECT_EQ(nullptr, server->GetCurrentMapService());
  EXPECT_EQ(1u, server->GetMapServiceCount());
  server->RemoveActiveMapService(&b);
  EXPECT_FALSE(server->SwitchToNextMapService());
}

TEST_F(CommandServerTest, RelaysReachTheClientsMapServices) {
  MakeResourceFiles();
  CMapService* one = client().CreateMapService();
  CMapService* two = client().CreateMapService();
  ASSERT_NE(nullptr, two);
  EXPECT_EQ(nullptr, client().GetMapServiceAt(2));
  // Offline, a map that is not installed is not waited for: its arrival
  // selects nothing.
  EXPECT_EQ(1, one->SetMap(4));
  EXPECT_EQ(0u, one->GetPendingMapId());
  EXPECT_TRUE(server->OnMapDataReady(4));
  EXPECT_EQ(0u, one->GetMapId());
  // The scene's update: the services that are not current keep the redraw.
  one->GetViewState().redraw = two->GetViewState().redraw = false;
  server->UpdateScene();
  EXPECT_TRUE(one->GetViewState().redraw);
  EXPECT_TRUE(two->GetViewState().redraw);
  EXPECT_EQ(3u, two->GetViewState().redrawMask & 3u);
  // Releasing one that is not listed still deletes it; the list stays.
  client().ReleaseMapService(new CMapService());
  EXPECT_EQ(2u, client().GetMapServiceCount());
  client().ReleaseMapService(one);
  EXPECT_EQ(two, client().GetMapServiceAt(0));
}

TEST_F(CommandServerTest, ServicesAreMadeOnDemand) {
  EXPECT_EQ(nullptr, client().GetNavigationService(false));
  CNavigationService* nav = client().GetNavigationService(true);
  ASSERT_NE(nullptr, nav);
  EXPECT_EQ(nav, client().GetNavigationService(false));
  EXPECT_EQ(nav, client().GetNavigationService(true));
  EXPECT_EQ(nullptr, client().GetPositionService(false));
  EXPECT_NE(nullptr, client().GetPositionService(true));
  CGeocodingService* geocoding = client().GetGeocodingService();
  ASSERT_NE(nullptr, geocoding);
  EXPECT_EQ(geocoding, client().GetGeocodingService());
  EXPECT_EQ(&client(), geocoding->GetClient());
}

TEST_F(CommandServerTest, TheGeocodingServiceQueuesStartedSearchesAndStepsThem) {
  CGeocodingService* geocoding = client().GetGeocodingService();
  ASSERT_NE(nullptr, geocoding);
  // Fresh transfer counters.
  const tq7Api::ITransferStatistics& statistics = *geocoding;
  EXPECT_EQ(0u, statistics.GetSentCount());
  EXPECT_EQ(0u, statistics.GetReceivedKilobytes());
  // Searches added through the container run in priority order, equal
  // priorities in the order they came.
  IAtomicSearchObjContainer& container = *geocoding;
  container.OnSearchStarting();
  ASSERT_TRUE(container.AddSearch(new ScriptedSearch(&events, "low", 1)));
  ASSERT_TRUE(container.AddSearch(new ScriptedSearch(&events, "first", 5, 2)));
  ASSERT_TRUE(container.AddSearch(new ScriptedSearch(&events, "second", 5)));
  Ticks(12);
  EXPECT_EQ((std::vector<std::string>{"start first", "finish first", "start second", "finish second", "start low",
                                      "finish low"}),
            events);
  // The steps' answers: no object fails, a search that does not start is
  // done at once, one that runs is polled until it reports 1.
  EXPECT_EQ(0, geocoding->StartQueuedSearch(nullptr));
  EXPECT_EQ(IQueableObject::eQFailed, geocoding->StepQueuedSearch(nullptr));
  ScriptedSearch refused(&events, "refused", 1);
  refused.starts = false;
  EXPECT_EQ(0, geocoding->StartQueuedSearch(&refused));
  ScriptedSearch twoPolls(&events, "two polls", 1, 2);
  EXPECT_NE(0, geocoding->StartQueuedSearch(&twoPolls));
  EXPECT_EQ(IQueableObject::eQRunning, geocoding->StepQueuedSearch(&twoPolls));
  EXPECT_EQ(IQueableObject::eQFinished, geocoding->StepQueuedSearch(&twoPolls));
  EXPECT_EQ("finish two polls", events.back());
}

class ServerStartTest : public ServiceHost {};

TEST_F(ServerStartTest, AClientThatCannotStartFailsTheServer) {
  // The landmark folder cannot be listed: a file stands in its place.
  wayline_test::MakeFile(phone + "Data/Landmarks");
  EXPECT_FALSE(MakeEngine());
  EXPECT_EQ(nullptr, server);
  std::vector<std::string> errors;
  for (const auto& l : log().lines)
    if (l.second.find("JSR ") != std::string::npos) errors.push_back(l.second);
  ASSERT_EQ(2u, errors.size());
  EXPECT_NE(std::string::npos, errors[0].find("JSR client: cannot init LandmarkStoreMgr"));
  EXPECT_NE(std::string::npos, errors[1].find("JSR server: error init API client"));
  ASSERT_NE(nullptr, tq7PException::GetLast());
  EXPECT_EQ(28, tq7PException::GetLast()->type);
}

TEST_F(ServerStartTest, TheServerBindsItselfAndItsPromptToTheEngine) {
  ASSERT_TRUE(MakeEngine());
  EXPECT_EQ(server, engine->GetJSRServer());
  EXPECT_EQ(server, CStaticData::GetJSRServer());
  EXPECT_EQ(server->GetAudio(), tq7Api::Audio::GetEnginePrompt());
  EXPECT_EQ(server->GetAudio(), scene().GetNavigationSys().GetGpsAndNav()->GetEngine()->GetAudioPrompt());
  EXPECT_TRUE(server->IsActive());
  EXPECT_EQ(CJSRServer::kPeriodMs, server->GetInterval());
}

// A prompt is played with the engine's call-out flag raised: the output is
// application code (the sound service and its players).
TEST_F(ServerStartTest, ThePromptPlaysWithTheEnginesCallOutFlagRaised) {
  ASSERT_TRUE(MakeEngine());
  wayline_test::IdleOutput output;
  tq7Api::Audio::Prompt* prompt = server->GetAudio();
  prompt->SetOutput(&output);
  prompt->AddId(1);
  EXPECT_TRUE(prompt->Play());
  prompt->SetOutput(nullptr);
  EXPECT_EQ(std::vector<bool>{true}, output.raised);
  EXPECT_TRUE(engine->NoCallbackInProgress()) << "lowered after the prompt";
}

}  // namespace
}  // namespace jsr_test
