// The engine start through the services manager: its arguments, the
// application folders, the start-up results, the progress of the
// synchronous and the asynchronous start, host ticks reaching the engine's
// timers (an Andorra route on them), the release and a second start.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "SearchSys/inc/Navigation/Smoother.h"
#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/Camera/3DCamera.h"
#include "Engine/ApiImpl/SmallServices.h"
#include "Engine/JSR293/JSRClient.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/StringRes/StringResourceManager.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/EngineStatus.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "OsmMap.h"
#include "Platform/Imaging/SignFrame.h"
#include "Platform/Imaging/SoftDrawContext24.h"
#include "Platform/System.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/inc/Routing/PRWaypoints.h"
#include "WebLBSApi.h"
#include "product_root.h"
#include "support/andorra_route_instance.h"
#include "support/gate_log.h"
#include "support/recording_progress.h"
#include "support/weblbs_observer.h"

namespace apiimpl_test {
namespace {

using tq7Api::CServicesManager;
using tq7Api::IServicesManager;
using wayline_test::ListenerCall;
using wayline_test::ProductOptions;

// A path that does not exist counts as no folder, the same as a path to a file.
bool IsFolder(const std::string& path) {
  struct stat s;
  return stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

// Linux lists a process's threads as entries named by thread id in this folder. If it cannot be
// opened the set is empty.
std::set<std::string> Threads() {
  std::set<std::string> ids;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') ids.insert(e->d_name);
    closedir(d);
  }
  return ids;
}

// The threads of this process that were not there before, each with the
// kernel function it waits in.
std::string NewThreads(const std::set<std::string>& before) {
  std::string out;
  for (const std::string& id : Threads()) {
    if (before.count(id)) continue;
    // A thread can end between the listing and this read. It then stays in the result with "?",
    // and the caller, which polls until the result is empty, simply looks again.
    std::string wchan = "?";
    if (FILE* f = fopen(("/proc/self/task/" + id + "/wchan").c_str(), "r")) {
      char buf[128] = {};
      if (fgets(buf, sizeof buf, f)) wchan = buf;
      fclose(f);
    }
    out += id + " (" + wchan + ") ";
  }
  return out;
}

// The paths have no leading slash, so a base joined with them must end in one.
const char* const kTree[] = {"Data",      "Data/AudioRes",  "Data/Download",        "Data/Maps",
                             "Data/Res",  "Data/Res/Extras", "Data/StringRes",      "Data/Temporary",
                             "Data/Temporary/Tiles", "Data/Landmarks", "Data/ColorSchemes", "Data/Weather"};

// One missing folder is enough for false; further folders in the tree do not matter.
bool HasTree(const std::string& base) {
  for (const char* f : kTree)
    if (!IsFolder(base + f)) return false;
  return true;
}

// Both data roots are filled before each test, and tests then remove or add files before they
// start the product. Phone, card, progress, timer and the started flag are inherited and shared by
// the helpers StartProduct, Manager and Release.
class ServicesManagerTest : public wayline_test::ProductHost {
 protected:
  void SetUp() override {
    ProductHost::SetUp();
    // A fatal failure in SetUp makes the test framework skip the test's body, so no start is tried
    // over a half-filled root.
    ASSERT_TRUE(FillProductRoot(phone));
    ASSERT_TRUE(FillProductRoot(card));
  }
  std::vector<std::string> Lines() const { return progress.Lines(); }
};

// A start without hardware drawing: the scene's camera works in software
// mode, its camera-relative points scaled by 256 over the eye height.
TEST_F(ServicesManagerTest, AStartWithoutHardwareDrawingGivesSoftwareCameras) {
  wayline_test::ProductOptions o;
  o.useHardware = false;
  ASSERT_EQ(0, StartProduct(o));
  ASSERT_NE(nullptr, Manager());
  EXPECT_FALSE(Manager()->GetUseHardware());
  // A camera made now, as a map view's is.
  std::unique_ptr<C3DCamera> made(new C3DCamera());
  C3DCamera* cam = made.get();
  EXPECT_TRUE(cam->IsSoftwareRendering());
  const float pos[6] = {-18000000.f, 2.f, -9000000.f, 18000000.f, 60000000.f, 9000000.f};
  cam->SetPositionLimits(pos);
  ASSERT_TRUE(cam->Init());
  cam->SetScreenSize(480, 640);
  cam->SetPerspective(22.5f, 22.5f, 17.f, 17.f, 1.f, 1000.f);
  // The eye stands at x 3200 and z 6400 at a height of 32000, within the limits set above. The
  // height alone gives the scale: 256 / 32000 = 0.008.
  cam->SetPositionS(3200, 32000, 6400, nullptr, false);
  cam->Update();
  EXPECT_FLOAT_EQ(256.f / 32000, cam->GetSoftwareScale());
  const vec3i in[1] = {vec3i(110, 5, 220)};
  vec3 out[1];
  cam->ToCameraRelative(in, 1, out, false, true);
  const float scale = 256.f / 32000;
  // Input points are multiplied by 32 before the eye's x and z are taken off: 110 * 32 - 3200 =
  // 320, times 0.008 is 2.56, and for z 7040 - 6400 = 640 gives 5.12. The height is scaled without
  // an offset: 160 * 0.008 = 1.28.
  EXPECT_FLOAT_EQ((110 * 32 - 3200) * scale, out[0].x);
  EXPECT_FLOAT_EQ(5 * 32 * scale, out[0].y);
  EXPECT_FLOAT_EQ((220 * 32 - 6400) * scale, out[0].z);
  // The camera was made while the engine ran, so it is destroyed before the engine is released.
  made.reset();
  EXPECT_EQ(1, Release());
}

TEST_F(ServicesManagerTest, SynchronousStartReportsEveryStepAndBuildsTheEngine) {
  // Taken before the start, so that threads the test process already had are not blamed on the
  // product after the release.
  const std::set<std::string> threadsBefore = Threads();
  ASSERT_EQ(0, StartProduct());
  // The whole list is compared, so an added, dropped or reordered step of the start fails here.
  const std::vector<std::string> expected = {
      "NotifyStart 1",     "NotifyProgress 10", "NotifyProgress 20", "NotifyProgress 21", "NotifyProgress 23",
      "NotifyProgress 25", "NotifyProgress 27", "NotifyProgress 30", "NotifyProgress 40", "NotifyProgress 70",
      "NotifyProgress 90", "NotifyProgress 100", "NotifyComplete 0"};
  EXPECT_EQ(expected, Lines());
  for (const ListenerCall& c : progress.Calls()) EXPECT_EQ(std::this_thread::get_id(), c.thread) << c.name;
  CServicesManager* m = Manager();
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(m, IServicesManager::ServicesManager(false));
  // State 2 means the start has finished. The asynchronous tests below see 1 while it runs and 0
  // after it failed.
  EXPECT_EQ(2, m->GetInitState());
  ASSERT_NE(nullptr, m->GetEngine());
  EXPECT_EQ(m->GetEngine(), CStaticData::GetEngine());
  ASSERT_NE(nullptr, m->GetJSRServer());
  EXPECT_EQ(m, m->GetEngine()->GetServicesManager());
  EXPECT_TRUE(m->GetUseHardware());
  EXPECT_EQ(1, m->GetAppId());
  EXPECT_TRUE(HasTree(phone));
  EXPECT_TRUE(HasTree(card));
  EXPECT_EQ(std::string("KRVQ123456789012"), tq7PSystem::Get()->GetDeviceId());
  EXPECT_EQ(u"KRVQ123456789012", m->GetDeviceIdString().Text());
  EXPECT_EQ(48u, tq7Platform::GetAppVariant());
  EXPECT_EQ(1, tq7Platform::GetProductCode()) << "the application identifier";
  EXPECT_EQ(1, CSmoother::GetApplicationId());
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_WARNING, "CreateServicesManager( a_nAppId=1, timer=0x"));
  EXPECT_EQ(1, log().Count("phoneDataPath=" + phone + ", mmcDataPath=" + card + ", savePolicy=3, imei=123456789012"));
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_INFO, "BENCHMARK: IServicesManager::CreateServicesManager took "));
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_DEBUG, "Memory allocated in CNavEngine::InitInstance"));
  // The manager is the timer service's one listener and the engine's tick
  // runs on the host timer.
  const std::vector<std::string> calls = timer.Calls();
  // Calling front() on an empty vector is undefined, hence the fatal check first.
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ("RegisterListener", calls.front());
  EXPECT_EQ(1, std::count(calls.begin(), calls.end(), "StartTimer 5"));
  EXPECT_TRUE(timer.running);
  EXPECT_EQ(1, Release()) << "the platform's shutdown result";
  EXPECT_FALSE(CStaticData::Exists());
  // A new copy of the recorded calls is taken, as the earlier one ends before the release.
  const std::vector<std::string> after = timer.Calls();
  EXPECT_EQ(1, std::count(after.begin(), after.end(), "UnregisterListener"));
  EXPECT_EQ(nullptr, timer.listener.load());
  EXPECT_EQ(nullptr, IServicesManager::ServicesManager(false));
  // Threads that were told to end may still be leaving on a loaded machine
  // (sanitizer builds run many of these processes at once).
  for (int wait = 0; wait < 3000 && !NewThreads(threadsBefore).empty(); ++wait) usleep(10000);
  // The wait above lasts up to 3000 * 10 ms, about 30 s, and ends early once no new thread is
  // left. A failure prints the remaining threads with the place each waits in.
  EXPECT_EQ("", NewThreads(threadsBefore)) << "the release leaves no thread";
  EXPECT_EQ(0, IServicesManager::ReleaseServicesManager()) << "nothing left to release";

  // A second start over the same root works.
  ASSERT_EQ(0, StartProduct());
  ASSERT_NE(nullptr, Manager());
  EXPECT_NE(nullptr, Manager()->GetEngine());
  EXPECT_EQ(1, Release()) << "the platform's shutdown result";
}

TEST_F(ServicesManagerTest, StartArguments) {
  struct Case {
    const char* what;
    unsigned variant;
    const char* imei;
    bool phone, card;
    int result;
    const char* deviceId;  // null: not checked
  };
  // The device id has 16 characters. With variant 48 a 12-character imei gets KRVQ in front; other
  // accepted ones are filled with zeros on the left and put in upper case, so 14 characters get
  // two zeros and 12 characters under variant 32 get four. Just the low 16 bits of the variant
  // count: 0x10030 & 0xFFFF is 0x30, which is 48.
  const Case cases[] = {
      {"12 characters, variant 48", 48, "123456789012", true, true, 0, "KRVQ123456789012"},
      {"low 16 bits 48", 0x10030, "123456789012", true, true, 0, "KRVQ123456789012"},
      {"11 characters", 48, "12345678901", true, true, -15, nullptr},
      {"14 characters, variant 48", 48, "abcdef12345678", true, true, 0, "00ABCDEF12345678"},
      {"12 characters, variant 32", 32, "123456789012", true, true, 0, "0000123456789012"},
      {"no path at all", 48, "123456789012", false, false, -15, nullptr},
      {"only a card path", 48, "123456789012", false, true, 0, "KRVQ123456789012"},
  };
  for (const Case& c : cases) {
    ProductOptions o;
    o.appVariant = c.variant;
    o.imei = c.imei;
    o.withPhone = c.phone;
    o.withCard = c.card;
    EXPECT_EQ(c.result, StartProduct(o)) << c.what;
    // The identifiers are read from the running platform, so they are compared only if the start
    // left static data behind. A start that failed unexpectedly was already recorded above.
    if (c.deviceId && CStaticData::Exists()) {
      EXPECT_EQ(std::string(c.deviceId), tq7PSystem::Get()->GetDeviceId()) << c.what;
      // The identifier of the online requests (search, account login) is it.
      EXPECT_EQ(std::string(c.deviceId), tq7PSystem::GetFixedIdentifier()) << c.what;
    }
    if (c.result != 0) {
      EXPECT_FALSE(CStaticData::Exists()) << c.what;
    }
    // Released in each round, also after a refused start, so the next case does not meet an
    // existing manager, which would answer 0 without looking at its arguments.
    Release();
  }
}

// With only a card path the phone-first base falls back to the card: one
// tree; one root as both paths: one tree.
TEST_F(ServicesManagerTest, FolderTreesUnderEachWritableBase) {
  ProductOptions o;
  o.withPhone = false;
  ASSERT_EQ(0, StartProduct(o));
  EXPECT_TRUE(HasTree(card));
  // One folder that the start itself makes is enough to show that no tree was built under the
  // phone root.
  EXPECT_FALSE(IsFolder(phone + "Data/Weather"));
  Release();
  // Both paths now name the same root, so the second start meets the tree the first one made and
  // must accept it.
  phone = card;
  ASSERT_EQ(0, StartProduct());
  EXPECT_TRUE(HasTree(card));
  Release();
}

// A second CreateServicesManager while one exists answers 0 and makes no
// second manager (its listener hears nothing).
TEST_F(ServicesManagerTest, SecondCreateKeepsTheFirstManager) {
  ASSERT_EQ(0, StartProduct());
  CServicesManager* first = Manager();
  wayline_test::ProgressRecorder second;
  tq7ApiImpl::TStringImpl p(phone.c_str());
  // The arguments differ from the first start in the application id and the listener, yet the
  // answer is 0 as for a success. A caller cannot tell from the result that nothing was made.
  EXPECT_EQ(0, IServicesManager::CreateServicesManager(2, &timer, &second, false, true, 48, &p, nullptr,
                                                       IServicesManager::ECardFirst, nullptr, &hostLog));
  EXPECT_EQ(first, Manager());
  EXPECT_TRUE(second.Calls().empty());
  EXPECT_EQ(1, Release()) << "the platform's shutdown result";
}

TEST_F(ServicesManagerTest, MissingWorldMapFailsTheStart) {
  // The map is removed from both roots, so that neither can stand in for the other. With -f, rm
  // also succeeds where the file is not there.
  ASSERT_EQ(0, system(("rm -f '" + phone + "Data/Res/WWM.mmd' '" + card + "Data/Res/WWM.mmd'").c_str()));
  EXPECT_EQ(-36, StartProduct());
  EXPECT_EQ("NotifyComplete -36", Lines().back());
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_FATAL, "File not found: Data\\Res\\WWM*.mmd"));
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_FATAL, "Resources missing!"));
  EXPECT_FALSE(CStaticData::Exists()) << "neither manager nor static data are left";
  // The failed synchronous start has already removed the manager and the static data, so the
  // fixture is told that nothing is running.
  started = false;

  // Asynchronously the start answers 0; the timer reports the failure.
  ProductOptions o;
  o.async = true;
  ASSERT_EQ(0, StartProduct(o));
  // The recorder still holds the completion of the synchronous start above, so the second one is
  // awaited.
  ASSERT_TRUE(TickUntil([&] { return progress.Count("NotifyComplete") == 2; }));
  EXPECT_EQ("NotifyComplete -1", Lines().back());
  // Unlike the synchronous failure, which reports -36 and cleans up, this one reports -1 and
  // leaves the manager in place with state 0. The caller still has to release it.
  ASSERT_NE(nullptr, Manager());
  EXPECT_EQ(0, Manager()->GetInitState());
  EXPECT_EQ(1, Release()) << "the platform's shutdown result";
  EXPECT_FALSE(CStaticData::Exists());
}

// The started product's icon database gives the map's framed boxes their
// nine pieces; after the release no frame reaches the freed database.
TEST_F(ServicesManagerTest, TheIconDatabaseDrawsTheFramesOfTheMap) {
  std::vector<uint32> pieces;
  for (uint32 id = 24259; id <= 24267; ++id) pieces.push_back(id);
  // Ids 24259 to 24267 are the nine pieces of a frame. The database is written before the start
  // because the start opens it.
  ASSERT_TRUE(WriteIconDb(card + "Data/Res/Icon.db", pieces));
  ASSERT_EQ(0, StartProduct());
  ASSERT_NE(nullptr, Manager()->GetIconDatabase());
  const uint8 border[4] = {0x10, 0x20, 0x30, 0xFF}, fill[4] = {0xF0, 0xE0, 0xD0, 0xFF};
  // The image as a route label makes it: transparent, then framed.
  auto frame = [&](tq7PSoftDrawContext32& dc) {
    // Create answers 1 on success. The -100 tells a failed image apart from a failed drawing in
    // the comparison below.
    if (dc.Create(64, 32, 1) != 1) return -100;
    memset(dc.GetBits(), 0, size_t(dc.GetLineSize()) * 32);
    return DrawSignFrame(border, fill, dc, recti(0, 0, 64, 32), 1, 14);
  };
  {
    tq7PSoftDrawContext32 drawn;
    EXPECT_EQ(0, frame(drawn));
    // Byte 3 is the alpha of the first pixel at 4 bytes a pixel. The image was cleared to 0, so a
    // value above 0x80 must come from the drawn corner piece.
    EXPECT_GT(drawn.GetBits()[3], 0x80) << "a piece covers the transparent corner";
  }
  EXPECT_EQ(1, Release());
  EXPECT_EQ(nullptr, GetSignTemplateIcons());
}

TEST_F(ServicesManagerTest, MissingIconDatabaseIsRecorded) {
  // Removing the card's database is enough to fail the start; the logged path names the card root
  // too.
  ASSERT_EQ(0, system(("rm -f '" + card + "Data/Res/Icon.db'").c_str()));
  EXPECT_EQ(-36, StartProduct());
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_FATAL, "Can't find icon database " + card));
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_FATAL, "Can't create icon db!"));
  EXPECT_EQ("NotifyComplete -36", Lines().back());
  started = false;
}

using wayline_test::GateLog;

TEST_F(ServicesManagerTest, AsynchronousStartRunsOnItsThreadAndReportsOnTicks) {
  // The gate serves as the start's log and holds the start-up thread at a known point until Open
  // is called. Without it the start could be over before the checks on the half-started state run.
  GateLog gate;
  tq7ApiImpl::TStringImpl p(phone.c_str()), c(card.c_str()), id("123456789012");
  ASSERT_EQ(0, IServicesManager::CreateServicesManager(1, &timer, &progress, true, true, 48, &p, &c,
                                                       IServicesManager::ECardFirst, &id, &gate));
  // This test calls CreateServicesManager directly and not through StartProduct, so it sets the
  // fixture's flag itself.
  started = true;
  EXPECT_EQ(std::vector<std::string>{"NotifyStart 1"}, Lines()) << "nothing but the start before a tick";
  gate.WaitReached();
  CServicesManager* m = Manager();
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(1, m->GetInitState());
  EXPECT_EQ(nullptr, IServicesManager::ServicesManager(false)) << "hidden from the main thread while starting";
  IServicesManager* seen = nullptr;
  // The same question from another thread gets the manager at once. The thread is joined before
  // the result is read, so the plain pointer needs no lock.
  std::thread([&] { seen = IServicesManager::ServicesManager(false); }).join();
  EXPECT_EQ(m, seen) << "other threads get it at once";
  gate.Open();
  // With true the main thread blocks until the start is over. The gate must be open by now, or the
  // start-up thread would stay held and this call would not return.
  EXPECT_EQ(m, IServicesManager::ServicesManager(true)) << "waits for the start's end";
  EXPECT_EQ(2, m->GetInitState());
  ASSERT_TRUE(TickUntil([&] { return progress.Count("NotifyComplete") == 1; }));
  EXPECT_EQ("NotifyComplete 0", Lines().back());
  // Only changed values, each once, on the ticking thread.
  const std::vector<int32> percentages = progress.Percentages();
  ASSERT_FALSE(percentages.empty());
  EXPECT_EQ(100, percentages.back());
  // Several steps may pass between two ticks, so the exact values depend on timing. What holds is
  // that they rise strictly and end at 100.
  for (size_t i = 1; i < percentages.size(); ++i) EXPECT_GT(percentages[i], percentages[i - 1]);
  for (const ListenerCall& call : progress.Calls()) EXPECT_EQ(std::this_thread::get_id(), call.thread) << call.name;
  const size_t calls = progress.Calls().size();
  // Forty more ticks must bring no further call to the listener.
  for (int i = 0; i < 40; ++i) timer.Tick();
  EXPECT_EQ(calls, progress.Calls().size()) << "the start-up timer stopped";
  EXPECT_EQ(1, Release()) << "the platform's shutdown result";
}

// A release while the start-up thread is still in InitInstance waits for it.
TEST_F(ServicesManagerTest, ReleaseDuringAnAsynchronousStartWaitsForItsThread) {
  GateLog gate;
  tq7ApiImpl::TStringImpl p(phone.c_str()), c(card.c_str());
  ASSERT_EQ(0, IServicesManager::CreateServicesManager(1, &timer, &progress, true, true, 48, &p, &c,
                                                       IServicesManager::ECardFirst, nullptr, &gate));
  started = true;
  gate.WaitReached();
  // Release blocks the main thread, so another thread has to open the gate. The 50 ms delay
  // (50000000 ns) gives Release time to begin while the start-up thread is still held.
  std::thread opener([&] {
    timespec t{0, 50000000L};
    nanosleep(&t, nullptr);
    gate.Open();
  });
  EXPECT_EQ(1, Release()) << "the platform's shutdown result";
  // The opener uses the gate by reference and has to end before the gate goes out of scope.
  opener.join();
  EXPECT_FALSE(CStaticData::Exists());
}

std::string Joined(const wayline_test::ProgressRecorder& r) {
  std::string out;
  for (const std::string& l : r.Lines()) out += (out.empty() ? "" : ", ") + l;
  return out;
}

// Host ticks reach the engine's and the command server's timers: the
// Andorra route completes on them.
TEST_F(ServicesManagerTest, AMapServiceIsMadeByTheClientOfTheStartedProduct) {
  ASSERT_EQ(0, StartProduct());
  CServicesManager* m = Manager();
  ASSERT_NE(nullptr, m);
  CJSRClient* client = m->GetJSRServer()->GetClient();
  ASSERT_NE(nullptr, client);
  // The count may already be above 0 after the start, so the checks below are relative to this
  // value.
  const uint32 before = client->GetMapServiceCount();
  wayline_test::MapServiceRecorder listener;
  tq7Api::IMapService* service = nullptr;
  // The root has no fonts and no ATM texture yet: the engine's last error.
  EXPECT_EQ(-36, m->Produce(service, &listener));
  EXPECT_EQ(nullptr, service);
  EXPECT_EQ(before, client->GetMapServiceCount());
  // The failed attempt leaves no half-made service: the pointer stays null, the client's count is
  // unchanged, and the log says why.
  EXPECT_EQ(1, log().Count("Resource file not found"));
  for (const std::string& base : {phone, card})
    for (const char* f : {"atm_128.stx", "Fonts.chf", "Font.sys"}) wayline_test::MakeFile(base + "Data/Res/" + f);
  ASSERT_EQ(0, m->Produce(service, &listener));
  ASSERT_NE(nullptr, service);
  // Fatal, because the old count is used as the index of the new service: with n services before,
  // the new one is at n.
  ASSERT_EQ(before + 1, client->GetMapServiceCount());
  CMapService* made = client->GetMapServiceAt(before);
  // Produce hands out the interface and the client holds the class. The cast makes both sides the
  // same pointer type, since a base may lie at another address inside the object.
  EXPECT_EQ(service, static_cast<tq7Api::IMapService*>(made));
  EXPECT_EQ(&listener, made->GetMapServiceListener());
  EXPECT_NE(nullptr, made->GetLayerMgr()) << "started";
  EXPECT_NE(nullptr, made->GetRenderStyleMgr());
  EXPECT_FALSE(service->IsRendering());
  EXPECT_EQ(-15, service->StartRendering(false, nullptr)) << "no area yet";
  // Released through the interface, the service also leaves the client's list.
  service->Release();
  EXPECT_EQ(before, client->GetMapServiceCount());
  EXPECT_EQ(1, Release());
}

// The started product's string table is the scene's interface strings: the
// feature that hands it out and the built-in landmark categories read it.
TEST_F(ServicesManagerTest, TheStringTableIsTheScenesInterfaceStrings) {
  ASSERT_EQ(0, StartProduct());
  CServicesManager* m = Manager();
  ASSERT_NE(nullptr, m);
  CSceneMgr* scene = CStaticData::GetSceneMgr();
  ASSERT_NE(nullptr, scene);
  CStringResourceManager* table = CStaticData::GetStringTable();
  // The addresses are compared, not the contents: there is one table, reached through the scene
  // and through the static data.
  ASSERT_EQ(&scene->GetUIStrings(), table);
  EXPECT_EQ(static_cast<tq7Api::ILocalizationManager*>(table), m->GetFeature(20100222));
  tq7ApiImpl::CCategoryListImpl builtIn;
  ASSERT_EQ(1, CLandmarkStore::GetBuiltInCategories(builtIn));
  ASSERT_EQ(15u, builtIn.GetCount());
  const wchar* first = scene->GetUIString(691);
  ASSERT_NE(nullptr, first);
  EXPECT_NE(0, first[0]);
  // String 691 is the name of the first built-in category. The earlier checks for null and for an
  // empty text keep two missing strings from passing as equal.
  EXPECT_EQ(std::u16string(first), std::u16string(builtIn.GetAt(0)->GetName().GetBuffer()));
}

// The shop's notifications and push registration come as features of the
// started product; with nobody signed in nothing is asked of the shop, a
// command link is still read, and a token waits until it is cancelled. The
// token never reaches the log.
TEST_F(ServicesManagerTest, TheShopsNotificationsAndPushRegistrationAreFeatures) {
  ASSERT_EQ(0, StartProduct());
  CServicesManager* m = Manager();
  ASSERT_NE(nullptr, m);
  auto* notifications = static_cast<tq7Api::WebLBS::IService*>(m->GetFeature(20100720));
  ASSERT_NE(nullptr, notifications);
  // A second request returns the same object, so the observer set below is on the instance other
  // callers get.
  EXPECT_EQ(notifications, m->GetFeature(20100720));
  wayline_test::WebLBSObserver observer;
  ASSERT_EQ(0, notifications->SetObserver(&observer));
  EXPECT_FALSE(notifications->RetrieveNotifications(nullptr, nullptr, nullptr));
  EXPECT_FALSE(notifications->CancelRetrieveNotifications());
  EXPECT_TRUE(notifications->HandleUrl(tq7ApiImpl::TStringImpl("tq7://Commands=Open&Id=5")));
  // The link has two parameters, Commands and Id. They reach the observer on host ticks, not
  // within HandleUrl.
  ASSERT_TRUE(TickUntil([&] { return observer.parameterCount == 2; }));
  EXPECT_TRUE(observer.codes.empty());

  auto* push = static_cast<tq7Api::WebLBS::IPushNotificationService*>(m->GetFeature(20100721));
  ASSERT_NE(nullptr, push);
  EXPECT_EQ(push, m->GetFeature(20100721));
  wayline_test::RecordingProgress listener;
  ASSERT_EQ(0, push->AsyncSetPushNotificationToken(tq7ApiImpl::TStringImpl("token-secret-7"), &listener));
  // The call was accepted with 0 but no result has come yet: with nobody signed in the token is
  // held. Cancel then ends the request with -3 at the listener, and no token is kept.
  EXPECT_TRUE(listener.codes.empty());
  push->Cancel();
  EXPECT_EQ(std::vector<int>{-3}, listener.codes);
  EXPECT_EQ(0, push->GetPushNotificationToken().GetLength());
  EXPECT_EQ(0, log().Count("token-secret-7"));
  // The call itself does appear in the log, so the zero count for the token above is not just the
  // result of a silent log.
  EXPECT_LT(0, log().Count("PushNotificationServicePrivate::AsyncSetPushNotificationToken"));
  // The observer is a local object, so the service is told to forget it before the release.
  notifications->SetObserver(nullptr);
  EXPECT_EQ(1, Release());
}

TEST_F(ServicesManagerTest, AnAndorraRouteCompletesOnHostTicks) {
  ASSERT_EQ(0, StartProduct());
  CServicesManager* m = Manager();
  ASSERT_NE(nullptr, m);
  // The map is written through the running manager, so it comes after the start and before the
  // route is planned.
  CQTMapMgr* map = WriteAndorraMap(*m);
  ASSERT_NE(nullptr, map);

  CNavigationService& nav = *m->GetJSRServer()->GetClient()->GetNavigationService(true);
  wayline_test::ProgressRecorder route;
  uint32 id = 0;
  // A fatal assertion inside a helper returns from that helper alone. This wrapper ends the test
  // too, so the route id is not used when the planning failed.
  ASSERT_NO_FATAL_FAILURE(wayline_test::PlanAndorraRoute(nav, *m->GetEngine()->GetSceneMgr(), &route, id, false));
  CRoutingEngine* engine = nav.GetRouteInstanceData(id);
  ASSERT_EQ(0, nav.RouteCalculation(id, 0, 1, false, false));
  // The route's progress comes from the engine's timers, which move when the host ticks; without
  // TickUntil the completion would not arrive.
  ASSERT_TRUE(TickUntil([&] { return route.Count("NotifyComplete") == 1; }));
  EXPECT_EQ("NotifyStart 1", route.Lines().front());
  EXPECT_EQ("NotifyComplete 0", route.Lines().back());
  for (const ListenerCall& c : route.Calls()) EXPECT_EQ(std::this_thread::get_id(), c.thread) << c.name;
  EXPECT_TRUE(engine->IsRouteAvailable(false));
  // Setting PRODUCT_DEMO in the environment prints the route's progress and its summed length and
  // time. It adds no check, so the test's result is the same either way.
  if (getenv("PRODUCT_DEMO")) {
    printf("product start route: 1.5218 E 42.5063 N -> 1.5805 E 42.5343 N, %s\n", Joined(route).c_str());
    long long metres = 0, time = 0;
    for (int32 i = 0; i < engine->GetPathLinkSize(); ++i) {
      metres += engine->GetPathLink(i).m_nLinkLength;
      time += engine->GetPathLink(i).m_nLinkTime;
    }
    printf("product start route: %d links, %lld m, link time %lld\n", engine->GetPathLinkSize(), metres, time);
  }
  EXPECT_EQ(1, Release()) << "the platform's shutdown result";
}

}  // namespace
}  // namespace apiimpl_test
