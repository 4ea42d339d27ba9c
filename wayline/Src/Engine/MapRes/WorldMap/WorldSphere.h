// The globe: the earth as a textured sphere of radius 50 with an
// atmosphere halo behind it, drawn when the camera is high above the map.
// Its own camera follows the map camera so that at the globe altitude the
// globe shows the width the flat map showed. City names are placed on the
// side facing the viewer, and a screen point maps back to longitude and
// latitude. A point at latitude p and longitude l lies in the direction
// (cos p sin l, cos p cos l, sin p): +z north, longitude 0 on +y.
//
// Render thread only.
#pragma once
#include <deque>
#include <vector>

#include "Engine/Graphics/OpenGLStatus.h"
#include "Engine/MapRes/WorldMap/SquareData.h"
#include "Platform/Periphery/Mat3.h"

class CWorldSphere : public IOpenGLStatus {
 public:
  enum : int32 {
    kNoTexture = -1,
    kNotLoaded = -2,
    kNoBuffer = -1,
    kNoPosition = 0x7FFFFFFF,
    kTextureError = -36,
    kBufferErrorType = 31,
  };
  enum : uint32 { kSegments = 60, kShown = 1, kHanded = 2 };

  // The renderer side of the drawing: the globe's textures from resource
  // files, its matrices, light, and the earth's strip and the halo's
  // triangles. The scene hands the drawing to the canvas its GL side
  // attached.
  class ICanvas {
   public:
    // A texture from a JPEG or PNG file; kNoTexture on failure.
    virtual int32 LoadTextureFile(const tq7PWString& path, bool png, uint32 bits) = 0;
    virtual void SetMatrices(const float projection[16], const float view[16]) = 0;
    virtual void BindTexture(int32 id) = 0;
    // on: the earth, lit from direction (pointing to the light); off: the
    // halo, blended over what is drawn.
    virtual void SetLight(bool on, const vec3& direction) = 0;
    virtual void DrawStrip(const float* positions, const float* normals, const float* uv, uint32 n) = 0;
    virtual void DrawTriangles(const vec3* corners, const vec2* uv, const uint16* indexes, uint32 nIndexes) = 0;

   protected:
    ~ICanvas() {}
  };

  // What the globe needs of the scene, its map controller, camera and renderer
  // (the drawing as the canvas's).
  class IScene : public ICanvas {
   public:
    virtual void GetResourceBase(tq7PWString& path) = 0;
    virtual void SetEngineError(int32 code) = 0;
    virtual bool HasController() = 0;
    virtual float GlobeAltitude() = 0;
    virtual float Altitude() = 0;
    virtual float MaxAltitude() = 0;
    // The camera's half angles of the vertical field of view (degrees) and
    // its four half-angle tangents.
    virtual void HalfAngles(float& up, float& down) = 0;
    virtual void HalfAngleTangents(float& left, float& right, float& up, float& down) = 0;
    virtual vec2i CameraPosition() = 0;
    virtual float RotationAngle() = 0;  // radians
    virtual recti Viewport() = 0;
    virtual float MapViewHeight() = 0;
    virtual vec3 LightDirection() = 0;
    // Vertex buffers, where the renderer keeps the mesh in GPU buffers (it
    // draws from client memory otherwise): an upload (kNoBuffer on
    // failure), a deletion, and the strip drawn from three buffers.
    virtual bool UsesVertexBuffers() { return false; }
    virtual int32 CreateVertexBuffer(const float*, uint32) { return kNoBuffer; }
    virtual void DeleteVertexBuffer(int32) {}
    virtual void DrawBufferStrip(int32, int32, int32, uint32) {}
    virtual void RecordEngineError(int32) {}
    // Labels: the globe's are dropped / one is handed over.
    virtual void CleanLabels() = 0;
    virtual void AddLabel(uint32 index, const tq7PWString& name, int32 population) = 0;

   protected:
    ~IScene() {}
  };

  struct TLabel {
    int32 x = 0, y = 0;
    float sx = 0, sy = 0;
    tq7PWString name;
    int32 population = 0;
    uint32 flags = 0;
  };

  CWorldSphere() {}
  ~CWorldSphere() override {}
  CWorldSphere(const CWorldSphere&) = delete;
  CWorldSphere& operator=(const CWorldSphere&) = delete;

  bool Init(IScene* scene);
  bool LateInit() { return true; }
  void SetActive(bool on);
  bool IsActive() const { return m_bActive; }
  bool Culling();
  // The sphere's view (eye, axes, viewport) taken from the controller's
  // camera, as the culling takes it; false below the globe altitude.
  bool PrepareView();
  bool Render();
  void CollectLabels();
  bool TransformToWorld(const vec2i& screen, vec2i& world) const;
  bool IsOnGlobe(const vec2i& screen) const;
  // A map point on the screen through the globe; false when it lies on
  // the far side.
  bool ProjectPoint(const vec2i& map, vec2& screen) const;
  bool GenerateSphere(const vec3& centre, float radius, uint32 n);
  // Builds the mesh and uploads it into three GPU buffers (once); the
  // arrays are freed afterwards, also after a failure.
  bool GenerateVBO();
  typedef int32 TBuffers[3];  // positions, normals, texture coordinates
  const TBuffers& Buffers() const { return m_Buffers; }
  void OnContextReset() override;
  // The labels from the world data's globe nodes.
  bool SetLabels(const CSquareData::TNodes& nodes);

  uint32 VertexCount() const { return m_nVertices; }
  const std::vector<float>& Positions() const { return m_Positions; }
  const std::vector<float>& TexCoords() const { return m_TexCoords; }
  float EyeDistance() const { return m_fEyeDistance; }
  int32 ScreenRadius() const { return m_nScreenRadius; }
  bool LabelsShown() const { return m_bLabelsShown; }
  bool LowQualityTexture() const { return m_bLowQuality; }
  std::deque<TLabel>& Labels() { return m_Labels; }
  const vec3* Atmosphere() const { return m_Atmosphere; }
  static vec3 Direction(int32 x, int32 y);

 private:
  bool CameraStep();
  bool ProjectLabel(TLabel& l) const;

  std::deque<TLabel> m_Labels;
  IScene* m_pScene = nullptr;
  bool m_bActive = false;
  bool m_bLabelsShown = false;
  uint32 m_nActivations = 0;
  bool m_bLowQuality = false;
  int32 m_nEarthTexture = kNotLoaded, m_nAtmosphereTexture = kNotLoaded;
  std::vector<float> m_Positions, m_Normals, m_TexCoords;
  uint32 m_nVertices = 0;
  TBuffers m_Buffers = {kNoBuffer, kNoBuffer, kNoBuffer};
  float m_fRadius = 50.0f;
  float m_fEyeDistance = 50.0f;
  vec3 m_Atmosphere[4];
  float m_Projection[16] = {}, m_View[16] = {}, m_ViewProjection[16] = {};
  vec3 m_ViewDir, m_East, m_Up, m_Forward, m_Eye;
  // The inverse of the view's rotation: view-space directions to globe
  // coordinates. All zero until a view is prepared, so that no screen ray
  // meets the globe before.
  mat3 m_ViewToGlobe = {};
  int32 m_nScreenRadius = 0;
  recti m_Viewport;
  float m_fHorizonRadius = 50.0f, m_fHorizonDistance = 0.0f;
};
