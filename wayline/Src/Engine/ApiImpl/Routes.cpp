/*
 * Answers questions about calculated routes by passing their ids to the navigation service, and
 * keeps the list of routes a map shows. A route handle counts a reference on its route, while
 * segments and instructions only name the route and hold none. An instruction fetches most details
 * when they are first read and keeps them behind dirty bits that Refresh clears. The collection of
 * shown routes keeps two parallel lists, routes and display records, and a change to one is
 * matched in the other.
 */
#include "Engine/ApiImpl/Routes.h"

#include <cmath>
#include <limits>
#include <vector>

#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/JSR293/NavigationServiceCalls.h"
#include "Engine/Graphics/EngineRenderer.h"
#include "Engine/Managers/LabelMgr.h"
#include "Engine/MapRes/RouteDrawingData.h"
#include "Engine/Navigation/NavigationInfo.h"
#include "Engine/Navigation/NavigationSys.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/inc/Routing/PRWaypoints.h"
#include "SearchSys/inc/Common/RoutePreferences.h"
#include "Platform/Logger.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/System.h"

namespace tq7ApiImpl {

CRouteImpl::CRouteImpl(CNavigationService* service, uint32 id) : m_pNavService(service), m_RouteId(id) {
  Hold(true);
}

// A route that is not a CRouteImpl leaves this handle empty: the cast gives null, so no service,
// route or bubble is taken over.
CRouteImpl& CRouteImpl::Assign(const tq7Api::IRoute& route) {
  const CRouteImpl* other = dynamic_cast<const CRouteImpl*>(&route);
  if (other == this) return *this;
  // taken counts a reference of its own on the new route. If two handles name routes 4 and 7 with
  // one reference each, assigning the second to the first brings route 7 to two here, and
  // Hold(false) then brings route 4 to zero.
  CRouteImpl taken = other ? CRouteImpl(other->m_pNavService, other->m_RouteId) : CRouteImpl();
  Hold(false);
  m_pNavService = taken.m_pNavService;
  m_RouteId = taken.m_RouteId;
  taken.m_pNavService = nullptr;  // its reference now belongs to this handle
  m_BubbleValue = other ? other->m_BubbleValue : kNoBubble;
  m_BubbleAnchor[0] = other ? other->m_BubbleAnchor[0] : kNoBubble;
  m_BubbleAnchor[1] = other ? other->m_BubbleAnchor[1] : kNoBubble;
  return *this;
}

CRouteImpl::~CRouteImpl() { Hold(false); }

int32 CRouteImpl::GetTrafficDelay() const {
  if (!m_pNavService || m_RouteId == kNoRoute) return 0;
  uint32 delay = 0;
  if (m_pNavService->GetRouteTrafficDelay(m_RouteId, delay) != 0) return 0;
  return int32(delay);
}

// Does nothing for an empty handle. Each Hold(true) needs one Hold(false) with the same service
// and id, so those members may change only after the old reference is given back.
void CRouteImpl::Hold(bool add) {
  if (!m_pNavService || m_RouteId == kNoRoute) return;
  if (add)
    m_pNavService->AddRouteReference(m_RouteId);
  else
    m_pNavService->ReleaseRouteReference(m_RouteId);
}

int32 CRouteImpl::GetLength() const { return m_pNavService ? m_pNavService->GetRouteLength(m_RouteId) : 0; }

int32 CRouteImpl::GetDuration() const { return m_pNavService ? m_pNavService->GetRouteTime(m_RouteId) : 0; }

bool CRouteImpl::HasFlaggedLinks() const {
  return m_pNavService && m_pNavService->HasFlaggedLinks(m_RouteId);
}

bool CRouteImpl::ContainsFlaggedLinks() const {
  return m_pNavService && m_pNavService->IsRouteAvailable(m_RouteId, false) &&
         m_pNavService->HasFlaggedLinks(m_RouteId);
}

bool CRouteImpl::ContainsFerry() const {
  return m_pNavService && m_pNavService->ContainsFerry(m_RouteId);
}

// out keeps its old value when the service, route, drawing or rectangle is missing; a caller that
// needs a default sets it beforehand.
void CRouteImpl::GetBoundingBox(tq7Api::IRectangleGeographicArea& out) const {
  if (!m_pNavService || m_RouteId == kNoRoute || !m_pNavService->GetRouteInstances() ||
      !m_pNavService->GetRouteInstances()->Find(m_RouteId))
    return;
  const CRouteDrawingData* drawing = m_pNavService->GetRoute(m_RouteId);
  if (!drawing) return;
  const recti& r = drawing->GetRouteRect();
  if (r.left == 0 && r.right == 0 && r.top == 0 && r.bottom == 0) return;  // no rectangle made
  // The rectangle is in degrees x 100000, and top may be the smaller or the larger value. With top
  // 5200000 and bottom 5250000, north becomes 52.5 and south 52.0.
  const double north = (r.top > r.bottom ? r.top : r.bottom) / 100000.0;
  const double south = (r.top > r.bottom ? r.bottom : r.top) / 100000.0;
  out.SetBottomRight(TCoordinates(south, r.right / 100000.0, 0));
  out.SetTopLeft(TCoordinates(north, r.left / 100000.0, 0));
}

void CRouteImpl::GetName(tq7Api::IString& out) const {
  if (!m_pNavService) return;
  tq7PWString text;  // stays empty while the route is recalculated
  m_pNavService->GetRouteSummaryText(text, m_RouteId);
  out.Assign(text.GetString(), int32(TQ7StrLen(text.GetString())));
}

int32 CRouteImpl::GetDrivingMode() const {
  const tq7Api::IRoutePreferences* p = m_pNavService ? m_pNavService->GetRouteInstance(m_RouteId) : nullptr;
  return p ? p->GetDrivingMode() : 0;
}

int32 CRouteImpl::GetCarType() const {
  const tq7Api::IRoutePreferences* p = m_pNavService ? m_pNavService->GetRouteInstance(m_RouteId) : nullptr;
  return p ? p->GetCarType() : 0;
}

bool CRouteImpl::GetUseTraffic() const {
  const tq7Api::IRoutePreferences* p = m_pNavService ? m_pNavService->GetRouteInstance(m_RouteId) : nullptr;
  return p && p->GetUseTraffic() != 0;
}

namespace {

typedef CLandmarkListImpl TLandmarks;

// A thread that is still there counts as busy even when IsComputing already answers false.
bool IsBusy(const CRoutingEngine* engine) { return engine->IsComputing() || engine->HasThread(); }

// The routing result of a route that is known and not being recalculated.
CRoutingEngine* ReadyEngine(CNavigationService* service, uint32 id) {
  if (!service || id == CRouteImpl::kNoRoute) return nullptr;
  CRoutingEngine* engine = service->GetRouteInstanceData(id);
  return engine && !IsBusy(engine) ? engine : nullptr;
}

void AssignText(tq7Api::IString& out, const tq7PWString& text) {
  out.Assign(text.GetString(), int32(TQ7StrLen(text.GetString())));
}

}  // namespace

int32 CRouteImpl::GetWaypoints(tq7Api::ILandmarkList& out) const {
  // Emptied before the checks, so that no landmarks of an earlier call remain after -7 or -11.
  out.Clear();
  if (!m_pNavService) return -7;
  if (m_RouteId == kNoRoute || !m_pNavService->GetWaypointLandmarks(m_RouteId, out)) return -11;
  return 0;
}

int32 CRouteImpl::GetWaypoints(tq7Api::ILandmarkList*& out) const {
  TLandmarks* list = new TLandmarks();
  // Set before the landmarks are asked for, so the caller receives the list even when the result
  // is an error from the call below.
  out = list;
  if (!list) return -14;
  return GetWaypoints(*list);
}

bool CRouteImpl::SetListener(tq7Api::IRouteListener* listener) {
  return m_pNavService && m_RouteId != kNoRoute && m_pNavService->SetRouteListener(m_RouteId, listener);
}

tq7Api::IRouteListener* CRouteImpl::GetListener() const {
  return m_pNavService && m_RouteId != kNoRoute ? m_pNavService->GetRouteListener(m_RouteId) : nullptr;
}

int32 CRouteImpl::GetTrafficEvents(tq7Api::IList<tq7Api::IRouteTrafficEvent>*& out) const {
  out = nullptr;
  if (!m_pNavService) return -15;
  return m_pNavService->GetRouteTrafficEvents(m_RouteId, out);
}

// Answers 1 for success and 0 for failure, unlike GetWaypoints, where 0 is success. If Add fails
// midway, the segments added before it stay in out.
int32 CRouteImpl::GetSegments(tq7Api::IList<tq7Api::IRouteSegment>& out) const {
  out.Clear();
  tq7std::vector<CNavigationService::TRouteLeg> legs;
  if (!m_pNavService || m_RouteId == kNoRoute || !m_pNavService->FillRouteSegments(legs, m_RouteId)) return 0;
  for (const CNavigationService::TRouteLeg& leg : legs) {
    TRectangleGeographicArea box;
    box.SetBottomRight(TCoordinates(leg.bottom, leg.right, 0));
    box.SetTopLeft(TCoordinates(leg.top, leg.left, 0));
    CRouteSegmentImpl segment;
    segment.Init(m_pNavService, m_RouteId, leg.leg, box, leg.flagged, leg.distance,
                 TStringImpl(leg.name.GetString()), leg.time);
    if (out.Add(segment) != 0) return 0;
  }
  return 1;
}

int32 CRouteImpl::GetLegIndex(const tq7Api::ICoordinates& position) const {
  if (!m_pNavService || m_RouteId == kNoRoute) return -1;
  // The service takes longitude before latitude here, the reverse of the TCoordinates constructor.
  return m_pNavService->FindWaypointInsertIndex(position.GetLongitude(), position.GetLatitude(), m_RouteId);
}

void CRouteSegmentImpl::Init(CNavigationService* service, uint32 routeId, uint32 index,
                             const tq7Api::IRectangleGeographicArea& box, bool hasFlaggedLinks, int32 length,
                             const tq7Api::IString& name, int32 duration) {
  m_pNavService = service;
  m_RouteId = routeId;
  m_Index = index;
  m_BoundingBox.Assign(box);
  m_HasFlaggedLinks = hasFlaggedLinks;
  m_Length = length;
  m_Name.Assign(name);
  m_Duration = duration;
}

CRouteSegmentImpl& CRouteSegmentImpl::Assign(const tq7Api::IRouteSegment& other) {
  const CRouteSegmentImpl* o = dynamic_cast<const CRouteSegmentImpl*>(&other);
  // A foreign kind of segment changes nothing here, whereas an instruction's Assign drops its
  // service in that case.
  if (!o || o == this) return *this;
  Init(o->m_pNavService, o->m_RouteId, o->m_Index, o->m_BoundingBox, o->m_HasFlaggedLinks, o->m_Length, o->m_Name,
       o->m_Duration);
  return *this;
}

int32 CRouteSegmentImpl::GetWaypoints(tq7Api::ILandmarkList*& out) const {
  TLandmarks* list = new TLandmarks();
  out = list;
  if (!list) return -14;
  return GetWaypoints(*list);
}

bool CRouteSegmentImpl::GetShape(tq7Api::IList<tq7Api::ICoordinates>& out) const {
  if (!m_pNavService || m_RouteId == kNone || m_Index == kNone) return false;
  tq7std::vector<vec2d> points;
  if (!m_pNavService->FillLegPoints(points, m_RouteId, m_Index)) return false;
  for (const vec2d& p : points)
    if (out.Add(TCoordinates(p.x, p.y, 0)) != 0) return false;
  return true;
}

int32 CRouteSegmentImpl::GetInstructions(tq7Api::IList<tq7Api::IRouteInstruction>& out) const {
  if (!m_pNavService || m_RouteId == kNone || m_Index == kNone) return 0;
  tq7std::vector<uint32> instructions;
  // These are instruction indexes of the whole route, not positions within the leg: they are
  // passed on unchanged together with the route id.
  if (!m_pNavService->FillLegInstructions(instructions, m_RouteId, m_Index)) return 0;
  for (uint32 i : instructions)
    if (out.Add(CRouteInstructionImpl(m_pNavService, m_RouteId, i)) != 0) return 0;
  return 1;
}

// ---------------------------------------------------------------------------
// Instructions

const tq7Api::IString& TSignpostDetailsImpl::GetItemText(int32 index) const {
  if (index < 0 || index >= int32(m_texts.size())) return m_empty;
  return m_texts[uint32(index)];
}

// Has to run after each change of details: GetItemCount asks details while GetItemText reads
// m_texts, and the two agree only after this copy.
void TSignpostDetailsImpl::Refill() {
  m_texts.clear();
  for (uint32 i = 0; i < details.GetItemCount(); ++i)
    m_texts.push_back(TStringImpl(details.GetItem(i)->text.GetString()));
}

CRouteInstructionImpl::CRouteInstructionImpl() {
  // Both icons are given addresses of members of this very object. That is why copies are built
  // through this constructor and Assign leaves the icons alone: icons taken from another
  // instruction would refer to that object's members.
  m_LaneIcon.SetLanes(&m_LaneRecord);
  m_SignpostIcon.SetDetails(&m_SignpostDetails.details);
}

CRouteInstructionImpl::CRouteInstructionImpl(CNavigationService* service, uint32 id, uint32 index)
    : CRouteInstructionImpl() {
  Set(service, id, index);
}

CRouteInstructionImpl::CRouteInstructionImpl(const CRouteInstructionImpl& other) : CRouteInstructionImpl() {
  Assign(other);
}

CRouteInstructionImpl& CRouteInstructionImpl::operator=(const CRouteInstructionImpl& other) {
  Assign(other);
  return *this;
}

// Copying and Assign leave m_pExtra alone, so it never gets two owners.
CRouteInstructionImpl::~CRouteInstructionImpl() { delete m_pExtra; }

void CRouteInstructionImpl::Set(CNavigationService* service, uint32 id, uint32 index) {
  // Keeps the cache when nothing changes; Assign has no such test and drops it even for an equal
  // instruction.
  if (service == m_pNavService && id == m_RouteId && index == m_Index) return;
  m_pNavService = service;
  m_RouteId = id;
  m_Index = index;
  m_Dirty = kAllDirty;
}

void CRouteInstructionImpl::Assign(const tq7Api::IRouteInstruction& other) {
  const CRouteInstructionImpl* o = dynamic_cast<const CRouteInstructionImpl*>(&other);
  if (o == this) return;
  m_pNavService = o ? o->m_pNavService : nullptr;
  m_RouteId = other.GetRouteId();
  m_Index = other.GetIndex();
  m_Dirty = kAllDirty;
}

bool CRouteInstructionImpl::IsEqual(const tq7Api::IRouteInstruction& other) const {
  const CRouteInstructionImpl* o = dynamic_cast<const CRouteInstructionImpl*>(&other);
  return o && o->m_pNavService == m_pNavService && o->m_RouteId == m_RouteId && o->m_Index == m_Index;
}

bool CRouteInstructionImpl::HasService() const {
  TQ7_ASSERT_TEXT(m_pNavService != nullptr, "m_pNavService != NULL");
  return m_pNavService != nullptr;
}

// True means that the caller must fetch now and that m_pNavService is not null. From m_Dirty
// 0xFFFFFFFF, a call with kDirtyTurnText (0x8) leaves 0xFFFFFFF7 and answers true; the next one
// with that bit answers false until Set, Assign or a new texts generation sets all bits.
bool CRouteInstructionImpl::Refresh(uint32 bit) const {
  // The service built its texts anew (a new language): nothing kept holds.
  if (m_pNavService && m_pNavService->GetTextsGeneration() != m_TextsGeneration) {
    m_TextsGeneration = m_pNavService->GetTextsGeneration();
    m_Dirty = kAllDirty;
  }
  if (!(m_Dirty & bit)) return false;
  // Cleared before the service is checked, so without one the assertion comes once per value, and
  // the getter then returns its member as it stands.
  m_Dirty &= ~bit;
  return HasService();
}

// One fetch serves the four bit queries of the class. A value of 5 means IsValid (1) and HasLanes
// (4), but neither IsNotDestination (2) nor HasSegmentText (8).
uint32 CRouteInstructionImpl::Flags() const {
  if (Refresh(kDirtyFlags)) m_Flags = m_pNavService->GetInstructionFlags(m_RouteId, m_Index);
  return m_Flags;
}

// Calls the service without a check of its own, so it may be used only after Refresh has answered
// true.
int32 CRouteInstructionImpl::TurnIconNumber() const {
  int32 exit = -1;
  return m_pNavService->GetInstructionIconId(m_RouteId, m_Index, exit);
}

const tq7Api::IIconBase& CRouteInstructionImpl::GetTurnIcon() const {
  if (Refresh(kDirtyTurnIcon)) {
    const int32 number = TurnIconNumber();
    m_TurnIcon.SetId(number < 0 ? 0xFFFFFFFFu : tq7Api::IconImpl(0, 0, uint32(number)).GetId());
  }
  return m_TurnIcon;
}

const tq7Api::ITurnDetails& CRouteInstructionImpl::GetTurnDetails() const {
  if (Refresh(kDirtyTurnDetails)) {
    m_TurnDetails.details.Clear();
    CAbstractGeometry geometry;
    m_pNavService->GetInstructionGeometry(geometry, m_RouteId, m_Index);
    m_TurnDetails.details.SetGeometry(geometry);
    TPathSegmentData* record = nullptr;
    // record is read only when the call returns 0; otherwise it may still be null, and the value
    // becomes 0.
    const int32 value =
        m_pNavService->GetInstructionData(record, m_RouteId, m_Index) == 0 ? int32(record->m_nTurnID) : 0;
    m_TurnDetails.details.Update(TurnIconNumber(), value);
  }
  return m_TurnDetails;
}

const tq7Api::IString& CRouteInstructionImpl::GetTurnText() const {
  // The first instruction of the guided route names the next waypoint,
  // which changes as the drive goes on: it is never kept.
  const bool live = HasService() && m_pNavService->IsStartInstruction(m_RouteId, m_Index);
  // Refresh stands first so that its bit is cleared for a live text too. live is true only with a
  // service, so the block below never runs on a null one.
  if (Refresh(kDirtyTurnText) || live) {
    tq7PWString text;
    m_pNavService->GetTurnInstruction(text, m_RouteId, m_Index);
    AssignText(m_TurnText, text);
  }
  return m_TurnText;
}

const tq7Api::IString& CRouteInstructionImpl::GetFollowRoadText() const {
  // The pattern of the cached texts: fetch into a local under the value's own bit, then copy into
  // the member. The returned reference lives as long as the object, but its text changes with the
  // next fetch.
  if (Refresh(kDirtyFollowRoad)) {
    tq7PWString text;
    m_pNavService->GetFollowRoadInstruction(text, m_RouteId, m_Index);
    AssignText(m_FollowRoadText, text);
  }
  return m_FollowRoadText;
}

const tq7Api::ISignpostDetails& CRouteInstructionImpl::GetSignpostDetails() const {
  if (Refresh(kDirtySignpost)) {
    tq7PWString next;
    m_pNavService->GetInstructionSignpost(m_SignpostDetails.details, next, m_RouteId, m_Index);
    AssignText(m_SignpostDetails.nextStreet, next);
    m_SignpostDetails.Refill();
  }
  return m_SignpostDetails;
}

const tq7Api::IIconBase& CRouteInstructionImpl::GetSignpostIcon() const {
  // Called for its effect: the icon refers to m_SignpostDetails.details, which must be filled
  // first.
  GetSignpostDetails();
  // Its texts are drawn by the scene's text renderer at the screen's density.
  IEngineRenderer* renderer = CStaticData::Exists() ? CStaticData::GetRenderer() : nullptr;
  CLabelMgr* labels = CStaticData::Exists() ? CStaticData::GetLabelMgr() : nullptr;
  // Set on each call and not cached, since renderer and density can change between calls. Without
  // a label manager the density falls back to 96.
  m_SignpostIcon.SetFonts(renderer ? renderer->GetTextFontRenderer() : nullptr,
                          labels ? uint32(labels->GetDpi()) : 96u);
  return m_SignpostIcon;
}

const tq7Api::IString& CRouteInstructionImpl::GetStreetName() const {
  if (Refresh(kDirtyStreet)) {
    tq7PWString text;
    m_pNavService->GetInstructionStreetName(text, m_RouteId, m_Index);
    AssignText(m_StreetName, text);
  }
  return m_StreetName;
}

const tq7Api::ILaneDetails& CRouteInstructionImpl::GetLaneDetails() const {
  if (Refresh(kDirtyLanes)) {
    tq7std::vector<CLaneDetailsRecord> lanes;
    tq7PWString text;
    m_pNavService->GetInstructionLaneInfo(lanes, text, m_RouteId, m_Index);
    // Only the first record is used. It is copied into m_LaneRecord in place because m_LaneIcon
    // was given that address; without lanes an empty record replaces the old one, so the previous
    // instruction's lanes do not linger.
    m_LaneRecord = lanes.empty() ? CLaneDetailsRecord() : lanes[0];
    m_LaneDetails.Clear();
    if (!lanes.empty()) m_LaneDetails.SetFromRecord(m_LaneRecord);
  }
  return m_LaneDetails;
}

const tq7Api::IIconBase& CRouteInstructionImpl::GetLaneIcon() const {
  GetLaneDetails();
  return m_LaneIcon;
}

const tq7Api::IString& CRouteInstructionImpl::GetSignpostText() const {
  if (Refresh(kDirtySignpostText)) {
    tq7PWString text;
    // This text comes from the service's lane instruction, not from the signpost that
    // GetSignpostDetails keeps.
    m_pNavService->GetLaneInstruction(text, m_RouteId, m_Index);
    AssignText(m_SignpostText, text);
  }
  return m_SignpostText;
}

const tq7Api::Sound::IdList& CRouteInstructionImpl::GetSounds() const {
  if (Refresh(kDirtySounds)) {
    m_Sounds.Clear();
    tq7std::vector<uint16> ids;
    if (m_pNavService->GetInstructionPromptIds(ids, m_RouteId, m_Index))
      for (uint32 i = 0; i < ids.size(); ++i) m_Sounds.Add(ids[i]);
  }
  return m_Sounds;
}

const tq7Api::ICoordinates& CRouteInstructionImpl::GetJunctionPosition() const {
  if (Refresh(kDirtyJunction)) {
    // The result of the call below is not looked at; the reset keeps an earlier junction from
    // remaining if the service sets nothing.
    m_JunctionPosition.Reset();
    m_pNavService->GetInstructionPosition(m_JunctionPosition, m_RouteId, m_Index);
  }
  return m_JunctionPosition;
}

const tq7Api::IString& CRouteInstructionImpl::GetSegmentText() const {
  if (Refresh(kDirtySegmentText)) {
    TPathSegmentData* record = nullptr;
    tq7PWString fallback;
    m_pNavService->GetInstructionStreetName(fallback, kNone, 0);  // the service's default text
    // The record's second text field (the first is the sign text that
    // HasSegmentText reports).
    if (m_pNavService->GetInstructionData(record, m_RouteId, m_Index) == 0 && record->m_wszName.GetLength() != 0)
      AssignText(m_SegmentText, record->m_wszName);
    else
      AssignText(m_SegmentText, fallback);
  }
  return m_SegmentText;
}

bool CRouteInstructionImpl::Records(const TPathSegmentData*& record, const CPathSegmentArray*& all) const {
  record = nullptr;
  all = nullptr;
  if (!HasService()) return false;
  TPathSegmentData* r = nullptr;
  if (m_pNavService->GetInstructionData(r, m_RouteId, m_Index) != 0) return false;
  record = r;
  all = &m_pNavService->GetRouteInstanceData(m_RouteId)->GetPathSegmentArray();
  return true;
}

// This and the distance and time getters below have no dirty bit: they ask on each call. -1 marks
// a missing service or record, because 0 is a possible distance or time.
double CRouteInstructionImpl::GetInstructionDistance() const {
  const TPathSegmentData* r = nullptr;
  const CPathSegmentArray* all = nullptr;
  return Records(r, all) ? double(r->m_nDist) : -1.0;
}

int32 CRouteInstructionImpl::GetInstructionTime() const {
  const TPathSegmentData* r = nullptr;
  const CPathSegmentArray* all = nullptr;
  return Records(r, all) ? int32(r->m_nTime) : -1;
}

int32 CRouteInstructionImpl::GetTimeToDestination() const {
  return HasService() ? m_pNavService->GetTimeToDestination(m_RouteId, m_Index) : -1;
}

double CRouteInstructionImpl::GetDistanceToDestination() const {
  return HasService() ? double(m_pNavService->GetDistanceToDestination(m_RouteId, m_Index)) : -1.0;
}

int32 CRouteInstructionImpl::GetTimeToNextSegment() const {
  return HasService() ? m_pNavService->GetTimeToNextWaypoint(m_RouteId, m_Index) : -1;
}

double CRouteInstructionImpl::GetDistanceToNextSegment() const {
  return HasService() ? double(m_pNavService->GetDistanceToNextWaypoint(m_RouteId, m_Index)) : -1.0;
}

double CRouteInstructionImpl::GetDistanceFromStart() const {
  return HasService() ? double(m_pNavService->GetInstructionDistanceFromStart(m_RouteId, m_Index)) : -1.0;
}

int32 CRouteInstructionImpl::GetTimeFromStart() const {
  return HasService() ? m_pNavService->GetInstructionTimeFromStart(m_RouteId, m_Index) : -1;
}

bool CRouteInstructionImpl::ScanLinks(bool ferry) const {
  if (!HasService()) return false;
  CRoutingEngine* engine = ReadyEngine(m_pNavService, m_RouteId);
  // An index of kNone is turned away here too, since 0xFFFFFFFF is not below the segment count.
  if (!engine || !engine->IsRouteAvailable(false) || m_Index >= uint32(engine->GetPathSegmentSize())) return false;
  int32 first = -1, last = -1;
  if (!m_pNavService->GetInstructionLinkRange(m_RouteId, m_Index, first, last)) return false;
  // The first instruction answers for the rest of the route as well. With 120 links and a range of
  // 0 to 3, instruction 0 scans links 0 to 119, while instruction 1 with range 4 to 9 scans just
  // those six.
  if (m_Index == 0) last = engine->GetPathLinkSize() - 1;
  const CPathLinkArray& links = engine->GetPathLinkArray();
  for (int32 k = first < 0 ? 0 : first; k <= last && k < engine->GetPathLinkSize(); ++k) {
    const TLinkPathData& link = links[uint32(k)];
    // The low four bits hold the road class: a link type of 0x2A gives 10, a ferry, and 0x21 gives
    // 1, which is none. The other question ignores the class and tests the flags, where 0x1004
    // counts and 0x0004 does not.
    const uint8 roadClass = link.m_nLinkType & 0x0F;
    if (ferry ? (roadClass == 9 || roadClass == 10) : (link.m_nLinkFlags & 0x1000) != 0) return true;
  }
  return false;
}

bool CRouteInstructionImpl::ContainsFerry() const { return ScanLinks(true); }

bool CRouteInstructionImpl::ContainsFlaggedLinks() const { return ScanLinks(false); }

bool CRoutesCollection::CheckCounts() const {
  const bool same = m_Routes.Count() == m_Display.Count();
  TQ7_ASSERT_TEXT(same, "m_Routes.GetCount() == m_Display.GetCount()");
  return same;
}

int32 CRoutesCollection::GetCount() {
  CheckCounts();
  return int32(m_Routes.Count());
}

// Colours pass through int32, so one with its top bit set comes out negative: 0xFF000000 becomes
// -16777216. A 0 can be a stored value as well as a missing one.
int32 CRoutesCollection::GetDisplayValue(int32 index, int32 k) const {
  const TRouteDisplay* d = GetDisplay(index);
  if (!d) return 0;
  switch (k) {
    case 0: return int32(d->Color1);
    case 1: return int32(d->Color2);
    case 2: return int32(d->Color3);
    case 3: return d->DisplayMode;
    case 4: return d->LabelValue;
    default: return 0;
  }
}

// A default record also has the label value -1, so that result alone does not prove a bad index.
int32 CRoutesCollection::GetLabelValue(int32 index) const {
  const TRouteDisplay* d = GetDisplay(index);
  TQ7_ASSERT_TEXT(d != nullptr, "display != NULL");
  return d ? d->LabelValue : -1;
}

namespace {

// Overwrites the whole record, because UpdateRoute fills one already in use: without a name the
// old label is emptied, not kept. index becomes the label value and has nothing to do with the
// position in the list.
void FillDisplay(TRouteDisplay& d, uint32 colour, uint32 outline, uint32 arrow,
                 tq7Api::IRoutesCollection::TDisplayMode displayMode, int32 index, const tq7Api::IString* name,
                 uint32 c1, uint32 c2, uint32 c3) {
  d.Color1 = colour;
  d.Color2 = outline;
  d.Color3 = arrow;
  d.DisplayMode = displayMode;
  d.LabelValue = index;
  if (name)
    d.Label.Assign(*name);
  else
    d.Label = TStringImpl();
  d.LabelColor1 = c1;
  d.LabelColor2 = c2;
  d.LabelColor3 = c3;
}

}  // namespace

void CRoutesCollection::Attach(CMapService* service) {
  m_pMapService = service;
  // Observer and m_pMapService are set together, so the list's notices and PrepareDrawing go to
  // the same map.
  m_Routes.SetObserver(service ? static_cast<IRoutesObserver*>(service) : nullptr);
}

// With three pairs, AddRoute may add record 3 and then fail on the route, which leaves 3 routes
// and 4 records; the second test removes record 3. If the record itself failed, the counts are
// equal and nothing happens.
void CRoutesCollection::RestoreCounts(int32 index) {
  if (m_Routes.Count() > m_Display.Count()) m_Routes.Remove(index);
  if (m_Display.Count() > m_Routes.Count()) m_Display.Remove(index);
  if (m_Routes.Count() != m_Display.Count()) Clear();
}

int32 CRoutesCollection::AddRoute(const tq7Api::IRoute& route, tq7Api::TRgba colour, tq7Api::TRgba outline,
                                  tq7Api::TRgba arrow, TDisplayMode displayMode, int32 index,
                                  const tq7Api::IString* name, tq7Api::TRgba c1, tq7Api::TRgba c2, tq7Api::TRgba c3) {
  TRouteDisplay display;
  FillDisplay(display, colour, outline, arrow, displayMode, index, name, c1, c2, c3);
  // Equal means the same service and the same id. The scan runs before either list changes, so -5
  // needs no undoing.
  for (int32 i = 0; i < m_Routes.Count(); ++i)
    if (m_Routes.At(i)->IsEqual(route)) return -5;
  const int32 at = m_Routes.Count();
  // The record goes in before the route, because adding the route notifies the observer, which can
  // then already find the new route's record.
  int32 result = m_Display.Add(display);
  if (result == 0) result = m_Routes.Add(route);
  if (result == 0) {
    PrepareDrawing(*m_Routes.At(at), true);
    return 0;
  }
  TQ7_LOG(TQ7_LOG_ERROR, "CRoutesCollection::AddRoute - error on appending item in routes or in color list (%d)",
          result);
  RestoreCounts(at);
  return result;
}

// A missing map, service, route or drawing is no error here: the call does nothing, so AddRoute
// and RemoveRoute need no such checks.
void CRoutesCollection::PrepareDrawing(const CRouteImpl& route, bool show) {
  CNavigationService* service = route.GetNavService();
  if (!m_pMapService || !service || route.GetRouteId() == CRouteImpl::kNoRoute) return;
  CRouteDrawingData* drawing = service->GetRoute(route.GetRouteId());
  if (!drawing) return;
  if (show)
    drawing->SetCurrentState(m_pMapService);
  else
    drawing->RemoveMapService(m_pMapService);
}

int CRoutesCollection::Assign(const tq7Api::IList<tq7Api::IRoute>& other) {
  // Without this test Clear would empty the source too. The cast compares the list parts, since
  // with several bases their address may differ from the object's.
  if (&other == static_cast<const tq7Api::IList<tq7Api::IRoute>*>(this)) return 0;
  Clear();
  for (int32 i = 0; i < other.Count(); ++i) {
    const tq7Api::IRoute* route = other.GetAt(i);
    if (!route) continue;
    // The first failure ends the copy and keeps what was added. A source naming routes 4, 9 and
    // again 4 of one service returns -5 at the third, with 4 and 9 in the collection.
    const int32 result = Add(*route);
    if (result != 0) return result;
  }
  return 0;
}

int CRoutesCollection::CopyAt(tq7Api::IRoute& out, int index) {
  const CRouteImpl* route = Route(index);
  if (!route) return -11;
  out.Assign(*route);
  return 0;
}

int CRoutesCollection::Insert(const tq7Api::IRoute& route, int index) {
  // An index equal to the count is allowed and appends the pair.
  if (index < 0 || index > m_Routes.Count() || index > m_Display.Count()) return -15;
  int32 result = m_Display.Insert(TRouteDisplay(), index);
  if (result == 0) result = m_Routes.Insert(route, index);
  if (result == 0) return 0;
  RestoreCounts(index);
  return result;
}

// Compares ids alone, while IsEqual also wants the same service; UpdateRoute and RemoveRoute rely
// on this looser match.
int32 CRoutesCollection::FindById(const tq7Api::IRoute& route) const {
  const CRouteImpl* r = dynamic_cast<const CRouteImpl*>(&route);
  if (!r) return -1;
  for (int32 i = 0; i < m_Routes.Count(); ++i)
    if (m_Routes.At(i)->GetRouteId() == r->GetRouteId()) return i;
  return -1;
}

int32 CRoutesCollection::UpdateRoute(const tq7Api::IRoute& route, bool bringToFront, tq7Api::TRgba colour,
                                     tq7Api::TRgba outline, tq7Api::TRgba arrow, TDisplayMode displayMode,
                                     int32 index, const tq7Api::IString* name, tq7Api::TRgba c1, tq7Api::TRgba c2,
                                     tq7Api::TRgba c3) {
  const int32 at = FindById(route);
  // Unequal counts are refused, since the record at this position could then be missing or belong
  // to another route.
  if (at < 0 || !CheckCounts()) return -11;
  FillDisplay(*m_Display.At(at), colour, outline, arrow, displayMode, index, name, c1, c2, c3);
  if (bringToFront) {
    // Rotate the entry to the end; the others keep their order.
    for (int32 i = at; i + 1 < m_Routes.Count(); ++i) {
      // Both lists are swapped in step, so each record stays with its route. Moving entry 1 of A B
      // C D gives A C B D, then A C D B.
      m_Routes.SwapAt(i, i + 1);
      m_Display.SwapAt(i, i + 1);
    }
  }
  // Told even without a move, since the record's values have changed.
  if (m_pMapService) m_pMapService->OnShownRoutesUpdated();
  return 0;
}

int32 CRoutesCollection::RemoveRoute(int32 index) {
  CheckCounts();
  TQ7_ASSERT_TEXT(0 <= index && index < m_Routes.Count(), "0 <= index && index < m_Routes.GetCount()");
  if (index < 0 || index >= m_Routes.Count() || index >= m_Display.Count()) return -11;
  // Has to come before the removal: the drawing is reached through the handle, and removing the
  // handle may give back the route's last reference.
  PrepareDrawing(*m_Routes.At(index), false);
  // The record leaves first, so the display list is already one shorter when the observer hears of
  // the departing route.
  m_Display.Remove(index);
  m_Routes.Remove(index);
  return 0;
}

int32 CRoutesCollection::RemoveRoute(const tq7Api::IRoute& route) {
  const int32 at = FindById(route);
  return at < 0 ? -11 : RemoveRoute(at);
}

}  // namespace tq7ApiImpl
