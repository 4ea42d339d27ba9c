// The common UI's map operations: what the screen controller asks of a map
// view beyond drawing (its motion and cursor, what lies under a tapped
// point, the highlight, the north-up turn, the view and the route a second
// map copies), carried out by the engine's map service of that view. A map
// service of another kind is left alone (queries answer nothing).
#pragma once
#include <map>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Platform/TQ7MemMgr.h"

class CMapService;
class CJSRLandmark;

namespace tq7CommonUi {

class CTQ7CommonUiMapOperations final : public IMapOperations, public tq7Alloc {
 public:
  // The duration of the animated moves (a tap brought into view, the
  // north-up turn), in milliseconds.
  enum : int32 { kMoveMs = 500 };

  int32 GetMode(tq7Api::IMapService* ms) override;
  bool IsMoving(tq7Api::IMapService* ms) override;
  void StopMoving(tq7Api::IMapService* ms) override;
  void SetCursorMode(tq7Api::IMapService* ms, bool on) override;
  bool MapToScreen(tq7Api::IMapService* ms, double latitude, double longitude, int32& x, int32& y) override;
  void AnimateTo(tq7Api::IMapService* ms, double latitude, double longitude, int32 x, int32 y,
                 tq7Api::IProgressListener* listener) override;
  void RemoveProgressListener(tq7Api::IMapService* ms) override;
  void GetOverlayItems(tq7Api::IMapService* ms, int32 x, int32 y, std::vector<TTapItem>& out) override;
  void GetRoutes(tq7Api::IMapService* ms, int32 x, int32 y, std::vector<TTappedRoute>& out) override;
  void GetPois(tq7Api::IMapService* ms, int32 x, int32 y, std::vector<TTappedPoi>& out) override;
  void GetLandmarks(tq7Api::IMapService* ms, int32 x, int32 y, std::vector<TTapItem>& out) override;
  void Highlight(tq7Api::IMapService* ms, const TStoredLandmark& place) override;
  bool GetDetailsPage(const TTappedPoi& poi, bool inFavourites, uint32 sections, int32 width, int32 height,
                      tq7PWString& page) override;
  void NorthUp(tq7Api::IMapService* ms) override;
  void SetScreenshotClient(tq7Api::IMapService* ms, IScreenshotHelper* client) override;
  bool IsFreeViewAnimating(tq7Api::IMapService* ms) override;
  void StopFreeViewAnimation(tq7Api::IMapService* ms) override;
  bool ScreenToMap(tq7Api::IMapService* ms, int32 x, int32 y, double& latitude, double& longitude) override;
  double GetZoom(tq7Api::IMapService* ms) override;
  void CentreAt(tq7Api::IMapService* ms, double latitude, double longitude, double zoom, int32 x,
                int32 y) override;
  double GetHeading(tq7Api::IMapService* ms) override;
  void SetHeading(tq7Api::IMapService* ms, double heading) override;
  const tq7Api::IRoute* GetRoute(tq7Api::IMapService* ms) override;
  tq7PWString GetRouteName(tq7Api::IMapService* ms) override;
  void SetRoute(tq7Api::IMapService* ms, const tq7Api::IRoute* route, const tq7PWString& name) override;
  bool ShowsRoutes(tq7Api::IMapService* ms) override;
  // The shown routes are to be fitted into the view while they are offered
  // for a choice or the navigation shows its route overview.
  bool RoutesFit(tq7Api::IMapService* ms) override;
  // The shown routes into the part of the view the instruction layer's
  // margins leave free.
  void FitRoutes(tq7Api::IMapService* ms) override;
  // Again what the map shows: the routes when they are to be fitted, else
  // the place of the shown bubble, brought into the free part of the view
  // when the margins cover it.
  void Refit(tq7Api::IMapService* ms) override;

 private:
  // The engine's map service behind the view with a rendering area (null
  // otherwise).
  static CMapService* Engine(tq7Api::IMapService* ms);
  // The cursor of the view at the screen point, so that the scene's info
  // tool picked what lies there; false when the point is off the view.
  static bool PickAt(CMapService* view, int32 x, int32 y);
  // The picked landmarks of the view, of the map's own points of interest
  // (pois true) or of the landmark stores, with their screen boxes and the
  // categories of their stores.
  static void PickedLandmarks(CMapService* view, bool pois, std::vector<TTapItem>& out);
  // The view's viewport less the instruction layer's margins.
  static tq7Api::TScreenRect FreeArea(CMapService* view);
  std::map<tq7Api::IMapService*, IScreenshotHelper*> m_screenshotClients;

 public:
  // The contact kind of a web address among a landmark's contacts.
  enum : int32 { kWebContact = 2 };
  // The first web address among the landmark's contacts (empty: none).
  static tq7PWString WebAddressOf(const CJSRLandmark& landmark);
};

}  // namespace tq7CommonUi
