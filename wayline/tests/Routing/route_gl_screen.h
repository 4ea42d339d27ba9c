// A square GL screen for drawing routes over map files: a headless Mesa
// context, a renderer whose camera shows a square of map units, a route
// canvas on it and the pixels read back. Kept apart from the routing
// headers, whose interface-text class differs from the scene's.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/TQ7Types.h"

class IRouteCanvas;

class COpenGLRenderer;

namespace routing_test {

class GLRouteScreen {
 public:
  explicit GLRouteScreen(int size);
  ~GLRouteScreen();
  // Empty when the context and renderer are up.
  std::string Error() const;
  // Starts a frame showing the square of map units from (x0, y0), `span`
  // wide; the canvas draws into it.
  IRouteCanvas* BeginFrame(int32 x0, int32 y0, int32 span);
  void Read();
  // RGBA of the last read-back under map point (x, y); 0 off the screen.
  uint32 PixelAt(double x, double y) const;
  // The read-back pixels (RGBA, bottom row first) of the size x size screen.
  const std::vector<uint8_t>& Pixels() const;
  int Size() const;
  // The renderer drawing into the screen.
  COpenGLRenderer* Renderer() const;
  // RGBA of the last read-back at screen pixel (x, y), y downwards; 0 off
  // the screen.
  uint32 ScreenPixel(int x, int y) const;

 private:
  struct State;
  std::unique_ptr<State> m;
};

}  // namespace routing_test
