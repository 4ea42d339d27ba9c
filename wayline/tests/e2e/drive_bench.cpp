// The Java bridge's share of a guided drive: the Andorra drive's first 150
// fixes after the first (drive.nmea of the end-to-end fixture, 10 m/s, one
// fix a second: the first 1.5 km to Encamp) fed to the guided engine, two
// ticks of the engine after each (10 ms of the wall clock after each tick:
// the engine's timers follow it), an 800 x 480 frame read back every 10
// fixes. Once through the Java host (BM_DriveThroughTheJavaHost: the engine
// started by the bridge's natives in a VM this program embeds, routed by
// the details page's "drive to" link and guided by the user's "go"; the
// fixes, satellites and ticks handed over by Java's DriveBench, the spoken
// texts going to Java's speech), once through the product start of the
// service host (BM_DriveThroughTheProductStart: the engine started through
// CreateServicesManager and the common UI's engine initializer, routed and
// guided by the navigation control; the fixes handed to the controller's
// position service by the host's position source, the host timer ticked,
// the map drawn by the GL renderer on a Mesa context of the same size).
// Both guide the same 6,933 m route to Encamp on the same map with the same
// engine copy (libwayline.so) and end the drive on the same route link; the
// figures are the ratios of the process's CPU time (the engine's, Mesa's
// and the VM's threads included) and of the wall time (3.0 s of pauses in
// both). The frame time is one frame of the current map service drawn on
// llvmpipe and read back (BM_FrameOnJavasSurface, BM_FrameOnTheProduct-
// Screen).
// Five runs (this build, a loaded machine, 4 cores): the drive through the
// Java host 3,844 to 4,030 ms wall, 880 to 1,027 ms CPU, against 3,655 to
// 3,770 ms wall, 637 to 752 ms CPU through the product start: 1.05 to 1.07
// of the wall time, 1.23 to 1.40 of the CPU time (about 1.35; part of it
// frames: the navigation screen's renderer drew 85 to 89 frames on the
// bridge's surface during the drive, 75 to 80 on the product screen, at 6
// to 10 ms each). The "drawn" counter is the read-back frames that show the
// guidance panel. A frame on llvmpipe
// (four runs): 6.0 to 9.9 ms on Java's surface, 5.5 to 8.3 ms on the
// product's screen (the Java surface's the slower in three runs of four, by
// 1.1 to 1.3).
// Build and run (with -DBUILD_BENCHMARKS=ON):
//   cmake --build <build> --target wayline_e2e_drive_bench &&
//   LIBGL_ALWAYS_SOFTWARE=1 <build>/wayline/tests/support/e2e_tests/wayline_e2e_drive_bench
#include <benchmark/benchmark.h>
#include <GLES2/gl2.h>
#include <jni.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Navigation/NavigationSys.h"
#include "Engine/TQ7CommonUi/NavScreenLayoutRenderer.h"
#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiPositionListener.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiPositionService.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"
#include "jni/bench_vm.h"
#include "support/common_ui_host.h"
#include "support/fake_position_source.h"
#include "support/headless_map_screen.h"
#include "SearchSys/inc/Navigation/GpsAndNav.h"
#include "testing/egl_headless.h"

namespace {

const int kW = 800, kH = 480;
// The fixes fed after the first (the drive's first 1.5 km: its first turns).
const int kFixes = 150;

std::string g_dir;   // the run's folder
std::string g_root;  // the drive's root as the fixture wrote it

// One fix of drive.nmea: position, speed (m/s), course, satellites.
struct Fix {
  double lat = 0, lon = 0, speed = 0, course = 0;
  int satellites = 0;
};
std::vector<Fix> g_fixes;
double g_destLat = 0, g_destLon = 0;

double Degrees(const std::string& value, const std::string& hemisphere, size_t degreeDigits) {
  if (value.size() <= degreeDigits) return 0;
  const double d = atof(value.substr(0, degreeDigits).c_str()) + atof(value.substr(degreeDigits).c_str()) / 60.0;
  return hemisphere == "S" || hemisphere == "W" ? -d : d;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> f;
  std::stringstream s(line.substr(0, line.find('*')));
  for (std::string part; std::getline(s, part, ',');) f.push_back(part);
  return f;
}

// The drive's fixes (GGA, then the RMC of the same time) and the
// destination of expected.txt, as Java's DriveBench reads them.
bool ReadDrive(const std::string& root) {
  std::ifstream nmea(root + "/drive.nmea");
  Fix fix;
  bool open = false;
  for (std::string line; std::getline(nmea, line);) {
    const std::vector<std::string> f = Fields(line);
    if (f.size() > 7 && f[0] == "$GPGGA") {
      fix = Fix();
      fix.lat = Degrees(f[2], f[3], 2);
      fix.lon = Degrees(f[4], f[5], 3);
      fix.satellites = atoi(f[7].c_str());
      open = true;
    } else if (f.size() > 8 && f[0] == "$GPRMC" && open) {
      fix.speed = atof(f[7].c_str()) * 1852.0 / 3600.0;
      fix.course = atof(f[8].c_str());
      g_fixes.push_back(fix);
      open = false;
    }
  }
  std::ifstream expected(root + "/expected.txt");
  for (std::string line; std::getline(expected, line);)
    if (line.compare(0, 12, "destination ") == 0) sscanf(line.c_str() + 12, "%lf %lf", &g_destLon, &g_destLat);
  return g_fixes.size() > size_t(kFixes) && g_destLat != 0;
}

// The read-back of the bound framebuffer: a checksum of a row of it.
unsigned ReadBack(std::vector<uint8_t>& pixels) {
  pixels.resize(size_t(kW) * kH * 4);
  glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  unsigned sum = 0;
  for (size_t i = size_t(kH / 2) * kW * 4; i < size_t(kH / 2 + 1) * kW * 4; ++i) sum += pixels[i];
  return sum;
}

// 1 when the navigation screen's panel stands on the screen (its background
// box laid out for the last frame), else 0.
int PanelShown() {
  if (!CNavInstructionsRenderer::HasInstance()) return 0;
  const auto* r =
      dynamic_cast<const CNavScreenLayoutRenderer*>(CNavInstructionsRenderer::GetInstance()->GetLayoutRenderer());
  const CNavGuidancePanel* panel = r ? r->GetPanel() : nullptr;
  const recti box = panel ? panel->GetElement(1) : recti(0, 0, 0, 0);
  return box.right > box.left && box.bottom > box.top ? 1 : 0;
}

// The guidance's progress: its state (7 following the route), the metres
// to the destination and the matched route link (-1 off the route).
std::string Guidance() {
  CSceneMgr* scene = CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr;
  CGpsAndNavEng* facade = scene ? scene->GetNavigationSys().GetGpsAndNav() : nullptr;
  tq7GpsAndNav* engine = facade ? facade->GetEngine() : nullptr;
  if (!engine) return "no guidance";
  const CGPSInfo& g = engine->GetProgress();
  char text[128];
  snprintf(text, sizeof text, "guidance state %d, %d m to the destination, route link %d", int(g.nGuidanceState),
           int(g.nDistToWaypoint), g.match.nPathLinkID == TQ7INT_MAX ? -1 : int(g.match.nPathLinkID));
  return text;
}

// One frame of the scene's current map service drawn on the GL renderer,
// then read back.
unsigned DrawnFrame(std::vector<uint8_t>& pixels) {
  CSceneMgr* scene = CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr;
  CMapService* map = scene ? scene->GetCurrentMapService() : nullptr;
  if (!map) return 0;
  map->RenderOneFrame();
  return ReadBack(pixels);
}

void Pause10ms() {
  timespec t{0, 10000000L};
  while (nanosleep(&t, &t) != 0) {
  }
}

// ---- Through the Java host ----

JNIEnv* g_env = nullptr;
jclass g_bench = nullptr;
jmethodID g_drive = nullptr, g_frame = nullptr, g_length = nullptr, g_state = nullptr, g_stop = nullptr;
bool g_javaStarted = false;

// The VM is made once per process (a second cannot be made in it): each
// repetition starts the engine again in it, as a host does after releasing
// it.
bool StartJava(const std::string& root) {
  if (!g_env && !bench_vm::StartVm(g_env)) return false;
  g_bench = g_env->FindClass("com/tarsel/terra5/host/DriveBench");
  jmethodID start =
      g_bench ? g_env->GetStaticMethodID(g_bench, "start", "(Ljava/lang/String;Ljava/lang/String;)Z") : nullptr;
  g_drive = g_bench ? g_env->GetStaticMethodID(g_bench, "drive", "(II)I") : nullptr;
  g_frame = g_bench ? g_env->GetStaticMethodID(g_bench, "frame", "()V") : nullptr;
  g_length = g_bench ? g_env->GetStaticMethodID(g_bench, "routeLength", "()I") : nullptr;
  g_state = g_bench ? g_env->GetStaticMethodID(g_bench, "state", "()Ljava/lang/String;") : nullptr;
  g_stop = g_bench ? g_env->GetStaticMethodID(g_bench, "stop", "()V") : nullptr;
  if (!start || !g_drive || !g_frame || !g_length || !g_state || !g_stop) return false;
  const jboolean started = g_env->CallStaticBooleanMethod(g_bench, start, g_env->NewStringUTF(WAYLINE_BENCH_LIBRARY),
                                                          g_env->NewStringUTF(root.c_str()));
  if (g_env->ExceptionCheck()) {
    g_env->ExceptionDescribe();
    return false;
  }
  return started;
}

std::string JavaState() {
  jstring s = static_cast<jstring>(g_env->CallStaticObjectMethod(g_bench, g_state));
  if (!s) return "-";
  const char* c = g_env->GetStringUTFChars(s, nullptr);
  const std::string out = c ? c : "-";
  if (c) g_env->ReleaseStringUTFChars(s, c);
  return out;
}

void StopJava() {
  g_env->CallStaticVoidMethod(g_bench, g_stop);
  g_javaStarted = false;
}

void BM_DriveThroughTheJavaHost(benchmark::State& state) {
  // A repetition releases the engine the one before left running and starts
  // it again, GL frames and all.
  if (g_javaStarted) StopJava();
  const std::string root = g_dir + "/java";
  if (system(("rm -rf '" + root + "' && cp -a '" + g_root + "' '" + root + "'").c_str()) != 0 || !StartJava(root)) {
    state.SkipWithError("the engine did not start and guide through the Java host");
    return;
  }
  g_javaStarted = true;
  std::vector<uint8_t> pixels;
  unsigned sum = 0;
  int fed = 0, frames = 0;
  const int length = g_env->CallStaticIntMethod(g_bench, g_length);
  int drawn = 0;
  for (auto _ : state) {
    for (int i = 1; i <= kFixes; i += 10) {
      fed += g_env->CallStaticIntMethod(g_bench, g_drive, i, 10);
      g_env->CallStaticVoidMethod(g_bench, g_frame);
      sum += ReadBack(pixels);
      drawn += PanelShown();
      ++frames;
    }
  }
  benchmark::DoNotOptimize(sum);
  if (g_env->ExceptionCheck()) {
    g_env->ExceptionDescribe();
    state.SkipWithError("Java threw");
  }
  state.counters["fixes"] = fed;
  state.counters["frames"] = frames;
  state.counters["route_m"] = length;
  state.counters["drawn"] = drawn;
  fprintf(stderr, "Java host after the drive: %s (route state, guidance %s)\n", Guidance().c_str(),
          JavaState().c_str());
}
BENCHMARK(BM_DriveThroughTheJavaHost)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_FrameOnJavasSurface(benchmark::State& state) {
  if (!g_javaStarted) {
    state.SkipWithError("no engine started through the Java host");
    return;
  }
  std::vector<uint8_t> pixels;
  unsigned sum = 0;
  for (auto _ : state) sum += DrawnFrame(pixels);
  benchmark::DoNotOptimize(sum);
  if (!sum) state.SkipWithError("no frame drawn");
  // (The engine stays for a repetition; the product start or the end stops it.)
}
BENCHMARK(BM_FrameOnJavasSurface)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// ---- Through the product start of the service host ----

// The product started over a copy of the drive's root as the service
// host's product start does, with the product's GL renderer, the screen
// handed to the augmented-reality controller and the host's position
// source to the controller's position service, as the bridge hands them
// over; the timers on the wall clock, as the Java host's.
class DriveHost : public wayline_test::CommonUiHost {
 public:
  void TestBody() override {}
  using CommonUiHost::timer;

  bool Start() {
    rendererMaker = nullptr;
    CommonUiHost::SetUp();
    if (HasFailure()) return Failed("the product root");
    // The drive's root in place of the one the set-up made.
    if (system(("rm -rf '" + root + "' && cp -a '" + g_root + "' '" + root + "'").c_str()) != 0)
      return Failed("the drive's root copied");
    wayline_test::FakeClock::Remove();
    // (The screen controller made first: the start hooks it up.)
    CNavInstructionsRenderer* r = CNavInstructionsRenderer::GetInstance();
    if (StartCommonUi() != 0 || !gl.ok()) return Failed("the start through the common UI");
    if (!r->InitializeStores()) return Failed("the controller's stores");
    if (!r->GetNavLayout()) r->Initialize();
    settings = r->GetSettings();
    if (!settings || !settings->Initialize()) return Failed("the settings store");
    screen.width = kW, screen.height = kH;  // landscape
    CTQ7CommonUiAugRealController::GetInstance()->SetScreen(&screen);
    timer.Tick();
    main = CTQ7CommonUiAugRealController::GetInstance()->GetMapService();
    if (!main) return Failed("the main map service");
    settings->AttachMapService(main);
    if (CTQ7CommonUiPositionListener* heard = r->GetPositionListener())
      if (!heard->GetMapService()) heard->SetMapService(main);
    // (The controller's own services start on the host timer.)
    Until([&] { return r->GetPositionService() != nullptr; }, 10000);
    positions = dynamic_cast<tq7CommonUi::CTQ7CommonUiPositionService*>(r->GetPositionService());
    if (!positions) return Failed("no position service of the controller");
    if (!positions->InitPositionService(&source, 0)) return Failed("the position service does not take the source");
    control = dynamic_cast<tq7Api::CTQ7CommonUiNavigation*>(r->GetNavigation());
    if (!control) return Failed("the navigation control");
    Feed(0);
    for (int i = 0; i < 30; ++i) Tick();
    // The travel mode not asked, the disclaimer accepted; the route from
    // the first fix to Encamp, guided.
    settings->SetInt(54, 0);
    settings->SetBool(28, true);
    if (Manager()->Produce(places) != 0 || !places) return Failed("a landmark list");
    Add(places, "Start", g_fixes[0].lat, g_fixes[0].lon);
    Add(places, "Encamp", g_destLat, g_destLon);
    if (control->SetRouteWaypoints(places, true) != 1) return Failed("the waypoints");
    control->StartRouting(false, true);
    if (!Until([&] { return !control->IsRouting(false) && control->GetRouteCount() >= 1; }, 30000))
      return Failed("no route to Encamp");
    control->SelectRoute(0);
    control->StartNavigation();
    return Until([&] { return control->IsNavigating(true); }, 10000) || Failed("no guidance");
  }

  void Finish() {
    if (control) control->ResetQuietly();
    if (positions) positions->InitPositionService(nullptr, 0);
    if (places) Manager()->Release(places);
    places = nullptr;
    CTQ7CommonUiAugRealController::DestroyInstance();
    TearDown();
  }

  // Fix i to the position source, as the bridge's source takes Java's.
  void Feed(int i) {
    const Fix& f = g_fixes[size_t(i)];
    wayline_test::GpsFix fix;
    fix.latitude = f.lat;
    fix.longitude = f.lon;
    fix.altitude = 1050.0f;
    fix.hasHeading = true;
    fix.heading = float(f.course);
    fix.hasSpeed = true;
    fix.speed = float(f.speed);
    fix.fixTime = fix.deviceTime = (kDriveStart + 1000LL * i) * 1000LL;
    fix.timeValid = true;
    fix.satellites = f.satellites;
    fix.hasPositionStatus = fix.hasAccuracy = true;
    fix.accuracy = 5.0f;
    fix.validFix = true;
    fix.sourceKind = 1;
    for (int s = 1; s <= f.satellites; ++s) fix.satelliteList.push_back({s, 35, 20 + 5 * s, s * 40, true});
    source.Deliver(fix);
  }
  void Tick() {
    timer.Tick();
    Pause10ms();
  }
  bool Until(const std::function<bool()>& done, int ms) {
    for (int i = 0; i < ms / 10 && !done(); ++i) Tick();
    return done();
  }
  int RouteLength() {
    tq7ApiImpl::CRouteImpl route;
    return control && control->GetCurrentRoute(&route) == 1 ? int(route.GetLength()) : -1;
  }

  // The time of drive.nmea's first fix (2026-06-01 10:00:00 UTC), ms.
  static const long long kDriveStart = 1780308000000LL;
  testing_support::HeadlessGL gl{kW, kH};
  // The screen's GL areas share one headless context.
  wayline_test::HeadlessMapScreen screen{&gl};
  wayline_test::FakePositionSource source;
  tq7CommonUi::CTQ7CommonUiPositionService* positions = nullptr;
  tq7Api::CTQ7CommonUiNavigation* control = nullptr;
  tq7CommonUi::CTQ7CommonUiSettings* settings = nullptr;
  tq7Api::IMapService* main = nullptr;
  tq7Api::IList<tq7Api::ILandmark>* places = nullptr;

 private:
  static bool Failed(const char* step) {
    fprintf(stderr, "product start: %s\n", step);
    return false;
  }
  static void Add(tq7Api::IList<tq7Api::ILandmark>* list, const char* name, double lat, double lon) {
    tq7Api::ILandmark* l = list->AddNew();
    if (!l) return;
    l->SetName(tq7ApiImpl::TStringImpl(name));
    l->GetQualifiedCoordinates().GetCoordinates().Set(lat, lon, 0);
  }
};

std::unique_ptr<DriveHost> g_host;

void BM_DriveThroughTheProductStart(benchmark::State& state) {
  // (One engine at a time: the bridge's goes first when a filter left it.)
  if (g_javaStarted) StopJava();
  // A repetition ends the service host the one before left running first
  // (its screen's GL contexts go with it).
  if (g_host) {
    g_host->Finish();
    g_host.reset();
  }
  g_host.reset(new DriveHost());
  if (!g_host->Start()) {
    state.SkipWithError("the engine did not start and guide through the product start");
    g_host->Finish();
    g_host.reset();
    return;
  }
  DriveHost& h = *g_host;
  std::vector<uint8_t> pixels;
  unsigned sum = 0;
  int fed = 0, frames = 0;
  const int length = h.RouteLength();
  int drawn = 0;
  for (auto _ : state) {
    for (int i = 1; i <= kFixes; i += 10) {
      for (int k = i; k < i + 10 && k < int(g_fixes.size()); ++k, ++fed) {
        h.Feed(k);
        h.Tick();
        h.Tick();
      }
      h.timer.Tick();
      h.gl.makeCurrent();
      sum += ReadBack(pixels);
      drawn += PanelShown();
      ++frames;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.counters["fixes"] = fed;
  state.counters["frames"] = frames;
  state.counters["route_m"] = length;
  state.counters["drawn"] = drawn;
  fprintf(stderr, "product start after the drive: %s (navigating %d, route %d m)\n", Guidance().c_str(),
          h.control->IsNavigating(true) ? 1 : 0, h.RouteLength());
}
BENCHMARK(BM_DriveThroughTheProductStart)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_FrameOnTheProductScreen(benchmark::State& state) {
  if (!g_host || !g_host->control) {
    state.SkipWithError("no engine started through the product start");
    g_host.reset();
    return;
  }
  std::vector<uint8_t> pixels;
  unsigned sum = 0;
  for (auto _ : state) {
    g_host->gl.makeCurrent();
    sum += DrawnFrame(pixels);
  }
  benchmark::DoNotOptimize(sum);
  if (!sum) state.SkipWithError("no frame drawn");
  // (The host stays for a repetition; the end finishes it.)
}
BENCHMARK(BM_FrameOnTheProductScreen)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The drive's root as the end-to-end fixture writes it: the product
  // root, the guidance screen's icons, the Andorra map, drive.nmea and
  // expected.txt.
  const std::string more = std::string("rm -f \"$1/phone/Data/Res/Icon.db\" && \"") + WAYLINE_ICON_DB +
                           "\" \"$1/phone/Data/Res/Icon.db\" 48 --pictograms " + WAYLINE_SCREEN_ICONS +
                           " && cp \"$1/phone/Data/Res/Icon.db\" \"$1/card/Data/Res/Icon.db\" && WAYLINE_E2E_ROOT=\"$1\" \"" +
                           WAYLINE_E2E_FIXTURE + "\" >/dev/null 2>&1";
  g_root = bench_vm::MakeRoot(g_dir, "/tmp/wayline_drive_bench_XXXXXX", more);
  int code = 0;
  if (g_root.empty() || !ReadDrive(g_root)) {
    fprintf(stderr, "cannot write the drive's root in %s\n", g_dir.c_str());
    code = 1;
  } else {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // (An engine a filter left running stops here.)
    if (g_javaStarted) StopJava();
    if (g_host) {
      g_host->Finish();
      g_host.reset();
    }
  }
  bench_vm::RemoveDir(g_dir);
  return code;
}
