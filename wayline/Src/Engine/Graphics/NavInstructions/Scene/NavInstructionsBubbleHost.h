// The top-level controller's information bubble drawn on the engine's GL
// renderer: the drawing is the GL bubble host's, the layout rectangles,
// screen, route state, texts and redraws are the controller's.
#pragma once
#include "Engine/Graphics/BubbleHostGL.h"

class CNavInstructionsRenderer;

class CNavInstructionsBubbleHost : public CBubbleHostGL {
 public:
  CNavInstructionsBubbleHost(CRenderer& renderer, CNavInstructionsRenderer& controller)
      : CBubbleHostGL(renderer), m_controller(controller) {}

  // The element's rectangle in the main map service's current style (the
  // free part of the map: the whole screen when the style has none).
  recti GetItemRect(cui::TMapItem item) override;
  void GetScreenSize(int32& width, int32& height) override;
  // Active while a navigation or a simulation runs; mode 2 while simulating.
  TRouteState GetRouteState() override;
  tq7PWString GetLocalizedString(int32 id) override;
  // The scene has an image of the icon.
  bool IconExists(int32 id) override;
  // Half the map's POI icon size in pixels.
  int32 GetPoiHalfIconSize() override;
  // The sky of the scene's tilted view, which the bubble keeps clear of.
  int32 GetSkyHeight() override;
  // The main map service's preferences answer it.
  int32 GetMapViewPerspective() override;
  // The navigation layout's segmented background, when it has one.
  bool DrawBackground(const recti& bubble, const recti& iconSegment, const std::vector<const CBubbleItem*>& rows,
                      int32 selected, int32 anchorX, bool noTail) override;
  void Redraw() override;
  // Where the main map service's view shows the place.
  bool GetPlaceScreenPosition(double latitude, double longitude, vec2i& out) override;
  // The scene's world-map display flag.
  bool IsWorldMapShown() override;
  // Behind the horizon of the scene's view.
  bool IsPlaceBeyondHorizon(double latitude, double longitude) override;
  // The controller hides its bubble.
  void CloseBubble() override;
  // The main map service's view moves (animated, at its zoom level); the
  // listener hears the end of a move that goes on.
  bool BringPlaceTo(double latitude, double longitude, const vec2i& point,
                    tq7Api::IProgressListener* listener) override;
  void StartRoute(const TBubbleLandmark& landmark, int32 a, int32 b, int32 c) override;
  void RouteFollowUp() override;
  void ShowLandmarkDetails(const TBubbleLandmark& landmark) override;
  void OpenWebView(const tq7PWString& title, const tq7PWString& plainText, double latitude, double longitude) override;
  void RoutePointAction(int32 code, int32 id) override;
  // Who shows a bubble place's details (the location details); null: the
  // request is only logged.
  typedef void (*DetailsHandler)(const struct TStoredLandmark& place);
  static void SetDetailsHandler(DetailsHandler handler);
  // The details request of a bubble row of the controller's bubble.
  static void ShowDetails(CNavInstructionsRenderer& controller, const TBubbleLandmark& landmark);

 private:
  CNavInstructionsRenderer& m_controller;
};
