// The instructions of a computed route as the public route objects ask for
// them: their texts (composed by the routing engine's instruction text
// builder, with the waypoint names added at arrivals), the spoken prompt
// ids, the icon, the link range, the position and the distances and times.
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/LandmarkTexts.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/JSR293/NavigationServiceCalls.h"
#include "Engine/Navigation/InstructionDetails.h"
#include "Engine/Navigation/NavigationInfo.h"
#include "Platform/Logger.h"
#include "Platform/Periphery/RouteInstances.h"
#include "SearchSys/inc/Navigation/Smoother.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/inc/Routing/PRWaypoints.h"

using navservice::IsBusy;
using navservice::Scene;

namespace {

// Answers questions about a computed route's instructions, addressed by route id and instruction
// index, from the routing engine's path segment array. The per-instruction queries rely on
// GetInstructionData, which checks the route, the busy state and the index before it hands out a
// record; on failure the outputs get a neutral value such as the fallback text, -1, 0 or an empty
// list. Texts come from the engine's GetInstructionText, chosen by a kind number and fed with the
// two strings in m_instructionTexts. Remaining distances and times are differences between running
// totals. A record points into the engine's own array, so it is used at once and not stored.
const wchar kPeriod[] = u".";
// Values of m_nTurnID that choose the arrival wording, the arrival icons and the destination bit
// in the instruction flags.
enum : int32 { kArrivalAtWaypoint = 21, kArrivalAtDestination = 22 };

// The name of a waypoint as its landmark shows it.
void WaypointName(const CBaseWaypoint& waypoint, tq7PWString& text) {
  CJSRLandmark landmark;
  FillLandmarkFromWaypoint(landmark, waypoint, false);
  text = tq7PWString(landmark.GetName().GetBuffer());
}

// Logs the route's size and waypoint positions after an instruction text failed. A missing
// waypoint list counts as zero, which leaves just the heading line.
void LogWaypoints(CRoutingEngine* engine, int32 error) {
  CSSWaypoints* list = engine->GetWaypoints();
  const int32 count = list ? list->GetCount() : 0;
  TQ7_LOG(TQ7_LOG_ERROR, "Error %d. Problematic route - no of waypoints %d", error, count);
  for (int32 i = 0; i < count; ++i) {
    const vec2i& p = list->GetWaypoint(i)->GetPosition();
    TQ7_LOG(TQ7_LOG_INFO, "%d. Longitude %d, latitude %d", i, p.x, p.y);
  }
}

}  // namespace

void CNavigationService::GetWaypointName(const CBaseWaypoint& waypoint, tq7PWString& text, bool completeAddress) {
  CJSRLandmark landmark;
  FillLandmarkFromWaypoint(landmark, waypoint, completeAddress);
  text = tq7PWString(landmark.GetName().GetBuffer());
}

// Returns 0 with record set, -15 for an unknown route or an index past the end, and -10 while the
// route is busy. The record is null on every failure, and on success it belongs to the engine.
int32 CNavigationService::GetInstructionData(TPathSegmentData*& record, uint32 id, uint32 index) {
  record = nullptr;
  CRoutingEngine* engine = GetRouteInstanceData(id);
  if (!engine) return -15;
  if (IsBusy(engine)) return -10;
  // The test comes before the array access: with 12 segments the last accepted index is 11, and an
  // empty route accepts none.
  if (index >= uint32(engine->GetPathSegmentSize())) return -15;
  record = &engine->GetPathSegmentArray()[index];
  return 0;
}

// True while navigation is active on this guided route and its engine reports the route available.
// The turn text, the icon and IsStartInstruction use it to treat instruction 0 as the start.
bool CNavigationService::IsGuidedStartState(uint32 id) {
  CSceneMgr* scene = Scene();
  if (!scene || !IsGuidedRoute(id) || !scene->GetNavigationSys().IsNavigationActive()) return false;
  CRoutingEngine* engine = GetRouteInstanceData(id);
  return engine && engine->IsRouteAvailable(true);
}

// Builds one text of the given kind. The fallback is stored first, so a caller that ignores the
// result still gets a usable text, and false means that text holds the fallback.
bool CNavigationService::TakeInstructionText(tq7PWString& text, uint32 kind, uint32 id, uint32 index) {
  text = m_instructionFallback;
  CRoutingEngine* engine = GetRouteInstanceData(id);
  if (!engine || IsBusy(engine)) return false;
  TPathSegmentData* record = nullptr;
  const int32 error = GetInstructionData(record, id, index);
  if (error != 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "Error while processing route instruction %d from route with %d segments", int32(index),
            engine->GetPathSegmentSize());
    LogWaypoints(engine, error);
    return false;
  }
  // The engine writes into a separate string, so a failed build cannot overwrite the fallback
  // already in text.
  tq7PWString built;
  if (!engine->GetInstructionText(built, kind, int32(index), m_instructionTexts[0].GetString(),
                                  m_instructionTexts[1].GetString())) {
    LogWaypoints(engine, -1);
    return false;
  }
  text = built;
  return true;
}

// Composes the turn text from the engine's kind 1 text and, at the start or at an arrival, the
// waypoint name. Other turns get the engine's text unchanged.
void CNavigationService::GetTurnInstruction(tq7PWString& text, uint32 id, uint32 index) {
  tq7PWString built;
  if (!TakeInstructionText(built, 1, id, index)) {
    text = built;
    return;
  }
  CRoutingEngine* engine = GetRouteInstanceData(id);
  const TPathSegmentData& record = engine->GetPathSegmentArray()[index];
  // At the guided start the text is the name of the GPS waypoint, a period and then the engine's
  // text. Without a GPS waypoint the name part is empty and the period still comes first.
  if (index == 0 && IsGuidedStartState(id)) {
    const TWayPoint* current = engine->GetWaypoints() ? engine->GetWaypoints()->GetGPSWaypoint() : nullptr;
    text = tq7PWString();
    if (current) WaypointName(*current, text);
    text.Append(kPeriod);
    text.Append(built.GetString());
    return;
  }
  const int32 code = int32(record.m_nTurnID);
  if (code != kArrivalAtWaypoint && code != kArrivalAtDestination) {
    text = built;
    return;
  }
  // The link index is checked before it is used on the path links, because the waypoint number of
  // an arrival is stored on the link and not on the instruction.
  if (record.m_nLinkArrayID < 0 || record.m_nLinkArrayID >= engine->GetPathLinkSize()) {
    text = m_instructionFallback;
    return;
  }
  const int32 waypoint = engine->GetPathLinkArray()[uint32(record.m_nLinkArrayID)].m_nWayPointNum;
  CSSWaypoints* list = engine->GetWaypoints();
  // TQ7SHORT_MAX marks a link without a waypoint. In that case, or when the number does not fit
  // the list, the engine's text is kept without a name.
  if (waypoint == TQ7SHORT_MAX || waypoint < 0 || !list || waypoint >= list->GetCount()) {
    text = built;
    return;
  }
  tq7PWString name;
  WaypointName(*list->GetWaypoint(waypoint), name);
  // An intermediate arrival is the name alone, for example "Town Hall.", while the destination
  // puts the name after the engine's text. Both end with one period.
  if (code == kArrivalAtWaypoint) {
    text = name;
  } else {
    text = built;
    text.Append(name.GetString());
  }
  text.Append(kPeriod);
}

void CNavigationService::GetFollowRoadInstruction(tq7PWString& text, uint32 id, uint32 index) {
  TakeInstructionText(text, 2, id, index);
}

void CNavigationService::GetLaneInstruction(tq7PWString& text, uint32 id, uint32 index) {
  text = m_instructionFallback;
  TPathSegmentData* record = nullptr;
  if (GetInstructionData(record, id, index) != 0) return;
  CRoutingEngine* engine = GetRouteInstanceData(id);
  vec3 point;
  // The turn position serves just as a condition here: an instruction without one keeps the
  // fallback text, and the point itself is not used.
  if (!engine->GetTurnPosition(int32(index), &point, nullptr, nullptr)) return;
  tq7PWString built;
  if (engine->GetInstructionText(built, 3, int32(index), m_instructionTexts[0].GetString(),
                                 m_instructionTexts[1].GetString()))
    text = built;
}

void CNavigationService::GetSignpostInstruction(tq7PWString& text, uint32 id, uint32 index) {
  text = m_instructionFallback;
  TPathSegmentData* record = nullptr;
  if (GetInstructionData(record, id, index) != 0) return;
  tq7PWString built;
  if (GetRouteInstanceData(id)->GetInstructionText(built, 4, int32(index), m_instructionTexts[0].GetString(),
                                                   m_instructionTexts[1].GetString()))
    text = built;
}

// Uses kind 0 with index -1, since the summary belongs to the whole route and not to one
// instruction.
void CNavigationService::GetRouteSummaryText(tq7PWString& text, uint32 id) {
  CRoutingEngine* engine = GetRouteInstanceData(id);
  if (!engine) {
    text = m_instructionFallback;
    return;
  }
  if (IsBusy(engine)) return;  // left as it is while computing
  tq7PWString built;
  text = engine->GetInstructionText(built, 0, -1, m_instructionTexts[0].GetString(), m_instructionTexts[1].GetString())
             ? built
             : m_instructionFallback;
}

void CNavigationService::GetInstructionStreetName(tq7PWString& text, uint32 id, uint32 index) {
  TPathSegmentData* record = nullptr;
  text = GetInstructionData(record, id, index) == 0 ? record->m_wszRoad : m_instructionFallback;
}

// Bit 1 marks a readable instruction, 2 one that is not the destination, 4 lane details with a
// turn position, and 8 a sign text. A turn with a sign but no lanes gives 1 + 2 + 8 = 11; an
// unreadable instruction gives 0.
uint32 CNavigationService::GetInstructionFlags(uint32 id, uint32 index) {
  TPathSegmentData* record = nullptr;
  if (GetInstructionData(record, id, index) != 0) return 0;
  uint32 flags = 1;
  if (record->m_nTurnID != uint32(kArrivalAtDestination)) flags |= 2;
  vec3 point;
  if (!record->m_arrLaneDetails.empty() &&
      GetRouteInstanceData(id)->GetTurnPosition(int32(index), &point, nullptr, nullptr))
    flags |= 4;
  if (record->m_wszSign.GetLength() != 0) flags |= 8;
  return flags;
}

bool CNavigationService::GetInstructionLinkRange(uint32 id, uint32 index, int32& first, int32& last) {
  first = last = -1;
  TPathSegmentData* record = nullptr;
  if (GetInstructionData(record, id, index) != 0) return false;
  // The path links run from the destination: an instruction covers the
  // links from the next instruction's link on to its own.
  CRoutingEngine* engine = GetRouteInstanceData(id);
  // With this instruction on link 40 and the next on link 25, the range is 26 to 40, both
  // included. The final instruction reaches down to link 0.
  last = record->m_nLinkArrayID;
  first = index + 1 < uint32(engine->GetPathSegmentSize())
              ? engine->GetPathSegmentArray()[index + 1].m_nLinkArrayID + 1
              : 0;
  return true;
}

// The exit number is filled in before the icon is chosen, so the caller gets it for the start icon
// too. Both results are -1 when the instruction cannot be read.
int32 CNavigationService::GetInstructionIconId(uint32 id, uint32 index, int32& exit) {
  exit = -1;
  TPathSegmentData* record = nullptr;
  if (GetInstructionData(record, id, index) != 0) return -1;
  exit = record->m_nRAExitNumber;
  if (index == 0 && IsGuidedStartState(id)) return 6036;
  const int32 code = int32(record->m_nTurnID);
  const uint32 count = uint32(GetRouteInstanceData(id)->GetPathSegmentSize());
  // The two waypoint icons apply to one application id and to arrivals strictly inside the list;
  // the first and last instructions fall through to the general icon table.
  if (CSmoother::GetApplicationId() == CNavigationInfo::kWaypointIconApp &&
      (code == kArrivalAtWaypoint || code == kArrivalAtDestination) && index != 0 && index + 1 != count)
    return code == kArrivalAtWaypoint ? 6036 : 6035;
  return ManoeuvreIconFromCode(code, 0);
}

bool CNavigationService::GetInstructionPromptIds(tq7std::vector<uint16>& ids, uint32 id, uint32 index) {
  ids.clear();
  TPathSegmentData* record = nullptr;
  if (GetInstructionData(record, id, index) != 0) return false;
  // The list is the common base ids, then 24, then the ids for the turn. A turn id without a case
  // leaves just the common part and still returns true.
  ids = instructionPromptBase;
  ids.push_back(24);
  const int32 code = int32(record->m_nTurnID);
  switch (code) {
    case 21: ids.push_back(27); break;
    case 22: ids.push_back(4); break;
    case 24: ids.push_back(92); break;
    case 25: ids.push_back(93); break;
    case 26: ids.push_back(91); break;
    case 27: ids.push_back(90); break;
    case 28: ids.push_back(88); break;
    case 29: ids.push_back(89); break;
    case 30: case 34: case 38: case 39: ids.push_back(37); break;
    case 32: case 33: ids.push_back(61); break;
    case 41: ids.push_back(85); break;
    case 42: ids.push_back(98); break;
    case 43: ids.push_back(99); break;
    case 46: ids.push_back(97); break;
    case 47: ids.push_back(96); break;
    case 48: ids.push_back(87); break;
    case 49: ids.push_back(86); break;
    case 40: {
      ids.push_back(62);
      const int32 exitNumber = record->m_nRAExitNumber;
      // An exit that cannot be counted out (0, -1 or past the seventh) is
      // announced without its number.
      if (exitNumber == 0x7FFFFFFF) break;
      // Exits 1 to 7 map to ids 38 to 44, so exit 3 gives 40 and exit 9 gives 37. The value
      // 0x7FFFFFFF has already left the switch with 62 as its last id.
      ids.push_back(uint16(exitNumber >= 1 && exitNumber <= 7 ? exitNumber + 37 : 37));
      break;
    }
    default: break;
  }
  return true;
}

bool CNavigationService::IsStartInstruction(uint32 id, uint32 index) { return index == 0 && IsGuidedStartState(id); }

// Subtracts this instruction's running total from the last one: 12000 - 4500 leaves 7500. The
// valid index proves that the array is not empty, so size() - 1 cannot wrap.
int32 CNavigationService::GetDistanceToDestination(uint32 id, uint32 index) {
  TPathSegmentData* record = nullptr;
  if (GetInstructionData(record, id, index) != 0) return -1;
  CPathSegmentArray& all = GetRouteInstanceData(id)->GetPathSegmentArray();
  return int32(all[all.size() - 1].m_nCumulateDist) - int32(record->m_nCumulateDist);
}

int32 CNavigationService::GetTimeToDestination(uint32 id, uint32 index) {
  TPathSegmentData* record = nullptr;
  if (GetInstructionData(record, id, index) != 0) return -1;
  CPathSegmentArray& all = GetRouteInstanceData(id)->GetPathSegmentArray();
  return int32(all[all.size() - 1].m_nCumulateTime) - int32(record->m_nCumulateTime);
}

int32 CNavigationService::GetInstructionDistanceFromStart(uint32 id, uint32 index) {
  TPathSegmentData* record = nullptr;
  return GetInstructionData(record, id, index) == 0 ? int32(record->m_nCumulateDist) : -1;
}

int32 CNavigationService::GetInstructionTimeFromStart(uint32 id, uint32 index) {
  TPathSegmentData* record = nullptr;
  return GetInstructionData(record, id, index) == 0 ? int32(record->m_nCumulateTime) : -1;
}

int32 CNavigationService::GetDistanceToNextWaypoint(uint32 id, uint32 index) {
  TPathSegmentData* record = nullptr;
  if (GetInstructionData(record, id, index) != 0) return -1;
  CPathSegmentArray& all = GetRouteInstanceData(id)->GetPathSegmentArray();
  const int32 end = record->m_nNextWpSeg;
  // m_nNextWpSeg is an instruction index. It is checked in both directions because the array is
  // read with it, and -1 then tells the caller that no next waypoint is known.
  if (end < 0 || uint32(end) >= all.size()) return -1;
  return int32(all[uint32(end)].m_nCumulateDist) - int32(record->m_nCumulateDist);
}

int32 CNavigationService::GetTimeToNextWaypoint(uint32 id, uint32 index) {
  TPathSegmentData* record = nullptr;
  if (GetInstructionData(record, id, index) != 0) return -1;
  CPathSegmentArray& all = GetRouteInstanceData(id)->GetPathSegmentArray();
  const int32 end = record->m_nNextWpSeg;
  if (end < 0 || uint32(end) >= all.size()) return -1;
  return int32(all[uint32(end)].m_nCumulateTime) - int32(record->m_nCumulateTime);
}

// Parses the voice and display sign texts into a signpost with the record's country code.
// nextStreet is m_wszName, whereas GetInstructionStreetName returns m_wszRoad.
void CNavigationService::GetInstructionSignpost(CSignpostDetails& signpost, tq7PWString& nextStreet, uint32 id,
                                                uint32 index) {
  signpost.Clear();
  nextStreet = m_instructionFallback;
  TPathSegmentData* record = nullptr;
  if (GetInstructionData(record, id, index) != 0) return;
  CSignDetailRecord parsed;
  GetRouteInstanceData(id)->ParseSignpostInformation(record->m_wszSignVoice, record->m_wszSign, parsed);
  signpost.SetFromRecord(parsed, record->m_wszCountryISO3);
  nextStreet = record->m_wszName;
}

void CNavigationService::GetInstructionLaneInfo(tq7std::vector<CLaneDetailsRecord>& lanes, tq7PWString& text,
                                                uint32 id, uint32 index) {
  lanes.clear();
  text = m_instructionFallback;
  TPathSegmentData* record = nullptr;
  if (GetInstructionData(record, id, index) != 0 || record->m_arrLaneDetails.empty()) return;
  CRoutingEngine* engine = GetRouteInstanceData(id);
  vec3 point;
  if (!engine->GetTurnPosition(int32(index), &point, nullptr, nullptr)) return;
  // The lanes are handed over before the text is built, so the caller can receive lanes together
  // with the fallback text.
  lanes = record->m_arrLaneDetails;
  tq7PWString built;
  if (engine->GetInstructionText(built, 3, int32(index), m_instructionTexts[0].GetString(),
                                 m_instructionTexts[1].GetString()))
    text = built;
}

void CNavigationService::GetInstructionGeometry(CAbstractGeometry& geometry, uint32 id, uint32 index) {
  geometry.Clear();
  TPathSegmentData* record = nullptr;
  if (GetInstructionData(record, id, index) != 0) return;
  geometry.SetFromRecord(record->m_AbstractGeometry);
}

void CNavigationService::GetInstructionPosition(tq7ApiImpl::TCoordinates& position, uint32 id, uint32 index) {
  position.Invalidate();
  TPathSegmentData* record = nullptr;
  if (GetInstructionData(record, id, index) != 0) return;
  vec3 point;
  if (!GetRouteInstanceData(id)->GetTurnPosition(int32(index), &point, nullptr, nullptr)) return;
  // Map units are hundred-thousandths of a degree, so a z of 4851234 becomes 48.51234. The y value
  // is passed on without scaling.
  position.Set(double(point.z) / 100000.0, double(point.x) / 100000.0, double(point.y));
}

// turn stays -1 when no turn is found for the position. It can hold a valid index although the
// result is false, namely when the turn has no position.
bool CNavigationService::GetTurnPoint(uint32 id, int32 position, int32& turn, vec3& point) {
  turn = -1;
  CRoutingEngine* engine = GetRouteInstanceData(id);
  if (!engine || IsBusy(engine)) return false;
  turn = engine->ComputeTurnIndex(position, false);
  if (turn == -1) return false;
  return engine->GetTurnPosition(turn, &point, nullptr, nullptr);
}
