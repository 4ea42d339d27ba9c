/*
 * Turns the traffic events of the current route into rows sorted by their distance ahead. The
 * model's reload fetches the events, works out how much of the route remains and drops those
 * already passed under guidance. A row first tries the map for the names of its two ends; once it
 * has an observer it may start a download, and NotifyComplete tries the names again. The download
 * reaches the row through a shared cell, which the row empties when it is destroyed.
 */
#include "Engine/TQ7CommonUi/mvc/traffic/TrafficEventsModel.h"

#include <memory>

#include "Engine/ApiImpl/Routes.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapOverlay/Traffic/TrafficDetailsDownloader.h"
#include "Engine/Navigation/NavigationInfo.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/mvc/routedescription/RouteDescriptionModel.h"
#include "Platform/Startup/StaticData.h"

namespace mvc {

TrafficEventItem::TrafficEventItem(const tq7ApiImpl::CTrafficEventImpl& event, int32 routeLength)
    : m_event(event), m_route(event.GetRouteEvent()) {
  // No observer can be set yet, so no download is asked for here; setObserver tries again with one
  // allowed.
  buildPlaceText(false);
  const TRouteTrafficEvent& e = m_route;
  // A negative delay goes in as 0 with the flag set, because the cast to uint32 would make
  // 4294967295 of -1.
  CTQ7CommonUiUtil::Get()->FormatDistanceAndTime(uint32(e.length), uint32(e.delay < 0 ? 0 : e.delay), e.delay < 0,
                                                 m_detailedText);
  // With 12000 m remaining and a distanceToEnd of 9000 the event is 3000 m ahead; with 12500 the
  // result of -500 becomes 0. The 64 bits keep the subtraction from overflowing.
  const int64 ahead = int64(routeLength) - int64(e.distanceToEnd);
  m_distance = ahead < 0 ? 0 : int32(ahead);
  setSortKey(int32(m_distance + 0.5), 1);
  FormatRouteListDistance(m_distance, m_simpleStatusText, m_detailedStatusText);
  setTagData(kAction);
  setTag(kStyle);
}

TrafficEventItem::~TrafficEventItem() {
  // A running download no longer reaches this row.
  if (m_listenerCell) *m_listenerCell = nullptr;
}

void TrafficEventItem::setObserver(IModelItemObserver* observer) {
  // The base class must store the observer first, since buildPlaceText asks getObserver before it
  // starts a download.
  ModelItem::setObserver(observer);
  if (observer) buildPlaceText(true);
}

bool TrafficEventItem::buildPlaceText(bool allowDownload) {
  std::unique_ptr<CJSRLandmark> start, end;
  CTrafficDetailsDownloader::GetEventLocation(m_route, false, start);
  CTrafficDetailsDownloader::GetEventLocation(m_route, true, end);
  // Both ends are needed; with only one known the row falls back to the description.
  if (start && end) {
    CTQ7CommonUiUtil* util = CTQ7CommonUiUtil::Get();
    tq7ApiImpl::TStringImpl first, second;
    util->FormatLandmarkName(first, *start);
    util->FormatLandmarkName(second, *end);
    tq7PWString text;
    if (first.Compare(second) != 0)
      text.Format(GetLocalizedString(kBothPlacesText).GetString(), first.GetBuffer(), second.GetBuffer());
    else
      text.Format(GetLocalizedString(kOnePlaceText).GetString(), first.GetBuffer());
    m_simpleText.Assign(text.GetString());
    return true;
  }
  m_simpleText.Assign(m_route.text.GetString());
  // A cell that still points at the row means a download is running, so a second one is not
  // started.
  if (allowDownload && getObserver() && !(m_listenerCell && *m_listenerCell)) {
    const TRouteTrafficEvent& e = m_route;
    if (e.mapId != 0 && e.firstTileId >= 0 && e.lastTileId >= 0) {
      if (!m_listenerCell) m_listenerCell = std::make_shared<tq7Api::IProgressListener*>(nullptr);
      *m_listenerCell = this;
      // The cell is filled before the start so that the answer finds the row however early it
      // comes. A result other than 0 empties it again, which leaves the way open for another try.
      if (CTrafficDetailsDownloader::StartDownload(e.mapId, uint32(e.firstTileId), uint32(e.lastTileId),
                                                   m_listenerCell) != 0)
        *m_listenerCell = nullptr;
    }
  }
  return false;
}

void TrafficEventItem::NotifyComplete(int result, const tq7Api::IString*) {
  if (m_listenerCell) *m_listenerCell = nullptr;
  if (result != 0) return;
  // No download is allowed here, so tiles that still lack the names cannot set off the same
  // download again and again.
  if (buildPlaceText(false) && getObserver()) getObserver()->onItemChanged(this);
}

namespace {

bool Guiding(tq7Api::CTQ7CommonUiNavigation& navigation) {
  return navigation.IsNavigating(false) || navigation.IsSimulating(false);
}

// The remaining distance of a guided route (0 when not known).
int32 GuidedRemainingDistance() {
  CSceneMgr* scene = CStaticData::GetSceneMgr();
  CNavigationInfo* info = scene ? scene->GetNavigationSys().GetNavigationInfo() : nullptr;
  return info ? int32(info->GetDistanceToDestination()) : 0;
}

}  // namespace

bool TrafficEventsModel::initialize() {
  setContentIcons(ListIconsCache::create());
  setTitle(GetLocalizedString(kTitleText).GetString());
  reload();
  return true;
}

TrafficEventsModel::~TrafficEventsModel() {
  if (m_events) m_events->Release();
}

void TrafficEventsModel::reload() {
  clear();
  addChapter(u"", -1);
  tq7Api::CTQ7CommonUiNavigation* navigation = CurrentNavigationControl();
  tq7ApiImpl::CRouteImpl route;
  if (!navigation || navigation->GetCurrentRoute(&route) != 1) return;
  // The list is held from one reload to the next. The pointer is set to null after the release, so
  // a fetch that yields nothing ends in the return below and not with a released list.
  if (m_events) m_events->Release();
  m_events = nullptr;
  route.GetTrafficEvents(m_events);
  if (!m_events) return;
  int32 remaining = route.GetLength();
  const bool guiding = Guiding(*navigation);
  if (guiding) {
    const int32 guided = GuidedRemainingDistance();
    if (guided > 0) remaining = guided;
  }
  for (int32 i = 0; i < m_events->Count(); ++i) {
    const tq7ApiImpl::CTrafficEventImpl* e = dynamic_cast<const tq7ApiImpl::CTrafficEventImpl*>(m_events->GetAt(i));
    if (!e) continue;
    // The left side is where the event ends, measured from the destination. An event at 9000 m and
    // 500 m long ends at 8500: with 8000 m remaining it is passed and left out, with 8700 m the
    // position is still inside it and it stays.
    if (guiding && int64(e->GetDistanceToDestination()) - int64(e->GetLength()) > int64(remaining)) continue;
    addItem(0, new TrafficEventItem(*e, remaining));
  }
  sortItems(0, nullptr);
}

}  // namespace mvc
