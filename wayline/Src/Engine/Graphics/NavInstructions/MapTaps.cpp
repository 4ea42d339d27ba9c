// What a tap on the map selects: landmarks (the coordinates of an empty
// place), points of interest with their details page, route alternatives;
// and the bubble that shows them.
#include <cmath>
#include <cstdio>

#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"

namespace {

bool StartsWithNoCase(const wchar* s, const char* prefix) {
  for (; *prefix; ++s, ++prefix) {
    wchar c = *s;
    if (c >= u'A' && c <= u'Z') c = wchar(c - u'A' + u'a');
    if (c != wchar(*prefix)) return false;
  }
  return true;
}

// The map's cursor point, written whether or not the cursor mode is on.
void CursorPointInto(const tq7Api::IMapService* ms, int32& x, int32& y) {
  vec2i cursor;
  ms->GetCursorScreenPosition(cursor);
  x = cursor.x;
  y = cursor.y;
}

}  // namespace

// Returns true only when the point lay outside and was moved; the edges 0, w and h count as
// inside. Once one coordinate is outside, both are kept 2 pixels from the border: with w = 800 and
// h = 480, (805, 1) becomes (798, 2).
bool CNavInstructionsRenderer::ClampTapPoint(int32& x, int32& y, int32 w, int32 h) {
  if (x >= 0 && y >= 0 && x <= w && y <= h) return false;
  x = x < 2 ? 2 : x > w - 2 ? w - 2 : x;
  y = y < 2 ? 2 : y > h - 2 ? h - 2 : y;
  return true;
}

// False means that nothing was opened, whether the address was refused or no host listener is
// there to open it.
bool CNavInstructionsRenderer::OpenWebView(const tq7PWString& title, const tq7PWString& url) {
  // Links come from map data, online overlays and landmarks: only web pages open.
  const wchar* u = url.GetString();
  if (!StartsWithNoCase(u, "http://") && !StartsWithNoCase(u, "https://")) {
    TQ7_LOG(TQ7_LOG_WARNING, "CNavInstructionsRenderer::OpenWebView(): not a web page, ignored: %s",
            tq7PAString(url).GetString());
    return false;
  }
  if (!m_hostListener) return false;
  m_hostListener->OpenWebView(title, url);
  return true;
}

void CNavInstructionsRenderer::ShowLandmarkBubble(const TStoredLandmark& place) {
  ShowItemBubble(place);
  AddPlace(kStoreHistory, place);
}

// The map is centred before the bubble asks for the focus point, and the zoom is kept. Without a
// map or its operations the bubble and the history entry still come.
void CNavInstructionsRenderer::ShowPlaceOnMap(const TStoredLandmark& place) {
  tq7Api::IMapService* ms = Main();
  IMapOperations* ops = m_services.mapOperations;
  if (ms && ops && m_mapServices) {
    if (ops->IsFreeViewAnimating(ms)) ops->StopFreeViewAnimation(ms);
    ops->CentreAt(ms, place.latitude, place.longitude, ops->GetZoom(ms), m_mapServices->GetViewportWidth(ms) / 2,
                  m_mapServices->GetViewportHeight(ms) / 2);
  }
  ShowLandmarkBubble(place);
}

// Places the bubble at the focus point rather than at a tap, so m_bubbleAtPoint is false here and
// true in HandleTapOnLandmark.
void CNavInstructionsRenderer::ShowItemBubble(const TStoredLandmark& item) {
  TScreenPoint p;
  GetFocusPoint(p, nullptr);
  m_bubbleRect.x = p.x, m_bubbleRect.y = p.y;
  m_bubbleItems.assign(1, item);
  m_bubblePlace = item;
  m_bubbleAtPoint = m_bubbleActions = false;
  m_bubbleShown = true;
}

void CNavInstructionsRenderer::HideBubble(bool force) {
  if (tq7Api::IMapService* main = Main()) main->ClearHighlights();
  // With this flag cleared, the next tap on an empty place shows coordinates again instead of only
  // resetting the flag.
  m_bubbleShownByTap = false;
  m_multipleItems = false;
  m_bubbleShown = false;
  m_bubbleItems.clear();
  // At once, not at the next draw; forced, also a bubble that is not shown
  // drops what it holds.
  if (m_bubble) m_bubble->Hide(force);
}

// Works in three steps: an empty list yields the coordinates of the place, a longer one is
// filtered by the kind of press, and what remains goes to a web page, the host or the bubble. The
// caller's list is changed on the way. The coordinates x and y are only logged; the bubble is
// placed by the map's cursor or by the item's rectangle.
void CNavInstructionsRenderer::HandleTapOnLandmark(std::vector<TTapItem>& items, int32 x, int32 y, bool longPress) {
  tq7Api::IMapService* ms = Main();
  if (!ms) return;
  CMapActions* actions = GetMapActions(ms);
  TQ7_LOG(TQ7_LOG_VERBOSE, "~~~CURSOR SELECTION COUNT=%d screen pos = (%d, %d)", int32(items.size()), x, y);
  auto offerButtons = [&] {
    // Event 2 shows the buttons only when they are hidden; sent while they are waiting it would
    // hide them, hence the test of the state.
    if (!m_mapActionsDisabled && actions && actions->GetState() == CMapActions::kHidden) actions->OnTouch(2);
  };
  if (items.empty()) {
    const bool worldMap = m_services.scene && m_services.scene->IsWorldMapShown();
    // Taps on empty places alternate: one shows the coordinates, the next only clears the flag.
    // The world map offers no coordinates.
    if (!m_bubbleShownByTap && !worldMap) {
      tq7ApiImpl::TCoordinates cursor(0, 0);
      ms->GetCursorPosition(cursor);
      const double lat = cursor.GetLatitude(), lon = cursor.GetLongitude();
      // The hemisphere words of the UI texts (280 north, 282 south, 281
      // east, 283 west).
      char latText[32], lonText[32];
      // The sign is dropped because the hemisphere word carries it. Latitude -33.5 and longitude
      // 151.25 give "33.500000 ", text 282, ", 151.250000 " and text 281. Zero counts as north and
      // east.
      std::snprintf(latText, sizeof latText, "%.6f ", std::fabs(lat));
      std::snprintf(lonText, sizeof lonText, ", %.6f ", std::fabs(lon));
      tq7PWString name(latText);
      name.Append(GetUIString(lat < 0 ? 282 : 280).GetString());
      name.Append(tq7PWString(lonText).GetString());
      name.Append(GetUIString(lon < 0 ? 283 : 281).GetString());
      TTapItem place;
      place.landmark.name = name;
      place.landmark.latitude = lat;
      place.landmark.longitude = lon;
      place.landmark.iconId = 22064;
      items.push_back(place);
      m_bubbleShownByTap = true;
      m_bubbleItems.assign(1, place.landmark);
      m_bubbleAtPoint = true;
      m_bubbleActions = longPress;
      m_bubbleShown = true;
      CursorPointInto(ms, m_bubbleRect.x, m_bubbleRect.y);
    } else if (m_bubbleShownByTap) {
      m_bubbleShownByTap = false;
    }
    m_multipleItems = false;
    return;
  }
  // Runs from the back so that an erase does not shift the items still to be visited. The size is
  // tested anew in each round: a short tap on two items of the first category erases the second
  // and then treats the other as a single item, so the list does not run empty.
  for (int32 i = int32(items.size()) - 1; i >= 0; --i) {
    const TTapItem& item = items[size_t(i)];
    if (items.size() == 1) {
      // A short tap on a single item is a toggle: it is taken the first time, and with
      // m_multipleItems still set it offers the map buttons instead. Items of only the second
      // category and long presses are taken each time.
      if ((item.secondCategory && !item.firstCategory) || longPress || !m_multipleItems) {
        m_multipleItems = true;
        break;
      }
      m_multipleItems = false;
      offerButtons();
      return;
    }
    // A long press keeps the items of the first category, a short tap the others.
    const bool remove = longPress ? !item.firstCategory : item.firstCategory;
    if (remove) items.erase(items.begin() + i);
  }
  if (items.size() > 1) m_multipleItems = true;
  if (m_bubbleShown) HideBubble(true);
  if (items.empty()) return;
  const TTapItem& first = items.front();
  bool cursorItem = false;
  // Kinds 7 and 12 are passed on without a bubble, but only for a short tap on a single item. In a
  // longer list or after a long press they are shown like the rest.
  if (items.size() == 1 && !longPress) {
    cursorItem = first.firstCategory;
    if (first.categoryKind == 7 && !first.link.IsEmpty()) {
      OpenWebView(tq7PWString(), first.link);
      m_bubbleItems.clear();
      m_multipleItems = false;
      return;
    }
    if (first.categoryKind == 12) {
      if (m_hostListener) m_hostListener->HandleItem(first.landmark.name);
      m_bubbleItems.clear();
      m_multipleItems = false;
      return;
    }
  }
  if (cursorItem) {
    CursorPointInto(ms, m_bubbleRect.x, m_bubbleRect.y);
  } else {
    // The middle of the item's rectangle: x 100 with a width of 40 gives 120.
    m_bubbleRect.x = first.rect.x + first.rect.width / 2;
    m_bubbleRect.y = first.rect.y + first.rect.height / 2;
  }
  m_bubbleShownByTap = true;
  m_bubbleShown = true;
  m_bubbleAtPoint = true;
  m_bubbleActions = longPress;
  m_bubbleItems.clear();
  for (const TTapItem& i : items) m_bubbleItems.push_back(i.landmark);
}

// Every value added is a bit still clear in both base values and is added at most once, so the
// sums act as a bitwise or. With no listener, no alerts, guidance running and routeKind 2 the
// result is 0x1FAAE + 0x40 + 0x80000 = 0x9FAEE. Before adding another flag, check that its bit is
// free.
uint32 CNavInstructionsRenderer::GetDetailPageSections(const TStoredLandmark& place, int32 routeKind) {
  uint32 flags = 0x1FAAE;
  if (m_hostListener && m_hostListener->IsFeatureSupported(1)) flags = 0x1FEAE;
  if (m_hostListener && m_hostListener->IsFeatureSupported(2)) flags += 0x100;
  tq7Api::ITQ7CommonUiNavigation* navigation = GetNavigation();
  if (navigation && (navigation->IsNavigating(false) || navigation->IsSimulating(false) ||
                     navigation->GetRouteChoice() == 1)) {
    if (routeKind == 2) flags += 0x40;
    if (routeKind == 0) flags += 0x10;
  }
  if (m_alertsSupported) flags += FindPlace(kStoreAlerts, place.name) >= 0 ? 0x40000 : 0x20000;
  return flags + 0x80000;
}

void CNavInstructionsRenderer::HandleTappedPoi(const TTappedPoi& poi) {
  const tq7PWString none;
  INavInstructionsScene* scene = m_services.scene;
  // Tested ahead of the provider, so any point without a page of its own leads to the default
  // page.
  if (poi.page.IsEmpty()) {
    OpenWebView(none, GetDefaultWebPage());
    return;
  }
  switch (poi.provider) {
    case 0xA000: {
      TTapItem item;
      item.landmark = poi.landmark;
      item.link = poi.page;
      std::vector<TTapItem> list(1, item);
      m_bubbleCategory = u"YELLOW_PAGES";
      // Goes the way of a short tap on a single item, including its toggle. The zeros are
      // harmless, since the position is only logged there.
      HandleTapOnLandmark(list, 0, 0, false);
      return;
    }
    case 0x8000:
      OpenWebView(scene ? scene->GetUIString(119) : none, poi.page);
      return;
    case 0x8100:
      OpenWebView(scene ? scene->GetUIString(703) : none, poi.page);
      return;
    default:
      OpenWebView(none, poi.page);
  }
}

// Stops at the first route instead of wrapping round: of three routes, index 2 goes to 1, 1 to 0,
// and 0 stays. The index is that of the displayed route, so a value outside the range selects
// nothing.
void CNavInstructionsRenderer::SelectPreviousRoute() {
  tq7Api::ITQ7CommonUiNavigation* navigation = GetNavigation();
  if (!navigation || navigation->GetRouteCount() < 2) return;
  const int32 i = m_routeDisplayIndex;
  if (i >= 1 && i <= navigation->GetRouteCount() - 1) {
    navigation->SelectRoute(i - 1);
    RefreshRouteDisplay();
  }
}

// The mirror of SelectPreviousRoute: of three routes, index 1 goes to 2, and 2 stays.
void CNavInstructionsRenderer::SelectNextRoute() {
  tq7Api::ITQ7CommonUiNavigation* navigation = GetNavigation();
  if (!navigation || navigation->GetRouteCount() < 2) return;
  const int32 i = m_routeDisplayIndex;
  if (i >= 0 && i <= navigation->GetRouteCount() - 2) {
    navigation->SelectRoute(i + 1);
    RefreshRouteDisplay();
  }
}

void CNavInstructionsRenderer::ShowRoute(const TBrowsedRoute& route, bool reset) {
  // A route without segments clears the instructions, whatever reset says; the layout must then
  // rebuild its pages, as SetInstructionsRoute is not reached.
  if (route.segments.empty()) {
    m_routeInstructions.Reset(false);
    if (CTQ7NavLayoutMgr* layout = GetNavLayout()) layout->UpdatePages();
    return;
  }
  SetInstructionsRoute(route, reset);
}
