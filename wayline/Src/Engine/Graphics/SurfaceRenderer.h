// The solid surfaces of the 3D map content as the scene owns them: the
// sun-light state of the scene (a fixed building light, the sun's direction
// from the map centre and the clock, the map service's sun-lighting
// settings), the per-frame vertex arena and the building walls' geometry.
// CSurfaceRendererHW draws them on the GL renderer.
#pragma once
#include "Platform/BlockAlloc.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Time.h"
#include "SearchSys/inc/Common/SunriseSunset.h"
#include <vector>

// What the surface renderer asks of the scene and the road-network services.
class ISurfaceHost {
 public:
  virtual ~ISurfaceHost() {}
  virtual void SetRedrawFlags(uint32 flags) = 0;
  // Bit 0: terrain.
  virtual uint32 Get3DDisplayFlags() = 0;
  // The colour in effect of layer 17 of the area layers (colour word).
  virtual uint32 GetWallLayerColour() = 0;
  // The map controller's dimmed-objects flag and the engine's transparency
  // byte of 3D objects.
  virtual bool AreObjectsDimmed() = 0;
  virtual uint8 GetObjectTransparency() = 0;
  // Zenith and azimuth in degrees; false when the position has none.
  virtual bool ComputeSunPosition(double latitude, double longitude, float altitude, int64 timeUs, double& zenith,
                                  double& azimuth) = 0;
};

// One building outline: points as int16 offsets from the item's origin, a
// height, a base altitude and its wall indices.
struct TBuildingOutline {
  std::vector<int16> offsets;  // x, y pairs
  uint16 pointCount = 0;          // low 15 bits count; the top bit is the item's
  uint16 height = 0;
  uint32 base = 0;
  std::vector<uint16> indices;
};

struct TBuildingOutlineItem {
  vec2i origin;
  std::vector<TBuildingOutline> outlines;
};

// One face of a landmark model: a convex polygon of count vertices of the
// model's vertex table, drawn as a fan.
struct TModelFace {
  std::vector<uint16> indices;
  std::vector<float> texCoords;  // u, v per vertex
  float normal[3] = {0, 0, 1};
  uint32 colour = 0xFFFFFFFFu;
};

// A textured 3D landmark model: its image (16-bit pixels, RGB 565 or RGBA
// 5551 with the alpha flag) until a texture is made from it, its vertex
// table (x, height, y triples) and its faces.
struct TLandmarkModel {
  int32 textureId = -1;
  int32 imageWidth = 0, imageHeight = 0;
  std::vector<uint16> image;
  bool alpha = false;
  std::vector<int32> vertices;
  uint32 base = 0;
  std::vector<TModelFace> faces;
};

class CSurfaceRenderer : public tq7Alloc {
 public:
  enum { kWallTextureWidth = 16, kWallTextureHeight = 256, kShadeTextureHeight = 128 };

  explicit CSurfaceRenderer(ISurfaceHost& host);
  virtual ~CSurfaceRenderer();
  CSurfaceRenderer(const CSurfaceRenderer&) = delete;
  CSurfaceRenderer& operator=(const CSurfaceRenderer&) = delete;

  // (Re)creates the vertex arenas; false when one cannot be had. Kinds of
  // surface renderer that keep more per frame start it here too.
  virtual bool Init();
  // The end of every frame that shows a map: the frame's vertex data goes
  // (the two sizes are not used).
  virtual bool EndFrame(uint32 width, uint32 height) = 0;
  // Draws the shadows queued for the frame.
  virtual void DrawShadows() = 0;

  void EnableSunLighting();
  void DisableSunLighting();
  void SetSunLightingMode(int32 mode);
  void SetSunLightingTime(const tq7PTime& time);
  bool IsSunLightingEnabled() const { return m_sunEnabled; }
  int32 GetSunLightingMode() const { return m_sunMode; }
  const tq7PTime& GetSunLightingTime() const { return m_sunTime; }
  // latitude and longitude in degrees.
  void UpdateSunDirection(double latitude, double longitude, float altitude);
  // The map service's night query: night at the place (degrees, metres)
  // and time (UTC) by the sun's rising and setting there.
  static bool IsNight(double latitude, double longitude, float altitude, const tq7PTime& when);
  // The same for a place as the public interfaces hand it over.
  static bool IsNight(const ISunPlace& where, const tq7PTime& when);
  const vec3& GetBuildingLight() const { return m_buildingLight; }
  const vec3& GetSunDirection() const { return m_sunDirection; }

  // The wall vertices of one outline into the vertex arena: (x, base, y)
  // and (x, base + height, y) per point; null when the base altitude lies
  // outside the window (terrain on) or the arena has no room. With terrain
  // off the base is 0.
  int32* BuildWallVertices(const TBuildingOutlineItem& item, const TBuildingOutline& o, uint32& vertices);
  // The shared (u, v) array of at least n vertices: v 1.0 at the bottom,
  // 1/512 at the top.
  const float* EnsureWallTexCoords(uint32 n);
  // 0xFFFFFFFF, 0xAAFFFFFF when dimmed, (a << 24) | 0xFFFFFF for a
  // transparency a other than 255.
  uint32 GetModelColour();
  // Blocks of the vertex arena in use (0 after the end of a frame).
  uint32 GetArenaBlockCount() const { return m_pArena ? m_pArena->GetBlockCount() : 0; }

  // 16 x 256 RGBA pixels of the wall texture for a colour word.
  static void BuildWallPixels(uint32 colour, uint8* out);
  // 16 x 128 grey pixels of the shade texture.
  static void BuildShadePixels(uint8* out);

 protected:
  ISurfaceHost& Host() { return m_host; }
  // Vertex-arena memory of the current frame; null when there is none.
  void* AllocFrame(uint32 bytes) { return m_pArena ? m_pArena->Alloc(bytes) : nullptr; }
  // Empties the vertex arena and the shared coordinates.
  void ResetFrame();

 private:
  ISurfaceHost& m_host;
  tq7PBlockAlloc* m_pArena = nullptr;
  bool m_sunEnabled = false;
  int32 m_sunMode = 0;
  tq7PTime m_sunTime;
  vec3 m_buildingLight;
  vec3 m_sunDirection;
  float* m_texCoords = nullptr;
  uint32 m_texCoordCapacity = 0;
};
