// The service host of the engine's tests: the platform started through the
// static data holder, the host double with its timer on the fake clock, a
// temporary resource root, a fake services manager, the real engine with
// the command server made after it (as the services manager's start-up
// does), and the recorders of the listeners the services call. Each test
// runs in its own process (the platform and the static data are
// process-wide).
#pragma once
#include <gtest/gtest.h>
#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <memory>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Engine/ApiImpl/Routes.h"
#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/JSR293/JSRClient.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/Managers/Engine.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/JSR293/Landmarks/LandmarkStoresSelection.h"
#include "NavigationApi.h"
#include "call_journal.h"
#include "Platform/Internet/ProgressListener.h"
#include "Platform/Periphery/RouteInstances.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "Platform/Thread.h"
#include "support/api_call_log.h"
#include "support/capture_log.h"
#include "support/fake_clock.h"
#include "support/fake_host.h"
#include "support/langz_writer.h"
#include "support/recording_renderer.h"
#include "support/thread_pauses.h"
#include "support/wwm_writer.h"

namespace wayline_test {

inline void MakeFile(const std::string& path) {
  std::string folder;
  for (size_t i = 1; i < path.size(); ++i) {
    if (path[i] != '/') continue;
    folder = path.substr(0, i);
    mkdir(folder.c_str(), 0755);
  }
  std::ofstream(path.c_str()).put('\n');
}

// A file's bytes (empty when it cannot be read), and a file written with text.
inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline void WriteFileText(const std::string& path, const std::string& text) {
  std::ofstream(path.c_str(), std::ios::binary) << text;
}

inline std::string Text(const tq7PWString& s) { return tq7PAString(s).GetString(); }

// The region files a map writer wrote into written (its "Data/Maps/")
// moved to maps, the installed-maps list's folder, where an install puts
// them.
inline void MoveWrittenRegions(const std::string& written, const std::string& maps) {
  if (maps.empty() || maps == written) return;
  DIR* dir = opendir(written.c_str());
  if (!dir) return;
  mkdir(maps.c_str(), 0755);
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".cmap") == 0)
      rename((written + name).c_str(), (maps + name).c_str());
  }
  closedir(dir);
}

// Ticks (a millisecond of real time passing before each, for worker
// threads) until done holds; fails the test when limitMs pass first.
inline bool TickWhileWaiting(const std::function<bool()>& done, const std::function<void()>& tick, int limitMs) {
  for (int waited = 0; !done(); ++waited) {
    if (waited >= limitMs) {
      ADD_FAILURE() << "the condition did not hold within " << limitMs << " ms";
      return false;
    }
    timespec t{0, 1000000L};
    nanosleep(&t, nullptr);
    tick();
  }
  return true;
}

// Whether the engine is inside a listener call-out (read by the recorders).
inline bool CallbackFlag() {
  CEngine* e = CStaticData::Exists() ? CStaticData::GetEngine() : nullptr;
  return e && !e->NoCallbackInProgress();
}

// One listener call: its name, arguments, thread and the callback flag.
struct ListenerCall {
  std::string name;
  int32 a = 0, b = 0;
  std::thread::id thread;
  bool inCallback = false;
};

class CallRecorder {
 public:
  void Add(const std::string& name, int32 a = 0, int32 b = 0) {
    std::lock_guard<std::mutex> lock(m_lock);
    calls.push_back({name, a, b, std::this_thread::get_id(), CallbackFlag()});
  }
  std::vector<ListenerCall> Calls() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return calls;
  }
  // "Name a" of every call (b too when given), in order.
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (const ListenerCall& c : Calls()) out.push_back(c.name + " " + std::to_string(c.a));
    return out;
  }
  size_t Count(const std::string& name) const {
    size_t n = 0;
    for (const ListenerCall& c : Calls()) n += c.name == name;
    return n;
  }
  std::vector<ListenerCall> calls;

 private:
  mutable std::mutex m_lock;
};

// The progress listener of a route or search request.
class ProgressRecorder : public tq7Api::IProgressListener, public CallRecorder {
 public:
  void NotifyStart(bool offline) override {
    Add("NotifyStart", offline ? 1 : 0);
    if (onStart) onStart();
  }
  void NotifyProgress(int32 value) override { Add("NotifyProgress", value); }
  void NotifyStatusChanged() override { Add("NotifyStatusChanged"); }
  void NotifyComplete(int32 code, const tq7Api::IString*) override {
    Add("NotifyComplete", code);
    if (onComplete) onComplete(code);
  }
  // The percentages reported, in order.
  std::vector<int32> Percentages() const {
    std::vector<int32> out;
    for (const ListenerCall& c : Calls())
      if (c.name == "NotifyProgress") out.push_back(c.a);
    return out;
  }
  std::function<void()> onStart;
  std::function<void(int32)> onComplete;
};

// The navigation listener of guidance: every event, with the text
// properties of the last landmark heard.
class NavigationRecorder : public tq7Api::INavigationListener, public CallRecorder {
 public:
  void NavigationInfoUpdated(const CNavigationInfo*) override { Add("NavigationInfo"); }
  void WaypointReached(const tq7Api::ILandmark& waypoint) override {
    Keep(waypoint);
    Add("WaypointReached");
  }
  void DestinationReached(const tq7Api::ILandmark& destination) override {
    Keep(destination);
    Add("DestinationReached");
  }
  void NavigationError(int32 code) override { Add("NavigationError", code); }
  void RouteUpdated() override { Add("RouteUpdated"); }
  void OffRouteChanged(bool offRoute) override { Add("OffRouteChanged", offRoute ? 1 : 0); }
  // The least time gain of a better route worth telling (the interface's
  // 60 s unless the test sets another); a better route found is kept when
  // the test asks for it.
  int32 GetBetterRouteMinTimeGain() override { return gain; }
  void BetterRouteFound(const tq7Api::IRoute& route, int32, int32, int32 gain) override {
    if (keepBetterRoute) kept.reset(new tq7ApiImpl::CRouteImpl(static_cast<const tq7ApiImpl::CRouteImpl&>(route)));
    Add("BetterRouteFound", gain);
  }
  void BetterRouteWithdrawn() override { Add("BetterRouteWithdrawn"); }
  // Every event but the navigation information, in order.
  std::vector<std::string> Events() const {
    std::vector<std::string> out;
    for (const std::string& l : Lines())
      if (l.compare(0, 14, "NavigationInfo") != 0) out.push_back(l);
    return out;
  }
  std::vector<std::u16string> properties;
  std::u16string name;
  int32 gain = 60;
  bool keepBetterRoute = false;
  std::unique_ptr<tq7ApiImpl::CRouteImpl> kept;

 private:
  void Keep(const tq7Api::ILandmark& landmark) {
    tq7ApiImpl::CListImpl<tq7Api::IString, tq7ApiImpl::TStringImpl> texts;
    landmark.GetExtraTexts(texts);
    properties.clear();
    for (uint32 i = 0; i < texts.GetCount(); ++i) properties.push_back(texts.GetAt(i)->GetBuffer());
    name = landmark.GetName().GetBuffer();
  }
};

// The listener of a map service: its frame and map-data notifications.
class MapServiceRecorder : public tq7Api::IMapServiceListener, public CallRecorder {
 public:
  void OnRedrawRequested(tq7Api::IMapService*) override { Add("OnRedrawRequested"); }
  void OnFrameRendered(int32 state) override {
    Add("OnFrameRendered", state);
    if (onFrame) onFrame(state);
  }
  void OnMapDataStatus(int32 status) override { Add("OnMapDataStatus", status); }
  std::function<void(int32)> onFrame;
};

// A listener of the landmark store manager: store id and item id of each call.
class LandmarkStoreRecorder : public tq7Api::ILandmarkStoreListener, public CallRecorder {
 public:
  void OnLandmarkAdded(int32 store, int32 item) override { Add("OnLandmarkAdded", store, item); }
  void OnStoreItemUpdated(int32 store, int32 item) override { Add("OnStoreItemUpdated", store, item); }
  void OnStoreItemRemoved(int32 store, int32 item) override { Add("OnStoreItemRemoved", store, item); }
  void OnCategoryAdded(int32 store, int32 item) override { Add("OnCategoryAdded", store, item); }
  void OnStoreAdded(int32 store) override { Add("OnStoreAdded", store); }
  void OnStoreRemoved(int32 store) override { Add("OnStoreRemoved", store); }
};

// The pauses of tq7PThread::Sleep, counted (each still sleeps).
struct SleepCounter {
  static std::vector<uint32>& Pauses() {
    static std::vector<uint32> pauses;
    return pauses;
  }
  static std::mutex& Lock() {
    static std::mutex lock;
    return lock;
  }
  static void Sleep(uint32 ms) {
    {
      std::lock_guard<std::mutex> lock(Lock());
      Pauses().push_back(ms);
    }
    timespec t{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0) {
    }
  }
  // How many pauses of ms were made.
  static size_t Count(uint32 ms) {
    std::lock_guard<std::mutex> lock(Lock());
    return size_t(std::count(Pauses().begin(), Pauses().end(), ms));
  }
  static void Install() {
    Clear();
    ReplaceThreadPauses(&SleepCounter::Sleep);
  }
  static void Remove() { ReplaceThreadPauses(nullptr); }
  static void Clear() {
    std::lock_guard<std::mutex> lock(Lock());
    Pauses().clear();
  }
};

// A route instance of id on mapId holding a routing engine of the test
// (given back with DisownEngine before the table goes); false when the id
// is taken.
inline bool AdoptEngine(CNavigationService& service, uint32 id, int32 mapId, CRoutingEngine* engine) {
  // The table's counter covers the id, as for an index it handed out.
  CRouteInstanceTable* table = service.GetRouteInstances();
  while (table->GetLastId() < id) {
    const uint32 spent = table->NewInstance(nullptr);
    if (spent == CRouteInstanceTable::kNoRoute) return false;
    table->DeleteInstance(spent);
  }
  TRouteInstance record;
  record.id = id;
  record.mapId = mapId;
  record.routingEngine = engine;
  return service.GetRouteInstances()->GetInstances().insert_unique(std::make_pair(id, record)).second;
}
inline void DisownEngine(CNavigationService& service, uint32 id) {
  if (TRouteInstance* r = service.GetRouteInstances()->Get(id)) r->routingEngine = nullptr;
  service.GetRouteInstances()->GetInstances().erase(id);
}

// The start-up listener of a services manager the test builds itself: each
// progress value goes to the call journal as "progress N".
class ProgressJournal : public tq7Api::IProgressListener {
 public:
  void NotifyStart(bool) override {}
  void NotifyProgress(int32 value) override { wayline_test::journal::Record("progress %d", value); }
  void NotifyStatusChanged() override {}
  void NotifyComplete(int32, const tq7Api::IString*) override {}
};

class ServiceHost : public ::testing::Test {
 protected:
  void SetUp() override {
    wayline_test::journal::Reset();
    // The manager of the direct start: ready, its progress in the journal.
    manager.SetStartArguments(&progressJournal, false, tq7Api::IServicesManager::ECardFirst, false);
    manager.SetInitState(2);
    CEngine::SetRendererMaker(rendererMaker);
    char pattern[] = "/tmp/service_host_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    root = pattern;
    phone = root + "/phone/";
    card = root + "/card/";
    mkdir(phone.c_str(), 0755);
    mkdir(card.c_str(), 0755);
    MakeFile(phone + "Data/StringRes/eng.langz");
    WriteFile(phone + "Data/StringRes/eng.langz", Numbered("eng", u"English", 4, "text").Build());
    // The world-wide map the scene's world data open: the writer's empty grid.
    MakeFile(phone + "Data/Res/WWM.mmd");
    WriteFile(phone + "Data/Res/WWM.mmd", wwm_test::Writer().Build());
    MakeFile(phone + "Data/Res/earth.stx");  // the globe checks that its texture is there
    // The application's folders as an installed application has them: the
    // online data folder of each storage.
    for (const std::string& base : {phone, card}) MakeFile(base + "Data/Temporary/Tiles/.keep");
    ASSERT_EQ(1, CStaticData::Create(&hostLog));
    tq7Platform::SetExternalFunctions(&host);
    FakeClock::Install();
    ASSERT_EQ(1, tq7Platform::GetTimerService()->StartTick(5, true));
    SleepCounter::Install();
    SetRoots(true);
    status = new TEngineStatus();
    CStaticData::SetEngineStatus(status);
  }

  void TearDown() override {
    DestroyEngine();
    CEngine::SetRendererMaker(nullptr);
    CStaticData::SetEngineStatus(nullptr);
    delete status;
    CStaticData::Destroy();
    tq7Platform::SetExternalFunctions(nullptr);
    FakeClock::Remove();
    SleepCounter::Remove();
    wayline_test::journal::Reset();
    std::string cmd = "rm -rf '" + root + "'";
    if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
  }

  // Phone memory and memory card roots; the card is flagged as present.
  void SetRoots(bool withCard) {
    tq7PWString a(phone.c_str()), b(card.c_str());
    tq7PSystem::Get()->SetPaths(a.GetString(), a.GetLength(), false, withCard ? b.GetString() : nullptr,
                                withCard ? b.GetLength() : 0, withCard);
  }

  tq7PMemMgr* mm() { return tq7Platform::Get()->GetMemMgr(); }
  CaptureLog& log() { return hostLog.capture; }

  // The real engine, then the command server bound to it.
  bool MakeEngine() {
    CEngine::Create(engine, &manager);
    if (!engine) return false;
    server = CJSRServer::Create();
    return server != nullptr;
  }
  // The engine's tear-down shuts the server down; the server goes after it.
  void DestroyEngine() {
    if (engine) CEngine::DestroyInstance();
    engine = nullptr;
    delete server;
    server = nullptr;
  }
  // The engine's resource files a map service's start looks for: those
  // missing are made empty (after the engine started, so its start read
  // none of them).
  void MakeResourceFiles() {
    for (const char* f : {"atm_128.stx", "Fonts.chf", "Font.sys", "Icon.db"}) {
      const std::string path = phone + "Data/Res/" + f;
      if (!std::ifstream(path.c_str()).good()) MakeFile(path);
    }
  }
  CSceneMgr& scene() { return *engine->GetSceneMgr(); }
  CJSRClient& client() { return *server->GetClient(); }
  CNavigationService& navigation() { return *client().GetNavigationService(true); }

  // Advances the clock by ms and lets the host tick the timer service.
  void Tick(uint64 ms = 5) {
    FakeClock::Advance(ms);
    host.Tick();
  }
  void Ticks(int n, uint64 ms = 5) {
    for (int i = 0; i < n; ++i) Tick(ms);
  }
  // Ticks (5 ms of the fake clock each, real time passing in between for
  // worker threads) until done holds; fails the test when limitMs of real
  // time pass first.
  bool TickUntil(const std::function<bool()>& done, int limitMs = 20000) {
    return TickWhileWaiting(done, [this] { Tick(); }, limitMs);
  }

  // The root the scene's online data folder lies in (where maps are written).
  std::string MapsRoot() {
    const tq7PWString& folder = scene().GetMapScene().GetOnlineDataFolder();
    std::string path;
    for (uint32 i = 0; i < folder.GetLength(); ++i) path += char(folder.GetString()[i]);
    const std::string tail = "Data/Temporary/Tiles/";
    EXPECT_GE(path.size(), tail.size());
    return path.size() >= tail.size() ? path.substr(0, path.size() - tail.size()) : path;
  }

  // The maps written under MapsRoot() (region files and the maps list a
  // map writer wrote beside its map files) installed in the scene's
  // installed-maps list, the written list taken as the server's; false
  // when the list cannot be read or does not name mapId.
  bool InstallWrittenMap(uint32 mapId) {
    CInstalledMapsList* installed = scene().GetInstalledMaps();
    if (!installed) return false;
    MoveWrittenRegions(MapsRoot() + "Data/Maps/", Text(installed->GetFolder()));
    tq7PBinFile list;
    const tq7PWString path((MapsRoot() + "Data/Temporary/Tiles/MapsListBackup.txt").c_str());
    if (!list.Open(path.GetString(), 2, 4096, 0) || !list.IsOpen()) return false;
    const bool reloaded = installed->Reload(true, &list);
    list.Close();
    return reloaded && installed->FindMapIndex(mapId) >= 0;
  }

  // Journal lines recorded since mark.
  size_t Mark() const { return wayline_test::journal::Journal().size(); }
  std::vector<std::string> Since(size_t mark) const {
    const auto& j = wayline_test::journal::Journal();
    return std::vector<std::string>(j.begin() + long(std::min(mark, j.size())), j.end());
  }
  int CountSince(size_t mark, const std::string& prefix) const {
    int n = 0;
    for (const auto& l : Since(mark)) n += l.compare(0, prefix.size(), prefix) == 0;
    return n;
  }
  // Only the lines that start with one of the prefixes.
  static std::vector<std::string> Filter(const std::vector<std::string>& lines,
                                         const std::vector<std::string>& prefixes) {
    std::vector<std::string> out;
    for (const auto& l : lines)
      for (const auto& p : prefixes)
        if (l.compare(0, p.size(), p) == 0) {
          out.push_back(l);
          break;
        }
    return out;
  }
  // Log lines from index from on that contain needle.
  int LogSince(size_t from, const std::string& needle) { return log().CountSince(from, needle); }

  std::string root, phone, card;
  HostLog hostLog;
  FakeHost host;
  TEngineStatus* status = nullptr;
  ProgressJournal progressJournal;
  tq7Api::CServicesManager manager;
  // The renderer the engine draws with: the recording one unless a fixture
  // names another (the GL one) before SetUp.
  IEngineRenderer::TMaker rendererMaker = &CRecordingRenderer::Make;
  CEngine* engine = nullptr;
  CJSRServer* server = nullptr;
};

}  // namespace wayline_test

namespace wayline_test {

// The host's timer service on the fake clock: it records the calls, and
// Tick advances the clock and calls the registered listener while the timer
// runs. StartTimer may be called from any thread.
class HostTimerService : public tq7Api::ITimerService {
 public:
  void RegisterListener(tq7Api::ITimerListener* l) override {
    Note("RegisterListener");
    listener = l;
  }
  void UnregisterListener(tq7Api::ITimerListener* l) override {
    Note("UnregisterListener");
    tq7Api::ITimerListener* expected = l;
    listener.compare_exchange_strong(expected, nullptr);
  }
  int StartTimer(int ms) override {
    Note("StartTimer " + std::to_string(ms));
    if (refuse) return -1;
    interval = ms;
    running = true;
    return 0;
  }
  void StopTimer() override {
    Note("StopTimer");
    running = false;
  }
  void Tick(uint64 ms = 5) {
    FakeClock::Advance(ms);
    tq7Api::ITimerListener* l = listener.load();
    if (l && running) l->OnTimer();
  }
  std::vector<std::string> Calls() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return calls;
  }

  std::atomic<tq7Api::ITimerListener*> listener{nullptr};
  std::atomic<bool> running{false};
  std::atomic<int> interval{0};
  std::atomic<bool> refuse{false};

 private:
  void Note(const std::string& call) {
    std::lock_guard<std::mutex> lock(m_lock);
    calls.push_back(call);
  }
  mutable std::mutex m_lock;
  std::vector<std::string> calls;
};

// The string resources, the world map and the globe's texture under base
// (the icon database is written with the platform running: see the tests).
inline void WriteEngineResources(const std::string& base, bool withWorldMap = true) {
  MakeFile(base + "Data/StringRes/eng.langz");
  WriteFile(base + "Data/StringRes/eng.langz", Numbered("eng", u"English", 4, "text").Build());
  if (withWorldMap) {
    MakeFile(base + "Data/Res/WWM.mmd");
    WriteFile(base + "Data/Res/WWM.mmd", wwm_test::Writer().Build());
  }
  MakeFile(base + "Data/Res/earth.stx");
}

// The arguments of a product start.
struct ProductOptions {
  int appId = 1;
  bool async = false;
  bool useHardware = true;
  unsigned appVariant = 48;
  bool withPhone = true, withCard = true;
  tq7Api::IServicesManager::TDataSavePolicy policy = tq7Api::IServicesManager::ECardFirst;
  const char* imei = "123456789012";
  bool withListener = true;
};

// The product start: the engine started through CreateServicesManager over
// a temporary root (phone and card folders), ticked by the host timer
// service.
class ProductHost : public ::testing::Test {
 protected:
  void SetUp() override {
    wayline_test::journal::Reset();
    char pattern[] = "/tmp/product_host_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    root = pattern;
    phone = root + "/phone/";
    card = root + "/card/";
    FakeClock::Install();
    CEngine::SetRendererMaker(rendererMaker);
  }
  void TearDown() override {
    Release();
    CEngine::SetRendererMaker(nullptr);
    FakeClock::Remove();
    wayline_test::journal::Reset();
    std::string cmd = "rm -rf '" + root + "'";
    if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
  }

  // The result of CreateServicesManager with the options.
  int StartProduct(const ProductOptions& o = ProductOptions()) {
    options = o;
    tq7ApiImpl::TStringImpl p(phone.c_str()), c(card.c_str()), id(o.imei ? o.imei : "");
    const int r = tq7Api::IServicesManager::CreateServicesManager(
        o.appId, &timer, o.withListener ? &progress : nullptr, o.async, o.useHardware, o.appVariant,
        o.withPhone ? &p : nullptr, o.withCard ? &c : nullptr, o.policy, o.imei ? &id : nullptr, &hostLog);
    started = true;
    return r;
  }
  // The platform's shutdown result.
  int Release() {
    if (!started) return 0;
    started = false;
    return tq7Api::IServicesManager::ReleaseServicesManager();
  }
  tq7Api::CServicesManager* Manager() {
    return CStaticData::Exists() ? CStaticData::GetServicesManager() : nullptr;
  }
  // Ticks of the host timer service until done holds (real time passing in
  // between for worker threads); fails after limitMs of real time.
  bool TickUntil(const std::function<bool()>& done, int limitMs = 20000) {
    return TickWhileWaiting(done, [this] { timer.Tick(); }, limitMs);
  }
  CaptureLog& log() { return hostLog.capture; }

  std::string root, phone, card;
  HostLog hostLog;
  HostTimerService timer;
  ProgressRecorder progress;
  ProductOptions options;
  bool started = false;
  // The renderer the engine draws with: the recording one unless a fixture
  // names another before SetUp (null: the product's GL renderer).
  IEngineRenderer::TMaker rendererMaker = &CRecordingRenderer::Make;
};

}  // namespace wayline_test
