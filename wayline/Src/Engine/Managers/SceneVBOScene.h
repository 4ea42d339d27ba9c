// The scene's side of the map vertex-buffer builders: road and area layer
// visibility from the layer manager, line widths from the render style,
// road and area colours from the scene's layer colour cache, tile visibility
// from the map controller, and the renderer that owns the builder thread.
#pragma once
#include "Engine/MapRes/LineOutline.h"
#include "Engine/MapRes/MapVBO.h"

class CLayerMgr;
class CRenderStyleMgr;
class CMapController;

class CSceneVBOScene : public IVBOScene {
 public:
  // Entries of the scene's layer colour cache (filled by its layer colour
  // load): the marked casing colour, the tunnel colour, the road colours of
  // the first and second set and the 16 area colours.
  enum {
    kMarkedCasingColour = 0,
    kTunnelColour = 1,
    kRoadFirstSet = 2,
    kRoadSecondSet = 13,
    kAreaColours = 24,
    kColourCount = 40,
  };
  struct TParts {
    IVBORenderer* renderer = nullptr;
    const CLayerMgr* layers = nullptr;      // null: every layer shown
    const CRenderStyleMgr* styles = nullptr;  // null: widths 0
    const uint32* colours = nullptr;        // kColourCount entries; null: black
    const CMapController* controller = nullptr;  // null: every tile visible
    int32 levels = 0;                       // the map's quadtree level count
    uint32 satelliteMode = 0;               // bit 0 elevation drawing, bit 1 satellite imagery
    bool satelliteReady = false;            // the satellite data hold a data set
    uint8 mapAlpha = 255;
    int32 displayVariant = 0;
    bool onlineConnected = false;          // the online map service is connected
    bool placeholdersSuppressed = false;   // application variant 16: no waiting pattern
    int32 viewMode = 0;                    // the map camera's mode
    double unitsPerPixel = 1.0;            // map units a screen pixel
    bool pitchZero = false;                // the camera looks straight down
    IStreetArrowCanvas* arrows = nullptr;   // the map's one-way arrows (null: the map drawing's own)
    IBuildingTextures* buildingTextures = nullptr;  // null: untextured building blocks
  };

  CSceneVBOScene() { m_tables.SetLongitudeScale(1.f); }
  void SetParts(const TParts& parts) { m_parts = parts; }
  const TParts& GetParts() const { return m_parts; }

  IVBORenderer* GetVBORenderer() override { return m_parts.renderer; }
  bool IsLayerVisible(int32 group, int32 index) override;
  bool IsElevationMode() override { return (m_parts.satelliteMode & 1u) != 0; }
  bool IsSatelliteShown() override { return (m_parts.satelliteMode & 2u) != 0 && m_parts.satelliteReady; }
  uint8 GetGlobalMapAlpha() override { return m_parts.mapAlpha; }
  float GetLineWidth(int32 group, int32 index, int32 flag) override;
  CLineTables& GetLineTables() override { return m_tables; }
  uint32 GetRoadColour(int32 kind, int32 cls) override;
  uint32 GetAreaColour(int32 pass) override;
  bool IsRectVisible(const recti& rect) override;
  int32 GetQTreeLevels() override { return m_parts.levels; }
  int32 GetDisplayVariant() override { return m_parts.displayVariant; }
  bool IsOnlineConnected() override { return m_parts.onlineConnected; }
  bool ArePlaceholdersSuppressed() override { return m_parts.placeholdersSuppressed; }
  int32 GetViewMode() override { return m_parts.viewMode; }
  double GetMapUnitsPerPixel() override { return m_parts.unitsPerPixel; }
  bool IsPitchZero() override { return m_parts.pitchZero; }
  IBuildingTextures* GetBuildingTextures() override { return m_parts.buildingTextures; }

 private:
  uint32 Colour(int32 entry) const;
  TParts m_parts;
  CLineTables m_tables;
};
