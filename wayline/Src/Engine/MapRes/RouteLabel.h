// The label of one of several shown routes: a framed box next to a point
// where the route differs from the others. Its frame is drawn once into an
// image kept as a texture (remade only when the placement kind changes or
// the GL context was lost); the application may draw the contents.
#pragma once
#include <vector>

#include "Engine/Graphics/OpenGLStatus.h"
#include "Platform/DString.h"
#include "Platform/Imaging/Offscreen.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

// What route labels need of the renderer and the scene.
class IRouteLabelRenderer {
 public:
  virtual ~IRouteLabelRenderer() {}
  virtual void AddGLObserver(IOpenGLStatus* observer) = 0;
  virtual void RemoveGLObserver(IOpenGLStatus* observer) = 0;
  virtual bool WorldToScreen(const vec2& map, vec2& screen) = 0;
  // The label manager's top limit (screen y); 0 or less: none.
  virtual int32 GetLabelTopLimit() = 0;
  // Texture id or -1.
  virtual int32 LoadTexture(const tq7POffscreen& image, uint32 format, uint32 flags) = 0;
  virtual void DeleteTexture(int32 id) = 0;
  virtual void DrawTexturedQuad(const rectf& screen, int32 texture, float u, float v, uint32 colour) = 0;
  virtual void SetColour(uint32 colour) = 0;
  // The application's UI customisation draws the contents of the route's
  // label at (left, top); false when there is no UI customisation.
  virtual bool DrawRouteLabelContents(int32 routeIndex, int32 left, int32 top) = 0;
};

class CRouteLabel : public IOpenGLStatus, public tq7Alloc {
 public:
  static const int32 kFrameBorder = 14;
  static const uint32 kTextureFormat = 0x4200;
  static const uint32 kTextureFlags = 17;

  CRouteLabel(int32 routeIndex, IRouteLabelRenderer* renderer);
  ~CRouteLabel() override;
  CRouteLabel(const CRouteLabel&) = delete;
  CRouteLabel& operator=(const CRouteLabel&) = delete;

  void OnContextReset() override;
  void ResetPlacement();
  void DropTexture();
  void SetSize(int32 width, int32 height);
  void CommitPlacement() { m_committedKind = m_kind, m_committedAnchor = m_anchor; }
  // The box of a placement kind next to the anchor's screen point; false
  // when the anchor does not project.
  bool GetScreenRect(rectf& out, const vec2& anchor, int32 kind) const;
  void Draw();

  // Written by the label manager.
  uint32 m_textColour = 0xFF000000, m_fillColour = 0xFFFFFFFF, m_borderColour = 0xFF000000;
  tq7PWString m_text;
  int32 m_kind = 0, m_anchor = 0;                    // working placement
  int32 m_committedKind = 0, m_committedAnchor = 0;  // taken once a frame
  int32 m_chosenKind = 0, m_chosenAnchor = 0;        // the search's result
  std::vector<vec2i> m_anchors;                      // map units
  bool m_active = false;
  int32 m_drawnExternally = 0;
  // The two content values of a traffic label (the name label's are
  // (width, height) of its text) and the label's kind: 0 name, 1 traffic.
  int32 m_contentA = 0, m_contentB = 0;
  int32 m_labelKind = 0;
  uint32 m_routeId = 0xFFFFFFFFu;

  int32 GetTexture() const { return m_texture; }
  float GetExtentU() const { return m_extentU; }
  float GetExtentV() const { return m_extentV; }
  int32 GetRouteIndex() const { return m_routeIndex; }
  const recti& GetContentRect() const { return m_content; }

 private:
  bool BuildTexture();

  IRouteLabelRenderer* m_pRenderer;
  int32 m_boxWidth = 0, m_boxHeight = 0;
  int32 m_contentWidth = 0, m_contentHeight = 0;
  recti m_content;
  int32 m_texture = -1;
  int32 m_routeIndex;
  float m_extentU = 0, m_extentV = 0;
};
