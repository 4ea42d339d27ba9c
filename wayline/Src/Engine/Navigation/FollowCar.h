// The vehicle drawn as a textured 3D car in the camera view: the model is
// read from a car archive (a file bundle of "cars3d.info", the meshes
// "part_%d.3ds" and the glow image "flare.jpg"), placed at the smoothed
// vehicle position, with brake lights while braking or standing and the
// indicator of the coming turn blinking under a glow.
#pragma once
#include "Engine/Navigation/NavigationArrow.h"
#include "Platform/DString.h"
#include "Platform/Imaging/Matrix.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/Internet/StructureDecoder.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "SearchSys/inc/Navigation/Smoother.h"

class CMesh;
class COpenGLRenderer;
class tq7PStream;

// The contents of "cars3d.info": ten doubles (fixed 64-bit fields 1 to 10)
// and the flag of a complete record.
struct CarProperties {
  double scale = 0.0, sizeX = 0.0, sizeY = 0.0, sizeZ = 0.0;
  double reserved1 = 0.0, reserved2 = 0.0, reserved3 = 0.0;
  double lightOffset1 = 0.0, lightOffset3 = 0.0, lightOffset2 = 0.0;
  uint8 valid = 0;

  void BindFields(AbstractStructureDecoder& d);
  void OnDecodeEnd(uint8&) { valid = 1; }
};

// The coming manoeuvre as guidance reports it.
struct TFollowCarTurn {
  int32 kind = 0;
  int32 distance = 0;  // metres
  bool noIndicator = false;
};

// The camera values that place the model: the origin (map units), the two
// horizontal scale values and the x and z offsets (render units).
struct TFollowCarCamera {
  vec2d origin{0.0, 0.0};
  float firstScale = 1.0f, secondScale = 1.0f;
  float offsetX = 0.0f, offsetZ = 0.0f;
};

// The car's follow state, saved with the navigation system's state: the
// follow-car information, the next turn seen, the lights and the indicator
// requests with their start.
struct TFollowCarState {
  TFollowCar info;
  vec2i turn{2147483647, 2147483647};
  uint8 lights = 0;
  bool requestA = false, requestB = false;
  int64 requestStart = 0;
};

class CFollowCar : public tq7Alloc {
 public:
  enum : uint8 { kSideA = 1, kSideB = 2, kBrakes = 4 };
  static constexpr int32 kParts = 11, kGlowVertices = 41, kGlowIndices = 120;
  static constexpr int32 kNoTurn = 2147483647;
  static constexpr double kNoPosition = 2147483647.0;
  // A render of this many milliseconds or more switches lighting off.
  static constexpr uint32 kSlowRenderMs = 201;

  explicit CFollowCar(COpenGLRenderer* renderer);
  ~CFollowCar();
  CFollowCar(const CFollowCar&) = delete;
  CFollowCar& operator=(const CFollowCar&) = delete;

  // Reads the record from the stream in blocks of 92 bytes; false unless a
  // complete record was decoded.
  static bool DecodeProperties(tq7PStream* stream, CarProperties* out);

  // The renderer the meshes are made on (null: none, nothing loads). A
  // new renderer drops the model of the old one; a set path loads again
  // before the next update.
  void SetRenderer(COpenGLRenderer* renderer);
  COpenGLRenderer* GetRenderer() const { return m_pRenderer; }
  // A new path requests a reload before the next update.
  void SetArchivePath(const tq7PWString& path);
  const tq7PWString& GetArchivePath() const { return m_path; }
  bool IsReloadRequested() const { return m_reload; }
  bool Load();
  void Unload();
  bool IsLoaded() const { return !m_meshes.empty(); }

  // Moves the model and decides the lights and the parts of this frame.
  void Update(const TFollowCar& info, const vec2i& nextTurn, const TFollowCarTurn& turn,
              const TFollowCarCamera& camera);
  // Draws the parts and the glow in world coordinates (depth test, lighting
  // while it is on); the elapsed time goes to OnRenderTime.
  void Render();
  void RenderBacklightModel();
  // The time check's result: a slow render switches lighting off for good.
  void OnRenderTime(uint32 elapsedMs);
  bool IsLightingOn() const { return m_lighting; }
  // Forgets the glow texture (the meshes belong to the renderer's context
  // handling).
  void OnContextReset() { m_glowTexture = kNoTexture; }

  // Meshes loaded and (x, y) in the model's screen rectangle (left and top
  // inclusive).
  bool IsPointInside(int32 x, int32 y) const;
  void SaveState(TFollowCarState* out) const;
  void RestoreState(const TFollowCarState& state);
  // The model's screen rectangle, computed by the last Render.
  const recti& GetScreenRect() const { return m_screenRect; }

  uint8 GetLightState() const { return m_lights; }
  bool IsSideARequested() const { return m_requestA; }
  bool IsSideBRequested() const { return m_requestB; }
  int32 GetPartCount() const { return m_partCount; }
  const int32* GetParts() const { return m_parts; }
  int32 GetMeshCount() const { return int32(m_meshes.size()); }
  // Part index of each loaded mesh (parts 9 and 10 may be missing).
  const int32* GetMeshParts() const { return m_meshPart; }
  const vec2i& GetRememberedTurn() const { return m_turn; }
  const mat4& GetModelMatrix() const { return m_model; }
  double GetInverseScale() const { return m_inverseScale; }
  const double* GetHalfSizes() const { return m_halfSize; }
  const double* GetLightOffset() const { return m_lightOffset; }
  const vec3* GetBox() const { return m_box; }
  // The two glow discs (side A, side B) and their shared fan.
  const vec3* GetGlow(int32 side) const { return side == 0 ? m_glowA : m_glowB; }
  const float* GetGlowTexCoords() const { return m_glowUV; }
  const uint8* GetGlowColours() const { return m_glowColours; }
  const uint16* GetGlowIndices() const { return m_glowIndices; }
  bool HasGlow() const { return m_hasGlow; }
  uint32 GetGlowTexture() const { return m_glowTexture; }

 private:
  static constexpr uint32 kNoTexture = 0xFFFFFFFFu;
  void BuildGlow();
  bool LoadGlowTexture();
  void UpdateIndicators(const vec2i& nextTurn, const TFollowCarTurn& turn, double speed);
  void ComputeScreenRect();

  COpenGLRenderer* m_pRenderer;
  tq7std::vector<CMesh*> m_meshes;
  int32 m_meshPart[kParts] = {};
  uint8 m_lights = 0;
  bool m_requestA = false, m_requestB = false;
  int64 m_requestStart = 0;  // microseconds
  int32 m_parts[4] = {};
  int32 m_partCount = 0;
  vec2i m_turn{kNoTurn, kNoTurn};
  TFollowCar m_info;
  mat4 m_model;
  vec3 m_box[8];
  recti m_screenRect;
  tq7PWString m_path;
  bool m_reload = false;
  bool m_lighting = true;
  double m_inverseScale = 1.0;
  float m_heightOffset = 0.0f;
  double m_halfSize[3] = {0.0, 0.0, 0.0};
  double m_lightOffset[3] = {0.0, 0.0, 0.0};
  double m_headingOffset = 0.0;
  double m_modelRotation = -1.5707963267948966;
  vec3 m_glowA[kGlowVertices], m_glowB[kGlowVertices];
  float m_glowUV[kGlowVertices * 2] = {};
  uint8 m_glowColours[kGlowVertices * 4] = {};
  uint16 m_glowIndices[kGlowIndices] = {};
  bool m_hasGlow = false;
  uint32 m_glowTexture = kNoTexture;
};

// The arrow's following car: the model (owned) moved with the source's
// values and drawn in the arrow's place.
class CArrowFollowCar : public IArrowFollowCar, public tq7Alloc {
 public:
  CArrowFollowCar(CFollowCar* car, IFollowCarSource* source) : m_pCar(car), m_pSource(source) {}
  ~CArrowFollowCar() override { delete m_pCar; }
  CArrowFollowCar(const CArrowFollowCar&) = delete;
  CArrowFollowCar& operator=(const CArrowFollowCar&) = delete;
  void Update(const vec2i& nextTurn) override;
  void Render(CRenderer& renderer) override;
  bool HitTest(int32 x, int32 y) const override { return m_pCar && m_pCar->IsPointInside(x, y); }
  bool IsModelLoaded() const override { return m_pCar && m_pCar->IsLoaded(); }
  void OnContextReset() override {
    if (m_pCar) m_pCar->OnContextReset();
  }
  void SetModelPath(const tq7PWString& path) override {
    if (m_pCar) m_pCar->SetArchivePath(path);
  }
  void SaveState(TFollowCarState* out) const override {
    if (m_pCar) m_pCar->SaveState(out);
  }
  void RestoreState(const TFollowCarState& state) override {
    if (m_pCar) m_pCar->RestoreState(state);
  }
  CFollowCar* GetCar() const { return m_pCar; }

 private:
  CFollowCar* m_pCar;
  IFollowCarSource* m_pSource;
};
