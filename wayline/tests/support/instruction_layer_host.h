// The instruction layer's host: a screen of 254 DPI (ten pixels per
// millimetre) and the size, views and route states a test sets; counts the
// relayouts, route updates, refits and screen size queries.
#pragma once
#include "Engine/UI/NavInstructionsDisplayStyle.h"

namespace wayline_test {

class InstructionLayerHost : public INavInstructionsHost {
 public:
  double GetScreenDpi() override { return dpi; }
  void GetLayoutViewSize(int32& w, int32& h) override { w = screen[0], h = screen[1]; }
  void GetScreenSize(int32& w, int32& h) override {
    ++screenQueries;
    w = screen[0], h = screen[1];
  }
  bool IsARViewOn() override { return ar; }
  bool IsMenuFlagSet() override { return menu; }
  bool IsMainMapService(CMapService* m) override { return m == main; }
  int32 GetMapServiceViewWidth(CMapService*) override { return viewWidth; }
  int32 GetAutoZoomOffBottom(int32 h) override { return h - 100; }
  void RelayoutInstructionLayer() override { ++relayouts; }
  bool MainMapShowsRoutes() override { return routes; }
  bool RoutesFit() override { return fit; }
  void UpdateRoutesOnTheMap() override { ++routeUpdates; }
  void RefitMap() override { ++refits; }

  double dpi = 254;
  int32 screen[2] = {480, 800};
  bool ar = false, menu = false, routes = false, fit = false;
  CMapService* main = reinterpret_cast<CMapService*>(0x10);
  int32 viewWidth = 480;
  int relayouts = 0, routeUpdates = 0, refits = 0, screenQueries = 0;
};

}  // namespace wayline_test
