// The sky of a tilted 3D view: three textured panels standing on the far edge
// of the visible ground, their panorama turning with the camera heading, and a
// colour band on the ground in front of them fading the map into the sky.
// The geometry is rebuilt from the camera's view frustum every frame.
#pragma once
#include "Engine/Graphics/OpenGLStatus.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

class CRenderer;
class tq7POffscreen;

// What the sky reads of the camera, the scene and the map service.
class IHorizonView {
 public:
  virtual ~IHorizonView() {}
  // The scene's frame record forbids the horizon (nothing changes then).
  virtual bool IsHorizonForbidden() = 0;
  virtual bool IsController3D() = 0;
  // The scene asks for no band.
  virtual bool IsBandSuppressed() = 0;
  // The camera's frustum: near corners 0-3, far corners 4-7, each top first
  // side, top second side, bottom first side, bottom second side; y is up
  // and the ground is y = 0. farDistance is the frustum's far distance.
  virtual void GetFrustum(double corners[8][3], double* farDistance) = 0;
  virtual float GetFirstScale() = 0;
  virtual float GetSecondScale() = 0;
  virtual int32 GetLevel() = 0;
  // The camera's third axis (unit) and its view-width value.
  virtual void GetThirdAxis(double axis[3]) = 0;
  virtual float GetViewWidth() = 0;
  virtual float GetHeadingDegrees() = 0;
  // The platform's display option (a fixed push-back).
  virtual bool GetDisplayOption() = 0;
  // The projected screen y of a point in render units.
  virtual double ProjectScreenY(const int32 p[3]) = 0;
  virtual void GetScreenSize(int32* width, int32* height) = 0;
  // The part of the screen left for the map.
  virtual void SetMapRect(const recti& r) = 0;
  // The current map service's day/night phase (0..255, 0xFFFF unknown, 0
  // without a map service) and the scene's sky alpha.
  virtual int32 GetDayNightPhase() = 0;
  virtual int32 GetSkyAlpha() = 0;
  // The sky panorama by file name ("horz_d.stx" or "horz_n.stx").
  virtual bool LoadSkyImage(const char* name, tq7POffscreen& image) = 0;
};

// One textured quad: positions x, y, z and texture coordinates u, v.
struct THorizonQuad {
  float xyz[4][3] = {};
  vec2 uv[4] = {};
};

// What a view state keeps of the sky.
struct THorizonState {
  bool enabled = true;
  bool active = false;
  bool bandVisible = false;
  int32 horizonLine = 0;
  int32 bandHeight = 0;
  THorizonQuad panels[3];
  THorizonQuad band;
};

class CHorizonData : public IOpenGLStatus {
 public:
  static constexpr int32 kNone = -1;
  static constexpr int32 kSkyWidth = 256, kSkyHeight = 128;
  static constexpr int32 kGradientWidth = 128, kGradientHeight = 16;

  CHorizonData();
  ~CHorizonData() override {}

  // Registers with the renderer as a GL-context observer (GL library).
  void Init(CRenderer* renderer);
  void SetView(IHorizonView* view) { m_pView = view; }
  void OnContextReset() override;

  void Update();
  // The two drawing passes (GL library).
  void DrawSky(CRenderer& r);
  void DrawBand(CRenderer& r);
  void ReleaseTextures(CRenderer& r);

  void Enable(bool on) { m_enabled = on; }
  bool IsEnabled() const { return m_enabled; }
  int32 GetHorizonLine() const { return m_horizonLine; }
  int32 GetBandHeight() const { return m_bandHeight; }
  bool IsActive() const { return m_active; }
  bool IsBandVisible() const { return m_bandVisible; }
  const THorizonQuad& GetPanel(int32 i) const { return m_panels[i]; }
  const THorizonQuad& GetBand() const { return m_band; }

  // Colours are words with red in the low byte and alpha in the high byte.
  void SetDayColor(uint32 c);
  void SetNightColor(uint32 c);
  const uint32* GetDayColors() const { return m_day; }
  const uint32* GetNightColors() const { return m_night; }

  // The phase's choice: night sky and gradient, and the scaled sky alpha.
  bool IsNight() const;
  int32 GetScaledAlpha() const;
  // The 128 x 16 RGBA gradient of a colour pair.
  static void MakeGradient(const uint32 pair[2], uint8* rgba);

  void Save(THorizonState& s, bool flagsOnly) const;
  void Restore(const THorizonState& s);

 private:
  void BuildPanels(const double b[3], const double c[3], const double d[3], double h);
  int32 ScreenY(const double p[3]) const;

  CRenderer* m_pRenderer = nullptr;
  IHorizonView* m_pView = nullptr;
  int32 m_daySky = kNone, m_nightSky = kNone;
  int32 m_skySize[2] = {kSkyWidth, kSkyHeight};
  bool m_enabled = true;
  bool m_active = false;
  bool m_bandVisible = false;
  uint32 m_day[2];
  uint32 m_night[2];
  int32 m_horizonLine = 0;
  int32 m_bandHeight = 0;
  int32 m_dayGradient = kNone, m_nightGradient = kNone;
  // A colour changed: the gradient is made again at the next band draw.
  bool m_dayGradientStale = false, m_nightGradientStale = false;
  THorizonQuad m_panels[3];
  THorizonQuad m_band;
};
