// Centring the map on route instructions and traffic events: the target
// point, altitude and rotation, the direct move or the flight along the
// route from the item shown before, the repetition of a request whose map
// data was not loaded, the search of the route's path link nearest to a
// point and the block of points a flight along the route is given.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Engine/Camera/MapController.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapRes/TurnArrowMgr.h"
#include "Engine/Navigation/NavigationSys.h"
#include "Platform/Logger.h"
#include "Platform/TQ7Platform.h"

namespace {
// Shorthand for the value that marks an absent route, entry or coordinate.
constexpr int32 kNone = CNavigationSys::TCentringRequest::kNone;
constexpr float kDegree = 0.017453292519943295f;

// The listener hears of a request only when it has an animation kind.
void Complete(tq7Api::IProgressListener* listener, int32 animation, int32 code) {
  if (listener && animation != 0) listener->NotifyComplete(code, nullptr);
}

// Paired with Complete: both stay silent for animation kind 0, so a listener that got no start
// gets no completion here either.
void Start(tq7Api::IProgressListener* listener, int32 animation) {
  if (listener && animation != 0) listener->NotifyStart(1);
}

// The route's path links of the route data (their first points in map
// units once the data is created).
struct TRouteLinks {
  // Stays null when the route has no drawing data, no source or no link array. Count is then 0,
  // and since Point and Length do no range check of their own, callers test an index against Count
  // first.
  const CPathLinkArray* links = nullptr;
  explicit TRouteLinks(CRouteDrawingData* data) {
    IRouteSource* source = data ? data->GetSource() : nullptr;
    links = source ? source->GetPathLinkArray() : nullptr;
  }
  int32 Count() const { return links ? int32(links->size()) : 0; }
  const vec2i& Point(int32 k) const { return (*links)[uint32(k)].m_ptLinkFirstPoint; }
  int32 Length(int32 k) const { return (*links)[uint32(k)].m_nLinkLength; }
  // The path link whose first point is p, looked for at link i, the one
  // after it in driving order and the one before; -1 when none is.
  int32 FindAt(int32 i, const vec2i& p) const {
    // Link indices fall in driving order: i - 1 is the link after i, and link 0 is the last one of
    // the route. The given link is tried first, so it wins when neighbouring links share the
    // point.
    for (int32 k : {i, i - 1, i + 1})
      if (k >= 0 && k < Count() && Point(k) == p) return k;
    return -1;
  }
};

float ControllerDistance(void* context, const vec2i& a, const vec2i& b) {
  return static_cast<const CMapController*>(context)->GetMapDistance(a, b);
}

// The tilt a centring keeps: the free view's own, else the controller's
// default.
float DefaultTilt(const CMapController& c) {
  // Both results are in radians: a flat view looks straight down, 1.5707964 being 90 degrees,
  // while the controller's angle is converted from degrees.
  return c.IsFlatView() ? 1.5707964f : c.GetTiltAngle() * kDegree;
}

// Straight distance in map units, unlike ControllerDistance, which asks the controller. The
// coordinates become doubles before the subtraction, so points far apart can't overflow int32.
double PlainDistance(const vec2i& a, const vec2i& b) { return std::hypot(double(a.x) - b.x, double(a.y) - b.y); }
}  // namespace

// What a centring has decided before the camera moves.
struct CNavigationSys::TCentringMove {
  // M is the map point to reach and S the screen point where it is to appear. d is the map
  // distance from what now lies under S to M, and A is the camera altitude. In angles, entry 0 is
  // the tilt and entry 1 the rotation; entry 2 stays 0. start and target are path link indices and
  // matter only when direct is false.
  CMapController* controller = nullptr;
  CRouteDrawingData* drawing = nullptr;
  bool direct = true;
  int32 start = 0, target = 0;
  bool oneLinkFurther = false;
  vec2i M, S;
  float d = 0.0f;
  float A = 0.0f;
  float angles[3] = {0.0f, 0.0f, 0.0f};
  int32 animation = 0;
};

// Carries out a decided move: a direct camera placement, or a flight through points along the
// route. It returns false only when no memory for the points can be had; the callers then report
// -1 to the listener. It may turn m.direct on itself.
bool CNavigationSys::MoveToRouteItem(TCentringMove& m) {
  CMapController& c = *m.controller;
  if (!m.direct) {
    const TRouteLinks links(m.drawing);
    // The target may lie on either side of the start, so the range is put in order for summing the
    // lengths; both end links count in full.
    const int32 lo = m.start < m.target ? m.start : m.target, hi = m.start < m.target ? m.target : m.start;
    double L = 0.0;
    for (int32 k = lo; k <= hi; ++k) L += links.Length(k);
    // A target far away compared with the stretch of route in between is reached directly. With
    // links adding up to 300, a distance of 3000 or more does it, while 2999 still flies along the
    // route. A length of 0 also ends here.
    if (double(m.d) >= L * 10.0) m.direct = true;
    if (!m.direct) {
      vec2i worldS;
      c.GetCamera().TransformToWorldS(vec2(float(m.S.x), float(m.S.y)), worldS, 0.0f);
      TScratchBlock block;
      // Asks for as many bytes as the whole scratch buffer has, so the point lists below are
      // bounded by the cell count and not by the route. The block is given back when this scope is
      // left, after the flight has been handed over.
      if (!GetScratchBuffer(block, tq7Platform::GetScratchBufferSize(0), false, false)) return false;
      const uint32 cells = block.GetCellCount();
      vec2d* out = reinterpret_cast<vec2d*>(block.GetCells());
      const vec3i& eye = c.GetCamera().GetPosition();
      // Camera coordinates count in 1/32 of a map unit, so a camera x of 3200 becomes 100. The
      // height (y) is left out, as the flight points are flat map points.
      const vec2d camera(eye.x * 0.03125, eye.z * 0.03125);
      uint32 count = 0;
      std::vector<vec2i> points;
      // Short stretches follow the road's shape points. Longer ones leave the list empty and take
      // the first points of the links instead.
      if (L <= 2999.0) {
        // For a turn, the shape points run on through the next link in driving order (index - 1),
        // unless the target is already link 0.
        const int32 to = m.oneLinkFurther && m.target > 0 ? m.target - 1 : m.target;
        // Two cells are kept for the camera point in front and the target point at the end. A list
        // that doesn't fit is dropped whole, which leads to the thinned link points below.
        if (!m.drawing->GetRoutePoints(points, m.start, to) || points.size() + 2 > cells) points.clear();
      }
      if (!points.empty()) {
        out[count++] = camera;
        for (const vec2i& p : points) out[count++] = vec2d(p.x, p.y);
        out[count++] = vec2d(m.M.x, m.M.y);
      } else {
        // Every stride-th link point from the start link to the target.
        const bool extra = links.Point(m.target) != m.M;
        // When start and target are the same link the direction doesn't matter, because the loop
        // leaves before its first step.
        const int32 step = m.start >= m.target ? -1 : 1;
        // Counts the cells needed: the links from lo to hi, the target point if it differs from
        // its link's first point, and one for the camera.
        const uint64 n = uint64(hi - lo + 1) + (extra ? 1 : 0) + 1;
        // Thins the links when they don't fit. With 1600 bytes (100 cells) and n = 250, the stride
        // is 4000 / 1600 + 2 = 4, so 248 links give 62 points, and the camera and target still
        // have room.
        const uint64 stride = n * 16 <= block.GetByteSize() ? 1 : n * 16 / block.GetByteSize() + 2;
        out[count++] = camera;
        uint64 k = 0;
        for (int32 i = m.start;; i += step, ++k) {
          if (k % stride == 0 && count < cells) {
            const vec2i& p = links.Point(i);
            out[count++] = vec2d(p.x, p.y);
          }
          // Tested after the link is handled and before the step, so the target link is visited
          // and the index never runs past it.
          if (i == m.target) break;
        }
        if (extra && count < cells) out[count++] = vec2d(m.M.x, m.M.y);
      }
      // The cells are handed over as consecutive x, y doubles, which is why the block's 16-byte
      // cells can be used as vec2d.
      c.FlyAlongPoints(&out[0].x, int32(count), L, m.A, m.angles);
      return true;
    }
  }
  c.SetCameraPosition(m.M, m.A, m.S, m.animation, m.angles, false, true);
  return true;
}

// Works in a fixed order: record the request, check service, route and instruction, work out
// altitude and rotation, then pick the direct move or the flight. Refusals reach the listener as
// -1 (no controller, service, link or memory), -18 (route being calculated) or -12 (no such
// instruction).
bool CNavigationSys::ShowRouteDescOnMap(int32 route, int32 entry, int32 levelIndex, const vec2i* screenPoint,
                                        const recti* screenRect, int32 animation,
                                        tq7Api::IProgressListener* listener) {
  // Kind 1 is handled as kind 2 from here on, and the request is stored with the changed kind.
  const int32 anim = animation == 1 ? 2 : animation;
  CMapController* controller = m_pScene ? m_pScene->GetMapController() : nullptr;
  if (!controller) {
    Complete(listener, anim, -1);
    return false;
  }
  C3DCamera& camera = controller->GetCamera();
  const bool freeView = controller->IsFreeViewMode();
  // Mode and tilt are read before EndFreeView, so that an animated move can still keep the tilt
  // the user had in the free view.
  const float freeTilt = camera.GetAngle(C3DCamera::eAxeX);
  if (anim != 0) controller->EndFreeView();
  // The earlier request is copied before it is overwritten; its route, entry and point later
  // decide whether the move is direct and where a flight starts.
  const TCentringRequest previous = m_centring;
  m_centring.hasRect = screenRect != nullptr;
  m_centring.route = route;
  m_centring.entry = entry;
  // The entry counts as pending until the end of this method finds the target on the current map.
  m_centring.pendingEntry = entry;
  m_centring.levelIndex = levelIndex;
  const vec2i centre(camera.GetScreenWidth() / 2, camera.GetScreenHeight() / 2);
  // Only one of rectangle and point is stored, and hasRect tells a repetition which one to pass
  // on. Without either, the screen centre is used.
  if (screenRect) m_centring.screenRect = *screenRect;
  else m_centring.screenPoint = screenPoint ? *screenPoint : centre;
  m_centring.animation = anim;
  m_centring.listener = listener;

  CNavigationService* service = m_pClient ? ClientNavigationService(1) : SceneNavigationService();
  if (!service) {
    Complete(listener, anim, -1);
    return false;
  }
  if (service->IsRouteBeingCalculated(uint32(route))) {
    TQ7_LOG(TQ7_LOG_ERROR, "ShowRouteDescOnMap failed!. Route(%i) is being updated", route);
    Complete(listener, anim, -18);
    return false;
  }
  CNavigationService::TTurnInstructionInfo instruction;
  if (!service->GetTurnInstructionInfo(uint32(route), entry, &instruction)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Getting info about turn arrow with entry ID = %d failed!", entry);
    Complete(listener, anim, -12);
    return false;
  }
  CJSRServer* server = m_pScene->GetJSRServer();
  CMapService* main = server ? server->GetAppMapService() : nullptr;
  if (controller->HasPendingRestore() && main) main->ResetViewState();

  TCentringMove m;
  m.controller = controller;
  m.animation = anim;
  // Without a level the altitude stays 0 for now and is worked out below from the kind of
  // instruction.
  m.A = levelIndex >= 0 ? controller->GetLevelValue(levelIndex) : 0.0f;
  float R = camera.GetAngle(C3DCamera::eAxeY);
  m.drawing = service->GetRouteDrawingData(uint32(route));
  // The instruction shown becomes the route's highlighted one: its turn
  // arrow on the route's current view. The arrow flag then tells a
  // waypoint's instruction; a turn that got its arrow keeps the rotation
  // and is framed by its highlighted item.
  bool arrow = instruction.arrow, turnFramed = false;
  if (m.drawing && m.drawing->GetCurrentState()) {
    CTurnArrowMgr arrows(m.drawing);
    float heading = 0.0f;
    const bool built = arrows.UpdateTurnArrow(uint32(entry), arrow, true, heading);
    turnFramed = built && !arrow;
  }
  const TRouteLinks links(m.drawing);
  const int32 i = instruction.link;
  if (!turnFramed && i >= 0 && i < links.Count()) {
    // The route's direction at the instruction: towards the following link
    // in driving order (from the one before at the last link).
    const int32 from = i > 0 ? i : i + 1, to = i > 0 ? i - 1 : i;
    // A route of one link has no second point, and two equal points have no direction; in both
    // cases the camera's present rotation stays.
    if (from < links.Count()) {
      const vec2i& a = links.Point(from);
      const vec2i& b = links.Point(to);
      if (a != b) R = CTurnArrowMgr::Bearing(a, b);
    }
  }
  // A flat (2D) camera shows less around the turn than a tilted one: it
  // stands higher and frames more around the highlighted item.
  const bool flat = controller->GetViewModeSetting() == 1;
  recti item;
  if (arrow) {
    if (levelIndex < 0) m.A = controller->GetLevelValue(flat ? 110 : 112);
  } else if (service->GetHighlightedItemRect(uint32(route), &item) && levelIndex < 0) {
    const int32 w = item.right - item.left, h = item.bottom - item.top;
    // The margin is added on both sides: an item 100 wide is framed as 200 in a tilted view and as
    // 300 in a flat one.
    const int32 dx = flat ? w : w / 2, dy = flat ? h : h / 2;
    item = recti(item.left - dx, item.top - dy, item.right + dx, item.bottom + dy);
    const recti screen = screenRect ? *screenRect : recti(0, 0, camera.GetScreenWidth(), camera.GetScreenHeight());
    m.A = controller->GetAltitudeForRect(item, screen, R);
  }
  // The lower limit holds for a given level too. It also catches the case where neither a level
  // nor a highlighted item gave an altitude and the value is still 0.
  if (m.A < 120.0f) m.A = 120.0f;
  m.S = screenRect ? vec2i((screenRect->left + screenRect->right) / 2, (screenRect->top + screenRect->bottom) / 2)
                   : m_centring.screenPoint;
  m.M = vec2i(int32(instruction.position.x), int32(instruction.position.y));
  // Kept for later calls: UpdatePendingCentring tests whether this point is on the map, and the
  // next request compares its own point with it. The camera start is cleared so that panning is
  // measured afresh after this move.
  m_centring.mapPoint = m.M;
  m_centring.cameraStart = vec2i(kNone, kNone);
  m.angles[0] = freeView ? freeTilt : DefaultTilt(*controller);
  m.angles[1] = R;
  if (main) main->SetMapId(m.M, -1);
  Start(listener, anim);
  if (anim != 0) controller->SetFlyOverArea(true, m.drawing ? m.drawing->GetRouteRect() : recti(), m.S);
  vec2i W;
  // W is the map point under S before the camera moves, so it has to be taken ahead of
  // MoveToRouteItem.
  camera.TransformToWorld(m.S, W);
  m.d = controller->GetMapDistance(W, m.M);

  // Neighbouring entries at the same point need no flight, for example entry 4 after entry 3. A
  // repeated request has the same entry and point as its first attempt and therefore goes direct
  // as well. The difference is taken in 64 bits because the previous entry may be 2147483647.
  m.direct = anim == 0 || entry == 0 ||
             (previous.route == route && previous.mapPoint == m.M && std::abs(int64(entry) - previous.entry) < 2);
  if (!m.direct) {
    auto fail = [&](const char* message) {
      TQ7_LOG(TQ7_LOG_ERROR, "%s", message);
      Complete(listener, anim, -1);
      return false;
    };
    if (links.Count() == 0) return fail("ShowRouteDescOnMap: route NULL");
    // The target link.
    int32 t;
    if (arrow) {
      if (i < 0 || i >= links.Count()) return fail("ShowRouteDescOnMap: link ID invalid");
      t = i;
      CNavigationService::TTurnInstructionInfo before;
      // When the instruction before stands at the same point, the target moves on to the next link
      // in driving order.
      if (entry >= 1 && t > 0 && service->GetTurnInstructionInfo(uint32(route), entry - 1, &before) &&
          before.position == instruction.position) {
        t = i - 1;
      }
    } else {
      // The instruction's link may be a neighbour of the one that starts at its point, so the
      // point itself decides.
      t = links.FindAt(i, m.M);
      if (t < 0) return fail("ShowRouteDescOnMap: link point not found");
    }
    // The start link: the instruction shown before when the map still
    // shows it, else the link nearest to the screen point.
    int32 start = -1;
    CNavigationService::TTurnInstructionInfo shown;
    // The flight goes on from the earlier instruction only if that one belongs to this route,
    // comes before this entry and still lies within 24 map units of the point under S, meaning the
    // map hasn't been moved away since. If its link can't be determined, start stays -1 and the
    // nearest link is searched.
    if (previous.route == route && previous.entry < entry && PlainDistance(W, previous.mapPoint) <= 24.0 &&
        service->GetTurnInstructionInfo(uint32(route), previous.entry, &shown)) {
      if (shown.arrow) {
        if (shown.link >= 0 && shown.link < links.Count()) start = shown.link;
      } else {
        start = links.FindAt(shown.link, previous.mapPoint);
      }
    }
    // The link array can't be null here, as an empty route has already been refused.
    if (start < 0) start = FindNearestRoutePoint(W, *links.links, links.Count() - 1, 0, ControllerDistance, controller);
    m.start = start;
    m.target = t;
    m.oneLinkFurther = !arrow;
    // A waypoint that is no further away than the route's own starting point isn't worth a flight
    // along the links.
    if (arrow && m.d <= controller->GetMapDistance(W, links.Point(start))) m.direct = true;
  }
  if (!MoveToRouteItem(m)) {
    Complete(listener, anim, -1);
    return false;
  }
  CQTMapMgr* map = m_pScene->GetCurrentMap();
  // The camera has been moved in any case. If the current map doesn't hold the target, the entry
  // stays pending and UpdatePendingCentring shows it again once it does.
  if (map && m_pScene->IsPositionOnMap(map, m.M)) m_centring.pendingEntry = kNone;
  return true;
}

// Follows the same course as ShowRouteDescOnMap, but altitude, angle and link come ready from the
// caller and nothing is left pending for a later repetition. The altitude is used as given,
// without a lower limit.
bool CNavigationSys::CenterOnRouteTrafficEvent(const TTrafficEventCenteringInfo& info) {
  CMapController* controller = m_pScene ? m_pScene->GetMapController() : nullptr;
  if (!controller) {
    TQ7_LOG(TQ7_LOG_ERROR, "CenterOnRouteTrafficEvent failed!. Map controller not available.");
    Complete(info.listener, info.animate, -1);
    return false;
  }
  C3DCamera& camera = controller->GetCamera();
  const bool freeView = controller->IsFreeViewMode();
  const float freeTilt = camera.GetAngle(C3DCamera::eAxeX);
  if (info.animate != 0) controller->EndFreeView();
  CNavigationService* service = m_pClient ? ClientNavigationService(1) : SceneNavigationService();
  if (!service || service->IsRouteBeingCalculated(uint32(info.routeInstanceId))) return false;
  // Taken before the new request replaces it, since the last event shown may be the start of the
  // flight.
  const TTrafficEventCenteringInfo previous = m_lastTraffic;
  m_lastTraffic = info;
  CJSRServer* server = m_pScene->GetJSRServer();
  CMapService* main = server ? server->GetAppMapService() : nullptr;
  if (controller->HasPendingRestore() && main) main->ResetViewState();
  if (main) main->SetMapId(info.mapPoint, -1);
  Start(info.listener, info.animate);

  TCentringMove m;
  m.controller = controller;
  m.animation = info.animate;
  m.A = info.cameraAltitude;
  m.M = info.mapPoint;
  m.S = info.screenPoint;
  m.angles[0] = freeView ? freeTilt : DefaultTilt(*controller);
  m.angles[1] = info.cameraAngle;
  m.drawing = service->GetRouteDrawingData(uint32(info.routeInstanceId));
  const TRouteLinks links(m.drawing);
  if (info.animate != 0) controller->SetFlyOverArea(true, m.drawing ? m.drawing->GetRouteRect() : recti(), m.S);
  vec2i W;
  camera.TransformToWorld(m.S, W);
  m.d = controller->GetMapDistance(W, m.M);
  const int32 n = links.Count();
  // An event without a usable link on the route can only be reached directly. This test also makes
  // the link array and the target index valid for everything below.
  m.direct = n == 0 || info.animate == 0 || info.pathIndex < 0 || info.pathIndex >= n;
  if (!m.direct) {
    int32 start = -1;
    // The last event serves as the start only on the same route, with a lower link index and while
    // it is still within 24 map units of the point under S. A reset record has link -1 and is
    // ruled out.
    if (previous.routeInstanceId == info.routeInstanceId && previous.pathIndex < info.pathIndex &&
        previous.pathIndex >= 0 && PlainDistance(W, previous.mapPoint) <= 24.0) {
      start = previous.pathIndex;
    }
    if (start < 0) start = FindNearestRoutePoint(W, *links.links, n - 1, 0, ControllerDistance, controller);
    m.start = start;
    m.target = info.pathIndex;
  }
  if (!MoveToRouteItem(m)) {
    Complete(info.listener, info.animate, -1);
    return false;
  }
  return true;
}

bool CNavigationSys::CenterOnTrafficEvent(const TRouteTrafficEvent& event, int32 levelIndex, const recti& screenRect,
                                          int32 animation, tq7Api::IProgressListener* listener) {
  // Degrees to map units of 1/100000 degree, rounded to the nearest with halves away from zero:
  // 12.345678 becomes 1234568 and -12.345678 becomes -1234568. A bare cast would cut both to
  // 1234567 in size.
  auto units = [](double degrees) {
    const double v = degrees * 100000.0;
    return int32(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
  };
  TTrafficEventCenteringInfo info;
  ResetCenteringInfo(info);
  info.routeInstanceId = event.route;
  info.pathIndex = event.pathLink;
  info.cameraAngle = event.angle;
  info.mapPoint = vec2i(units(event.longitude), units(event.latitude));
  info.screenPoint = vec2i((screenRect.left + screenRect.right) / 2, (screenRect.top + screenRect.bottom) / 2);
  CMapController* controller = m_pScene ? m_pScene->GetMapController() : nullptr;
  if (!controller) {
    // Only a filler: without a controller the call below fails and tells the listener.
    info.cameraAltitude = 200.0f;
  } else if (levelIndex >= 0) {
    info.cameraAltitude = controller->GetLevelValue(levelIndex);
  } else {
    const recti extent(units(event.extent[0]), units(event.extent[1]), units(event.extent[2]), units(event.extent[3]));
    info.cameraAltitude = controller->GetAltitudeForRect(extent, screenRect, event.angle);
    // A very small extent, down to a single point, would otherwise bring the camera too low. An
    // altitude from a level is not limited here.
    if (info.cameraAltitude < 120.0f) info.cameraAltitude = 120.0f;
  }
  info.animate = animation;
  info.listener = listener;
  return CenterOnRouteTrafficEvent(info);
}

void CNavigationSys::UpdatePendingCentring() {
  CMapController* controller = m_pScene ? m_pScene->GetMapController() : nullptr;
  if (!controller) return;
  if (m_centring.route != kNone) {
    const vec3i& eye = controller->GetCamera().GetPosition();
    // Copied first, because CancelPendingOnPan clears the route in the request and the service
    // still needs to know which one it was.
    const int32 route = m_centring.route;
    // (the application the host started the engine as)
    if (CancelPendingOnPan(m_centring, vec2i(eye.x, eye.z), controller->IsAnimating(),
                           tq7Platform::GetProductCode())) {
      // This also happens for a request that has long been carried out: its route stays set, so
      // the first pan afterwards takes the highlight off the instruction.
      CNavigationService* service = m_pClient ? ClientNavigationService(1) : SceneNavigationService();
      if (service) service->ResetHighlightedInstruction(uint32(route));
    }
  }
  if (m_centring.route != kNone && m_centring.pendingEntry != kNone) {
    CEngine* engine = m_pScene->GetEngine();
    CQTMapMgr* map = m_pScene->GetCurrentMap();
    if (map && !(engine && engine->IsSuspended()) && m_pScene->IsPositionOnMap(map, m_centring.mapPoint)) {
      // A copy is needed because ShowRouteDescOnMap rewrites m_centring while it still reads the
      // point or rectangle through the pointers passed to it. The listener in the copy may already
      // be null if the first animation has ended, and the repetition is then silent.
      const TCentringRequest r = m_centring;
      ShowRouteDescOnMap(r.route, r.pendingEntry, r.levelIndex, r.hasRect ? nullptr : &r.screenPoint,
                         r.hasRect ? &r.screenRect : nullptr, r.animation, r.listener);
      // Cleared whatever the outcome, so a request is repeated once and not on every frame.
      m_centring.pendingEntry = kNone;
    }
  }
  // Read after the repetition, so that an animation it has just started counts as running and its
  // listener isn't told of an end too early.
  const bool animating = controller->IsAnimating();
  CCameraAnimation* a = controller->GetAnimation();
  const int32 progress = a ? a->GetProgressPercent() : 0;
  ReportCentringAnimation(m_centring.listener, m_centring.animation, true, animating, progress);
  ReportCentringAnimation(m_lastTraffic.listener, m_lastTraffic.animate, true, animating, progress);
}

void CNavigationSys::ResetCenteringInfo(TTrafficEventCenteringInfo& info) {
  info.routeInstanceId = -1;
  info.pathIndex = -1;
  info.cameraAngle = 0.0f;
  // The largest int32 stands for "no point", as in the centring request.
  info.mapPoint = vec2i(0x7FFFFFFF, 0x7FFFFFFF);
  info.screenPoint = vec2i(0x7FFFFFFF, 0x7FFFFFFF);
  info.cameraAltitude = 200.0f;
  info.animate = 0;
  info.listener = nullptr;
}

void CNavigationSys::TScratchBlock::Release() {
  // A handle other than 0 marks memory of the scratch buffer; 0 means allocated memory or an empty
  // block, for which free does nothing. The fields are then cleared, so a second release has no
  // effect.
  if (m_handle) tq7Platform::ReleaseScratchBuffer(m_handle);
  else std::free(m_cells);
  m_cells = nullptr;
  m_bytes = 0;
  m_handle = 0;
}

bool CNavigationSys::GetScratchBuffer(TScratchBlock& out, uint32 size, bool sizeIsCount, bool zero) {
  // What the block held before is given back first, so after a failure it is empty and never keeps
  // old cells.
  out.Release();
  // Computed in 64 bits: 0x10000000 cells are 4 GiB, which would wrap to 0 in 32 bits and pass as
  // a tiny request.
  const uint64 bytes = sizeIsCount ? uint64(size) * 16 : uint64(size);
  if (bytes == 0 || bytes > 0x7FFFFFFFu) return false;
  void* p = nullptr;
  tq7PScratchHandle handle = TQ7_SCRATCH_NONE;
  const uint32 whole = tq7Platform::GetScratchBufferSize(0);
  // A request of up to half the buffer tries a half first and the whole next. With a buffer of
  // 64000 bytes, 32000 may take either, 40000 only the whole, and 70000 goes straight to malloc.
  if (bytes <= whole / 2) tq7Platform::AcquireScratchBuffer(handle, p, 1);
  if (!p && bytes <= whole) tq7Platform::AcquireScratchBuffer(handle, p, 3);
  if (!p) {
    // The handle must say "none" for allocated memory, since Release chooses between free and the
    // scratch buffer by it.
    handle = TQ7_SCRATCH_NONE;
    p = std::malloc(size_t(bytes));
    if (!p) return false;
  }
  if (zero) std::memset(p, 0, size_t(bytes));
  out.m_cells = static_cast<double*>(p);
  // The size asked for is stored, not that of the part of the buffer obtained, so the cell count
  // may be smaller than what is really there.
  out.m_bytes = uint32(bytes);
  out.m_handle = handle;
  return true;
}

int32 CNavigationSys::FindNearestRoutePoint(const vec2i& point, const CPathLinkArray& links, int32 last, int32 first,
                                            MapDistanceFn distance, void* context) {
  if (first < 0) first = 0;
  if (last >= int32(links.size())) last = int32(links.size()) - 1;
  // The answer 0 for an empty range looks like a valid index, so callers make sure beforehand that
  // the route has links.
  if (last < first) return 0;
  auto measure = [&](int32 i) { return distance(context, point, links[uint32(i)].m_ptLinkFirstPoint); };
  // Each round measures five links and keeps about half the range at most. For 0..100 the samples
  // are 0, 25, 50, 75 and 100; if 50 is nearest, 26..74 remains. With ten links or more the
  // samples are all different, so the range shrinks every time and the loop ends.
  while (last - first + 1 >= 10) {
    const int32 span = last - first;
    const int32 samples[5] = {first, first + span / 4, first + span / 2, first + span * 3 / 4, last};
    int32 best = 0;
    float bestDistance = measure(samples[0]);
    for (int32 k = 1; k < 5; ++k) {
      const float d = measure(samples[k]);
      // Strictly smaller, so of two equally near samples the earlier one is kept; the final scan
      // does the same.
      if (d < bestDistance) {
        bestDistance = d;
        best = k;
      }
    }
    // The links strictly between the nearest sample's neighbours (the ends
    // of the range stay in it).
    const int32 lo = best > 0 ? samples[best - 1] + 1 : samples[0];
    const int32 hi = best < 4 ? samples[best + 1] - 1 : samples[4];
    first = lo;
    last = hi;
  }
  int32 nearest = first;
  float nearestDistance = measure(first);
  for (int32 i = first + 1; i <= last; ++i) {
    const float d = measure(i);
    if (d < nearestDistance) {
      nearestDistance = d;
      nearest = i;
    }
  }
  return nearest;
}

bool CNavigationSys::CancelPendingOnPan(TCentringRequest& request, const vec2i& camera, bool animating,
                                        uint32 productCode) {
  if (productCode == 48 || request.route == TCentringRequest::kNone || animating) return false;
  // The first check without animation only notes where the camera stands, so the centring's own
  // movement isn't taken for a pan. Testing x is enough, as both coordinates are set and cleared
  // together.
  if (request.cameraStart.x == TCentringRequest::kNone) {
    request.cameraStart = camera;
    return false;
  }
  const int64 dx = int64(camera.x) - request.cameraStart.x, dy = int64(camera.y) - request.cameraStart.y;
  // Camera coordinates are compared here, not map units. A shift of 2 and -2 keeps the request,
  // while 3 in one direction drops it.
  if (dx < 3 && dx > -3 && dy < 3 && dy > -3) return false;
  // With the route cleared, the next check returns false at once, so a pan is reported a single
  // time. The listener stays in the request and still hears the animation end.
  request.route = TCentringRequest::kNone;
  request.pendingEntry = TCentringRequest::kNone;
  return true;
}

void CNavigationSys::ReportCentringAnimation(tq7Api::IProgressListener*& listener, int32 animation,
                                             bool hasController, bool animating, int32 progress) {
  if (!listener || animation == 0 || !hasController) return;
  if (animating) {
    listener->NotifyProgress(progress);
    return;
  }
  listener->NotifyComplete(0, nullptr);
  // The listener is a reference to the field in the request, so clearing it here makes the
  // completion go out only once although this runs every frame.
  listener = nullptr;
}
