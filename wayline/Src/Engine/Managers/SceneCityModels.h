// The scene's side of the 3D city models: the storage root, the current
// quadtree map and the tiles its loader shows, the map controller's camera
// and view tests, and the scene's redraw. The drawing goes to the renderer
// side set by the owner of the GL renderer; without one nothing is drawn
// and no model loads.
#pragma once
#include "Engine/MapRes/3DCityModels.h"
#include "Platform/DString.h"

class CSceneMgr;

class CSceneCityModelsHost : public ICityModelsHost, public tq7Alloc {
 public:
  explicit CSceneCityModelsHost(CSceneMgr* scene);
  void SetRenderer(ICityModelsRenderer* renderer) { m_pRenderer = renderer; }
  ICityModelsRenderer* GetRenderer() const { return m_pRenderer; }

  const wchar* GetStorageRoot() override;
  bool GetMapGeometry(recti& rect, int32& columns, int32& deepestLevel) override;
  bool IsBusy() override;
  float GetAltitude() override;
  vec2i GetCameraPosition() override;
  bool IsBoxVisible(const recti& box) override;
  bool IsBeyondRange(const recti& box, int32 range) override;
  void GetVisibleTiles(std::vector<TVisibleTile>& out) override;
  int32 GetTerrainMode() override;
  void RequestRedraw() override;

  uint32 CreateTexture(const tq7POffscreen& image) override {
    return m_pRenderer ? m_pRenderer->CreateTexture(image) : 0;
  }
  void DeleteTexture(uint32 id) override {
    if (m_pRenderer) m_pRenderer->DeleteTexture(id);
  }
  uint32 CreateVertexBuffer(const void* data, uint32 bytes) override {
    return m_pRenderer ? m_pRenderer->CreateVertexBuffer(data, bytes) : 0;
  }
  void DeleteVertexBuffer(uint32 id) override {
    if (m_pRenderer) m_pRenderer->DeleteVertexBuffer(id);
  }
  void BeginModels() override {
    if (m_pRenderer) m_pRenderer->BeginModels();
  }
  void EndModels() override {
    if (m_pRenderer) m_pRenderer->EndModels();
  }
  void DrawPart(uint32 buffer, uint32 texture, uint32 first, uint32 count, const vec2i& origin) override {
    if (m_pRenderer) m_pRenderer->DrawPart(buffer, texture, first, count, origin);
  }

 private:
  CSceneMgr* m_pScene;
  ICityModelsRenderer* m_pRenderer = nullptr;
  tq7PWString m_root;
};
