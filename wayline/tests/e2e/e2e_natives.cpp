// What the end-to-end Java host asks the started engine beside the bridge:
// the installed-maps list and the map it finds at a position; the route
// read back through the public route interface, and a probe of what
// guidance tells the navigation listener of the run.
#include <jni.h>

#include <ApiList.h>
#include <NavigationApi.h>
#include <RouteApi.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/RoadLabeller.h"
#include "Engine/Managers/SceneMgr.h"
#include "Platform/Startup/StaticData.h"
#include "Engine/ApiImpl/Routes.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/NavScreenLayoutRenderer.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/Navigation/NavigationInfo.h"
#include "Engine/Navigation/NavigationSys.h"
#include "SearchSys/inc/Navigation/GpsAndNav.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Sound/Prompt.h"

namespace {

CInstalledMapsList* Installed() {
  CSceneMgr* scene = CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr;
  return scene ? scene->GetInstalledMaps() : nullptr;
}

}  // namespace

extern "C" {

// The installed maps as "id name" lines; null without an engine.
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostDrive_installedMaps(JNIEnv* env, jclass) {
  CInstalledMapsList* list = Installed();
  if (!list) return nullptr;
  std::string out;
  for (uint32 i = 0; i < list->GetCount(); ++i) {
    const CInstalledMapsList::TMapEntry* e = list->GetEntry(i);
    if (!e) continue;
    out += std::to_string(e->mapId) + " " + tq7PAString(e->name).GetString() + "\n";
  }
  return env->NewStringUTF(out.c_str());
}

// The id of the installed map at the position (degrees), -1 for none, -2
// without an engine.
JNIEXPORT jint JNICALL Java_com_tarsel_terra5_host_HostDrive_mapAtPosition(JNIEnv*, jclass, jdouble lat, jdouble lon) {
  CInstalledMapsList* list = Installed();
  if (!list) return -2;
  const vec2i p(int32(lon * 100000.0 + (lon < 0 ? -0.5 : 0.5)), int32(lat * 100000.0 + (lat < 0 ? -0.5 : 0.5)));
  const int32 index = list->FindMapAtPosition(p, 0);
  return index < 0 ? -1 : jint(list->GetMapId(index));
}

}  // extern "C"

// ---- The drive's place, route and guidance, through the product ----

namespace {

std::string Utf8(const tq7Api::IString& s) { return tq7PAString(s.GetBuffer(), s.GetLength()).GetString(); }

tq7Api::CTQ7CommonUiNavigation* Control() {
  CNavInstructionsRenderer* c = CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
  return c ? dynamic_cast<tq7Api::CTQ7CommonUiNavigation*>(c->GetNavigation()) : nullptr;
}

// The navigation screen's renderer; null without one.
const CNavScreenLayoutRenderer* LayoutRenderer() {
  if (!CNavInstructionsRenderer::HasInstance()) return nullptr;
  return dynamic_cast<const CNavScreenLayoutRenderer*>(CNavInstructionsRenderer::GetInstance()->GetLayoutRenderer());
}

// A Java int array of the values.
jintArray Ints(JNIEnv* env, std::initializer_list<jint> values) {
  jintArray a = env->NewIntArray(jsize(values.size()));
  if (a) env->SetIntArrayRegion(a, 0, jsize(values.size()), values.begin());
  return a;
}

// What guidance tells the navigation listener of the run the host started
// (the navigation control's), read from the navigation service and the
// navigation system each time the drive asks: the instruction guidance
// hands the listener (the navigation system's own, read while guidance
// follows the route), the off-route flag the listener is told the changes
// of, and the end of the run (the listener let go of: the destination
// reached without an error, or the run's last error).
class Probe {
 public:
  void Poll() {
    CSceneMgr* scene = CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr;
    CNavigationService* nav = scene ? scene->GetNavigationService() : nullptr;
    if (!nav) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (nav->GetNavigationListener()) {
      if (!m_running) {
        // A run began: off the route until guidance tells otherwise.
        m_running = true;
        m_offRoute = true;
      }
      if (nav->GetOffRouteFlag() != m_offRoute) {
        m_offRoute = !m_offRoute;
        m_events += m_offRoute ? "off route\n" : "on route\n";
      }
      if (scene->GetNavigationSys().IsGuidanceRunning()) Instruction(scene->GetNavigationSys().GetNavigationInfo());
    } else if (m_running) {
      m_running = false;
      const int32 error = nav->GetLastNavigationError();
      m_events += error == 0 ? std::string("destination\n") : "error " + std::to_string(error) + "\n";
    }
  }
  std::string Take() {
    Poll();
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string out;
    out.swap(m_events);
    return out;
  }
  void Forget() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.clear();
    m_running = false;
    m_passed = -1;
    m_distance = -1;
  }

 private:
  void Instruction(const CNavigationInfo* info) {
    if (!info) return;
    if (info->GetPassedInstructions() != m_passed) {
      m_passed = info->GetPassedInstructions();
      m_events += "passed " + std::to_string(m_passed) + " next " + tq7PAString(info->GetNextStreet()).GetString() + "\n";
    }
    // A new next turn (the distance to it grew: the last one was passed,
    // or a new route began): where it lies, in metres before the
    // destination.
    const double next = info->GetDistanceToNextTurn(), left = info->GetDistanceToDestination();
    if (next > 0 && (m_distance < 0 || next > m_distance + 30.0))
      m_events += "next turn " + std::to_string(std::lround(left - next)) + "\n";
    m_distance = next;
  }
  std::mutex m_mutex;
  std::string m_events;
  bool m_running = false, m_offRoute = true;
  int32 m_passed = -1;
  double m_distance = -1;
};
Probe g_probe;

typedef tq7ApiImpl::CListImpl<tq7Api::IRouteSegment, tq7ApiImpl::CRouteSegmentImpl> TSegments;
typedef tq7ApiImpl::CListImpl<tq7Api::IRouteInstruction, tq7ApiImpl::CRouteInstructionImpl> TInstructions;
typedef tq7ApiImpl::CListImpl<tq7Api::ICoordinates, tq7ApiImpl::TCoordinates> TShape;

}  // namespace

extern "C" {

// The navigation control: routing, route count, waypoints, navigating,
// simulating, the current route's id (-1 none), guidance running, the
// current route's length (m, -1 none).
JNIEXPORT jintArray JNICALL Java_com_tarsel_terra5_host_HostDrive_routeState(JNIEnv* env, jclass) {
  tq7Api::CTQ7CommonUiNavigation* control = Control();
  if (!control) return nullptr;
  tq7ApiImpl::CRouteImpl route;
  const bool hasRoute = control->GetCurrentRoute(&route) == 1;
  const jint v[8] = {control->IsRouting(false) ? 1 : 0, control->GetRouteCount(), control->GetWaypointCount(),
                     control->IsNavigating(false) ? 1 : 0, control->IsSimulating(false) ? 1 : 0,
                     hasRoute ? jint(route.GetRouteId()) : -1, control->IsNavigating(true) ? 1 : 0,
                     hasRoute ? jint(route.GetLength()) : -1};
  g_probe.Poll();
  jintArray out = env->NewIntArray(8);
  env->SetIntArrayRegion(out, 0, 8, v);
  return out;
}

// The current route through the public route interface: its length and
// duration, then every vertex of its segments' shapes (lat, lon).
JNIEXPORT jdoubleArray JNICALL Java_com_tarsel_terra5_host_HostDrive_routeShape(JNIEnv* env, jclass) {
  tq7Api::CTQ7CommonUiNavigation* control = Control();
  tq7ApiImpl::CRouteImpl route;
  if (!control || control->GetCurrentRoute(&route) != 1) return nullptr;
  std::vector<jdouble> v{jdouble(route.GetLength()), jdouble(route.GetDuration())};
  TSegments segments;
  if (route.GetSegments(segments) != 1) return nullptr;
  for (int32 s = 0; s < segments.Count(); ++s) {
    TShape shape;
    if (!segments.GetAt(s)->GetShape(shape)) continue;
    for (int32 i = 0; i < shape.Count(); ++i) {
      v.push_back(shape.GetAt(i)->GetLatitude());
      v.push_back(shape.GetAt(i)->GetLongitude());
    }
  }
  jdoubleArray out = env->NewDoubleArray(jsize(v.size()));
  env->SetDoubleArrayRegion(out, 0, jsize(v.size()), v.data());
  return out;
}

// The current route's instructions: "turn text<TAB>street<TAB>metres from
// the start<TAB>lat<TAB>lon" lines.
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostDrive_routeInstructions(JNIEnv* env, jclass) {
  tq7Api::CTQ7CommonUiNavigation* control = Control();
  tq7ApiImpl::CRouteImpl route;
  if (!control || control->GetCurrentRoute(&route) != 1) return nullptr;
  TSegments segments;
  if (route.GetSegments(segments) != 1) return nullptr;
  std::string out;
  for (int32 s = 0; s < segments.Count(); ++s) {
    TInstructions part;
    if (segments.GetAt(s)->GetInstructions(part) != 1) continue;
    for (int32 i = 0; i < part.Count(); ++i) {
      const tq7Api::IRouteInstruction& in = *part.GetAt(i);
      char tail[96];
      const tq7Api::ICoordinates& j = in.GetJunctionPosition();
      snprintf(tail, sizeof tail, "\t%.0f\t%.6f\t%.6f\n", in.GetDistanceFromStart(), j.GetLatitude(), j.GetLongitude());
      out += Utf8(in.GetTurnText()) + "\t" + Utf8(in.GetStreetName()) + tail;
    }
  }
  return env->NewStringUTF(out.c_str());
}

// The guidance's progress: state, navigation active, waypoint reached, metres
// to the next waypoint, matched route link (-1 off the route).
JNIEXPORT jintArray JNICALL Java_com_tarsel_terra5_host_HostDrive_guidance(JNIEnv* env, jclass) {
  CSceneMgr* scene = CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr;
  CGpsAndNavEng* facade = scene ? scene->GetNavigationSys().GetGpsAndNav() : nullptr;
  tq7GpsAndNav* engine = facade ? facade->GetEngine() : nullptr;
  if (!engine) return nullptr;
  const CGPSInfo& g = engine->GetProgress();
  const jint v[5] = {g.nGuidanceState, engine->IsNavigationActive() ? 1 : 0, g.bWaypointReached, g.nDistToWaypoint,
                     g.match.nPathLinkID == TQ7INT_MAX ? -1 : jint(g.match.nPathLinkID)};
  jintArray out = env->NewIntArray(5);
  env->SetIntArrayRegion(out, 0, 5, v);
  return out;
}

// What the guidance told its navigation listener since the last call.
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostDrive_navigationEvents(JNIEnv* env, jclass) {
  return env->NewStringUTF(g_probe.Take().c_str());
}

// The control's guidance started as the user's "go" would.
JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostDrive_startGuidance(JNIEnv*, jclass) {
  if (tq7Api::CTQ7CommonUiNavigation* control = Control()) control->StartNavigation();
}

// The screen point (x, y, from the top left) of the position in the map
// the scene draws; null when it is not in front of the camera.
JNIEXPORT jintArray JNICALL Java_com_tarsel_terra5_host_HostDrive_screenPoint(JNIEnv* env, jclass, jdouble lat, jdouble lon) {
  CSceneMgr* scene = CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr;
  CMapService* ms = scene ? scene->GetCurrentMapService() : nullptr;
  if (!ms) return nullptr;
  vec2i out(-1, -1);
  if (ms->WorldToScreen(out, tq7ApiImpl::TCoordinates(lat, lon)) != 0) return nullptr;
  const jint v[2] = {out.x, out.y};
  jintArray a = env->NewIntArray(2);
  env->SetIntArrayRegion(a, 0, 2, v);
  return a;
}

// The current route's manoeuvres as guidance speaks them: "lat<TAB>lon<TAB>
// words" lines, the words those of the manoeuvre's last phrase (its turn)
// in the voice's language.
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostDrive_turnWords(JNIEnv* env, jclass) {
  tq7Api::CTQ7CommonUiNavigation* control = Control();
  tq7Api::Audio::Prompt* voice = tq7Api::Audio::GetEnginePrompt();
  tq7ApiImpl::CRouteImpl route;
  if (!control || !voice || control->GetCurrentRoute(&route) != 1) return nullptr;
  CNavigationService* nav = route.GetNavService();
  CRoutingEngine* routing = nav ? nav->GetRouteInstanceData(route.GetRouteId()) : nullptr;
  if (!routing) return nullptr;
  std::string out;
  for (uint32 i = 1; i < uint32(routing->GetPathSegmentSize()); ++i) {
    tq7std::vector<uint16> ids;
    if (!nav->GetInstructionPromptIds(ids, route.GetRouteId(), i) || ids.size() < 2) continue;
    tq7ApiImpl::TCoordinates at;
    nav->GetInstructionPosition(at, route.GetRouteId(), i);
    char head[64];
    snprintf(head, sizeof head, "%.6f\t%.6f\t", at.GetLatitude(), at.GetLongitude());
    out += head + std::string(tq7PAString(voice->GetSoundText(ids.back())).GetString()) + "\n";
  }
  return env->NewStringUTF(out.c_str());
}

// The road labels the label manager placed or drew in the last frame, one a
// line: "alpha<TAB>marked<TAB>text<TAB>corners<TAB>colours", the alpha it was
// drawn with (0: placed, not drawn yet), 1 when its boxes are marked in the
// collision mask (0: a name fading out over what took its place), the
// corners of
// its glyph runs' boxes, four a run, as "x,y" screen pixels (from the top
// left) apart by spaces: a world label's boxes are projected from the map
// with the camera the frame was drawn with, as screenPoint projects; and its
// text and halo colours as "RRGGBB RRGGBB".
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostDrive_placedRoadLabels(JNIEnv* env, jclass) {
  CLabelMgr* labels = CStaticData::Exists() ? CStaticData::GetLabelMgr() : nullptr;
  CRoadLabeller* roads = labels ? labels->GetLineLabeller() : nullptr;
  CSceneMgr* scene = CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr;
  CMapService* ms = scene ? scene->GetCurrentMapService() : nullptr;
  if (!roads || !ms) return nullptr;
  const tq7std::vector<vec2>& corners = roads->PlacedCorners();
  std::string out;
  for (const TPlacedRoadLabel& p : roads->PlacedLabels()) {
    if (!p.text || p.first + p.count > corners.size()) continue;
    out += std::to_string(p.alpha) + "\t" + std::to_string(p.marked) + "\t" + tq7PAString(p.text).GetString() + "\t";
    for (uint32 i = p.first; i < p.first + p.count; ++i) {
      vec2 at = corners[i];
      if (!p.screen) {
        const vec2d m = roads->LocalToMap(corners[i]);
        vec2i s;
        if (ms->WorldToScreen(s, tq7ApiImpl::TCoordinates(m.y / 100000.0, m.x / 100000.0)) != 0) continue;
        at = vec2(float(s.x), float(s.y));
      }
      char xy[48];
      snprintf(xy, sizeof xy, "%s%.1f,%.1f", i == p.first ? "" : " ", double(at.x), double(at.y));
      out += xy;
    }
    char colours[32];
    snprintf(colours, sizeof colours, "\t%06X %06X\n", unsigned(p.colour & 0xFFFFFFu), unsigned(p.outline & 0xFFFFFFu));
    out += colours;
  }
  return env->NewStringUTF(out.c_str());
}

// The names the label manager placed in screen rectangles in the last frame
// (settlement, point and area names), in the lines of placedRoadLabels: the
// alpha, 1, the text, the box's four corners and the text and halo colours
// (000000 without a halo).
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostDrive_placedNames(JNIEnv* env, jclass) {
  CLabelMgr* labels = CStaticData::Exists() ? CStaticData::GetLabelMgr() : nullptr;
  if (!labels) return nullptr;
  std::string out;
  for (uint32 i = 0; i < labels->GetPlacedNameCount(); ++i) {
    const CLabelMgr::TPlacedNameBox& b = labels->GetPlacedName(i);
    char line[160];
    const recti& r = b.box;
    snprintf(line, sizeof line, "\t%d,%d %d,%d %d,%d %d,%d\t%06X %06X\n", r.left, r.top, r.right, r.top, r.right,
             r.bottom, r.left, r.bottom, unsigned(b.colour & 0xFFFFFFu), unsigned(b.halo & 0xFFFFFFu));
    out += std::to_string(b.colour >> 24) + "\t1\t" + tq7PAString(b.text).GetString() + line;
  }
  return env->NewStringUTF(out.c_str());
}

// What the screen controller's instruction layer shows over the map the
// scene draws: {display-style kind (-1 none), guidance instruction held (1
// or 0), host-style layout (-1 none), whether the navigation screen's panel
// stands on the screen (1: its background box laid out for a frame, else
// 0), then that box left, top, right, bottom (zeros without a panel)}; null
// without the controller.
JNIEXPORT jintArray JNICALL Java_com_tarsel_terra5_host_HostDrive_instructionLayer(JNIEnv* env, jclass) {
  CSceneMgr* scene = CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr;
  CMapService* ms = scene ? scene->GetCurrentMapService() : nullptr;
  if (!ms || !CNavInstructionsRenderer::HasInstance()) return nullptr;
  CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance();
  const CNavScreenLayoutRenderer* r = dynamic_cast<const CNavScreenLayoutRenderer*>(c->GetLayoutRenderer());
  const CNavGuidancePanel* panel = r ? r->GetPanel() : nullptr;
  const recti box = panel ? panel->GetElement(1) : recti(0, 0, 0, 0);
  const jint v[8] = {c->GetStyleKind(ms), c->GetNavigationInfo() ? 1 : 0, c->GetLayout(),
                     box.right > box.left && box.bottom > box.top ? 1 : 0,
                     box.left, box.top, box.right, box.bottom};
  jintArray a = env->NewIntArray(8);
  env->SetIntArrayRegion(a, 0, 8, v);
  return a;
}

// The guidance panel's box of the distance to the turn (its value and unit)
// as laid out for the last frame: left, top, right, bottom from the top
// left; null without the navigation screen's panel.
JNIEXPORT jintArray JNICALL Java_com_tarsel_terra5_host_HostDrive_panelDistanceBox(JNIEnv* env, jclass) {
  const CNavScreenLayoutRenderer* r = LayoutRenderer();
  const CNavGuidancePanel* panel = r ? r->GetPanel() : nullptr;
  if (!panel) return nullptr;
  const recti& box = panel->GetElement(2);
  return Ints(env, {box.left, box.top, box.right, box.bottom});
}

// The map's road colours the scene draws with, as colour words (red in the
// lowest byte): the fills of the eleven road classes, their casings, then
// the tunnels'; null without a scene.
JNIEXPORT jintArray JNICALL Java_com_tarsel_terra5_host_HostDrive_roadColours(JNIEnv* env, jclass) {
  CSceneMgr* scene = CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr;
  if (!scene) return nullptr;
  CSceneVBOScene& vbo = scene->GetVBOScene();
  jint v[23];
  for (int32 c = 0; c < 11; ++c) {
    v[c] = jint(vbo.GetRoadColour(1, c));
    v[11 + c] = jint(vbo.GetRoadColour(0, c));
  }
  v[22] = jint(vbo.GetRoadColour(2, 0));
  jintArray a = env->NewIntArray(23);
  env->SetIntArrayRegion(a, 0, 23, v);
  return a;
}

// The texts of the guidance panel's last frame, one a line: the distance
// to the turn with its unit, the next street, the current street, the
// speed (or the distance left) with its unit and the arrival with its unit;
// null without the navigation screen's renderer.
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostDrive_panelTexts(JNIEnv* env, jclass) {
  const CNavScreenLayoutRenderer* r = LayoutRenderer();
  if (!r) return nullptr;
  const TGuidanceFacts& f = r->GetLastFacts();
  auto text = [](const tq7PWString& s) { return std::string(tq7PAString(s).GetString()); };
  const std::string out = text(f.distanceValue) + " " + text(f.distanceUnit) + "\n" + text(f.nextStreet) + "\n" +
                          text(f.currentStreet) + "\n" + text(f.speedValue) + " " + text(f.speedUnit) + "\n" +
                          text(f.arrivalValue) + " " + text(f.arrivalUnit) + "\n";
  return env->NewStringUTF(out.c_str());
}

// The voice's words of the destination reached.
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostDrive_destinationWords(JNIEnv* env, jclass) {
  tq7Api::Audio::Prompt* voice = tq7Api::Audio::GetEnginePrompt();
  if (!voice) return nullptr;
  return env->NewStringUTF(tq7PAString(voice->GetSoundText(6)).GetString());
}

// The voice's words of one sound id.
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostDrive_soundWords(JNIEnv* env, jclass, jint id) {
  tq7Api::Audio::Prompt* voice = tq7Api::Audio::GetEnginePrompt();
  if (!voice || id < 0 || id > 0xFFFF) return nullptr;
  return env->NewStringUTF(tq7PAString(voice->GetSoundText(uint16(id))).GetString());
}

// Forgets the drive's probe (before the engine stops).
JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostDrive_release(JNIEnv*, jclass) {
  g_probe.Forget();
}

// The next turn's icon the guidance panel drew in its last frame: {icon id
// (-1 without one), the icon's rectangle left, top, right, bottom}; null
// without the navigation screen's renderer.
JNIEXPORT jintArray JNICALL Java_com_tarsel_terra5_host_HostDrive_panelTurnIcon(JNIEnv* env, jclass) {
  const CNavScreenLayoutRenderer* r = LayoutRenderer();
  const CNavGuidancePanel* panel = r ? r->GetPanel() : nullptr;
  if (!panel) return nullptr;
  const recti& icon = panel->GetElement(3);
  return Ints(env, {r->GetLastFacts().turnIcon, icon.left, icon.top, icon.right, icon.bottom});
}

}  // extern "C"
