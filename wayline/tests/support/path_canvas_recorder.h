// A drawn paths canvas: a view rectangle in map units, screen = map * 10;
// records the drawing (areas, icons, numbers, occupied squares).
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "Engine/MapRes/DrawnPaths.h"

namespace wayline_test {

// Begins and flushes are only counted, so their order relative to the areas can't be checked from
// the record.
struct PathCanvasRecorder : IPathCanvas {
  recti view{-18000000, -9000000, 18000000, 9000000};
  float altitude = 500;
  struct Area {
    int32 count;
    uint32 colour;
  };
  std::vector<Area> areas;
  int32 begins = 0, flushes = 0;
  std::vector<rectf> icons, occupied;
  std::vector<int32> numbers;
  std::vector<uint32> numberColours;

  bool IsRectVisible(const recti& r) override {
    // Edges count as inside: a rectangle that only touches the view is visible.
    return r.left <= view.right && r.right >= view.left && r.top <= view.bottom && r.bottom >= view.top;
  }
  float GetAltitude() override { return altitude; }
  // Route 1 has its own colour and all other numbers share one, so a recorded colour tells only
  // these two cases apart.
  uint32 GetRouteColour(int32 number) override { return number == 1 ? 0xFF00AA00 : 0xFF003300; }
  float GetRouteLineWidth(int32 selection) override { return selection == 0 ? 60.f : 20.f; }
  void BeginBatch() override { ++begins; }
  void Flush() override { ++flushes; }
  // The points are dropped; only their count and the colour stay.
  void DrawArea(const vec2i*, int32 count, uint32 colour) override { areas.push_back({count, colour}); }
  bool ProjectToScreen(double lon, double lat, vec2& s) override {
    // Longitude 1.5 and latitude 2 give (15, 20).
    s = vec2(float(lon * 10), float(lat * 10));
    return true;
  }
  void DrawIcon(int32 icon, const rectf& square, uint32) override {
    // A failed expectation doesn't stop the call, so the square is recorded even for another icon.
    EXPECT_EQ(6008, icon);
    icons.push_back(square);
  }
  void DrawNumber(int32 n, const vec2&, int32 size, int32 style, uint32 colour) override {
    EXPECT_EQ(16, size);
    EXPECT_EQ(1, style);
    numbers.push_back(n);
    // Pushed together with the number, so both vectors share an index.
    numberColours.push_back(colour);
  }
  bool AddOccupied(const rectf& r) override {
    occupied.push_back(r);
    return true;
  }
};

}  // namespace wayline_test
