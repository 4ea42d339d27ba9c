// The rendering area of one view: a GL context that the screen made for a
// rectangle, wrapped so that a view may share it, with a copy of its target.
// The wrapped context goes back to the screen that made it when it is
// replaced or the area goes.
#pragma once
#include <ScreenApi.h>

#include "Platform/TQ7MemMgr.h"

namespace TQ7 {

class OpenGLContextDecorator : public tq7Api::IOpenGLContext, public tq7Alloc {
 public:
  OpenGLContextDecorator(tq7Api::IScreen* creator, tq7Api::IScreenGLContext* wrapped, bool shared);
  ~OpenGLContextDecorator() override;
  OpenGLContextDecorator(const OpenGLContextDecorator&) = delete;
  OpenGLContextDecorator& operator=(const OpenGLContextDecorator&) = delete;

  // Hands the wrapped context back and wraps another one (null: none).
  void SetContext(tq7Api::IScreen* creator, tq7Api::IScreenGLContext* wrapped);
  tq7Api::IScreen* GetCreator() const { return m_creator; }
  tq7Api::IScreenGLContext* GetWrapped() const { return m_wrapped; }
  // The target copy as a rectangle.
  tq7Api::TScreenRect GetRect() const;

  int GetColorFormat() override { return m_wrapped ? m_wrapped->GetColorFormat() : 0; }
  const int* GetDrawingArea() override { return m_target; }
  bool Create(int options) override { return m_wrapped && m_wrapped->Create(options); }
  bool IsCreated() override { return m_wrapped && m_wrapped->IsCreated(); }
  bool MakeCurrent() override { return m_wrapped && m_wrapped->MakeCurrent(); }
  void SwapBuffers() override { DoneCurrent(); }
  int GetReadBackState(int query) override { return m_wrapped ? m_wrapped->GetReadBackState(query) : 0; }
  void SetReadBackState(int state) override {
    if (m_wrapped) m_wrapped->SetReadBackState(state);
  }
  bool IsSharing() const { return m_shared; }
  // True without asking the wrapped context while the view shares it or a
  // redraw of the augmented-reality scene is pending (the request is then
  // taken back).
  bool DoneCurrent();
  // The process-wide redraw request of the augmented-reality view.
  static void RequestRedraw();

 private:
  void Release();

  tq7Api::IScreen* m_creator;
  tq7Api::IScreenGLContext* m_wrapped;
  int m_target[4] = {0, 0, 0, 0};
  bool m_shared;
};

}  // namespace TQ7
