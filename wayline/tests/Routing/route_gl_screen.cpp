/*
 * Sets up a headless GL context, a scene and a renderer for a square screen, and turns map
 * coordinates into pixels for route drawing tests. BeginFrame points the camera at a square of the
 * map and hands out the canvas to draw on. Read then copies the screen into memory, and both pixel
 * lookups answer from that copy, so they show nothing drawn since. Check Error first: BeginFrame
 * uses the renderer, which stays null when the GL context fails.
 */
#include "Routing/route_gl_screen.h"

#include <vector>

#include "Engine/Graphics/RouteCanvasGL.h"
#include "Graphics/graphics_fixture.h"

namespace routing_test {

struct GLRouteScreen::State {
  int size = 0;
  std::unique_ptr<testing_support::HeadlessGL> gl;
  std::unique_ptr<testing_graphics::HeadlessContext> context;
  testing_graphics::TestScene scene;
  C3DCamera camera;
  CMapService mapService;
  CLabelMgr labels{nullptr};
  CLineTables tables;
  std::unique_ptr<COpenGLRenderer> renderer;
  std::unique_ptr<CRouteCanvasGL> canvas;
  // PixelAt divides by the span before it checks for pixels, so the span starts at 1, not 0.
  int32 x0 = 0, y0 = 0, span = 1;
  std::vector<uint8_t> pixels;
  std::string error;
  testing_graphics::WaterView water;
};

GLRouteScreen::GLRouteScreen(int size) : m(new State) {
  m->size = size;
  m->gl.reset(new testing_support::HeadlessGL(size, size));
  if (!m->gl->ok()) {
    m->error = m->gl->error();
    return;
  }
  m->context.reset(new testing_graphics::HeadlessContext(m->gl.get()));
  m->scene.SetGLContext(m->context.get());
  m->scene.SetCamera(&m->camera);
  m->scene.mapService = &m->mapService;
  m->scene.SetLabelMgr(&m->labels);
  m->water.Show(m->scene, 0xFF000000u);
  testing_graphics::TestFonts::Install();
  m->renderer.reset(new COpenGLRenderer(&m->scene));
  m->renderer->SetScreen(0, 0, size, size, size, size);
  if (!m->renderer->InitRenderingAPI()) m->error = "the renderer did not start";
  m->tables.SetLongitudeScale(1.f);
  m->canvas.reset(new CRouteCanvasGL(m->renderer.get(), &m->tables));
}

GLRouteScreen::~GLRouteScreen() {
  // Users go before what they point to: the canvas holds the renderer, and the context holds the
  // GL screen.
  m->canvas.reset();
  m->renderer.reset();
  m->context.reset();
  m->gl.reset();
}

std::string GLRouteScreen::Error() const { return m->error; }

IRouteCanvas* GLRouteScreen::BeginFrame(int32 x0, int32 y0, int32 span) {
  m->x0 = x0, m->y0 = y0, m->span = span;
  m->renderer->BeginFrame();
  m->camera.m_origin = vec2(float(x0) * 32.f, float(y0) * 32.f);
  // Camera units (map units x 32 from the origin) to clip space.
  float p[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float v[16] = {0};
  // With span 100 the square is 3200 camera units wide, so 0 maps to -1 and 3200 to 2 - 1 = 1.
  v[0] = 2.f / (32.f * float(span));
  v[3] = -1.f;
  // Clip y is taken from the third coordinate, not the second.
  v[6] = 2.f / (32.f * float(span));
  v[7] = -1.f;
  v[15] = 1.f;
  m->renderer->SetCameraMatrices(p, v, nullptr);
  m->renderer->ApplyMatrices();
  return m->canvas.get();
}

COpenGLRenderer* GLRouteScreen::Renderer() const { return m->renderer.get(); }

uint32 GLRouteScreen::ScreenPixel(int x, int y) const {
  // Rows are stored bottom first: at size 256, y = 0 reads row 255.
  const int py = m->size - 1 - y;
  if (x < 0 || py < 0 || x >= m->size || py >= m->size || m->pixels.empty()) return 0;
  const uint8_t* c = &m->pixels[(size_t(py) * size_t(m->size) + size_t(x)) * 4];
  // Red lands in the low byte: bytes 11 22 33 FF give 0xFF332211.
  return uint32(c[0]) | uint32(c[1]) << 8 | uint32(c[2]) << 16 | uint32(c[3]) << 24;
}

void GLRouteScreen::Read() { m->pixels = m->gl->readPixels(); }

uint32 GLRouteScreen::PixelAt(double x, double y) const {
  // Uses the latest BeginFrame's square: with size 256, x0 1000 and span 512, x = 1100 gives
  // column 50.
  const int px = int((x - m->x0) * m->size / m->span), py = int((y - m->y0) * m->size / m->span);
  if (px < 0 || py < 0 || px >= m->size || py >= m->size || m->pixels.empty()) return 0;
  const uint8_t* c = &m->pixels[(size_t(py) * size_t(m->size) + size_t(px)) * 4];
  return uint32(c[0]) | uint32(c[1]) << 8 | uint32(c[2]) << 16 | uint32(c[3]) << 24;
}

const std::vector<uint8_t>& GLRouteScreen::Pixels() const { return m->pixels; }

int GLRouteScreen::Size() const { return m->size; }

}  // namespace routing_test
