/*
 * Keeps a wrapped context together with the screen that made it, so that it goes back to the right
 * one on replacement or destruction. Finishing a frame normally asks the wrapped context, but
 * sharing or a pending redraw request skips that.
 */
#include "OpenGLContextDecorator.h"

#include <atomic>

namespace TQ7 {
namespace {
// One flag serves all areas, so the first DoneCurrent after a request uses it up, whichever area
// it belongs to.
std::atomic<bool> g_redraw{false};
}

OpenGLContextDecorator::OpenGLContextDecorator(tq7Api::IScreen* creator, tq7Api::IScreenGLContext* wrapped,
                                               bool shared)
    : m_creator(nullptr), m_wrapped(nullptr), m_shared(shared) {
  SetContext(creator, wrapped);
}

OpenGLContextDecorator::~OpenGLContextDecorator() { Release(); }

void OpenGLContextDecorator::Release() {
  if (m_creator && m_wrapped) m_creator->ReleaseGLContext(m_wrapped);
  m_wrapped = nullptr;
}

void OpenGLContextDecorator::SetContext(tq7Api::IScreen* creator, tq7Api::IScreenGLContext* wrapped) {
  // Must run before the members change, since the old context goes back to the old creator.
  Release();
  m_creator = creator;
  m_wrapped = wrapped;
  const tq7Api::TScreenRect r = wrapped ? wrapped->GetRect() : tq7Api::TScreenRect();
  m_target[0] = r.x, m_target[1] = r.y, m_target[2] = r.width, m_target[3] = r.height;
}

tq7Api::TScreenRect OpenGLContextDecorator::GetRect() const {
  tq7Api::TScreenRect r;
  r.x = m_target[0], r.y = m_target[1], r.width = m_target[2], r.height = m_target[3];
  return r;
}

bool OpenGLContextDecorator::DoneCurrent() {
  if (g_redraw.load() || m_shared) {
    g_redraw.store(false);
    return true;
  }
  return m_wrapped && m_wrapped->DoneCurrent();
}

void OpenGLContextDecorator::RequestRedraw() { g_redraw.store(true); }

}  // namespace TQ7
