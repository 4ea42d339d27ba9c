// The overview picture of a route for the application: the route still
// ahead, the track driven so far and markers for the track's ends and the
// destination, drawn in software into the caller's 16-bit pixels.
#pragma once
#include <vector>

#include "Platform/Imaging/SoftDrawContext16.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class CRouteDrawingData;

class CRouteSnapshot : public tq7Alloc {
 public:
  static const uint32 kFrameColour = 0xFFFFFFFF;
  static const uint32 kFirstTrackColour = 0xFFFF0000;
  static const uint32 kLastTrackColour = 0xFF0000FF;
  static const uint32 kDestinationColour = 0xFF00FF00;

  // route: not owned; null or not created draws only the track.
  explicit CRouteSnapshot(CRouteDrawingData* route);
  ~CRouteSnapshot();
  CRouteSnapshot(const CRouteSnapshot&) = delete;
  CRouteSnapshot& operator=(const CRouteSnapshot&) = delete;

  // Preferences: every operation returns 0.
  int32 SetLineWidth(int32 width);
  int32 GetLineWidth(int32& width) const;
  int32 SetOutlineWidth(int32 width);
  int32 GetOutlineWidth(int32& width) const;
  int32 SetRouteColours(uint32 colour, uint32 outline);
  int32 GetRouteColours(uint32& colour, uint32& outline) const;
  int32 SetTrackColours(uint32 colour, uint32 outline);
  int32 GetTrackColours(uint32& colour, uint32& outline) const;
  int32 SetBackground(bool transparent, uint32 colour);
  int32 GetBackground(bool& transparent, uint32& colour) const;

  // Draws the picture into the rectangle (x, y, w, h) of the caller's
  // W x H image of 16-bit pixels (rows of W pixels). Nothing is written
  // outside the image; false when there is nothing to draw into.
  bool Draw(uint16* pixels, int32 x, int32 y, int32 w, int32 h, int32 W, int32 H);
  // A position of the driven track, in degrees.
  void AddTrackPosition(double latitude, double longitude);
  void Layout();

  // The layout, for the application and tests.
  vec2i ToScreen(const vec2i& p) const;
  const recti& GetBounds() const { return m_Bounds; }
  float GetScaleX() const { return m_fScaleX; }
  float GetScaleY() const { return m_fScaleY; }
  int32 GetOffsetX() const { return m_nOffsetX; }
  int32 GetOffsetY() const { return m_nOffsetY; }
  const std::vector<vec2i>& GetTrack() const { return m_Track; }

 private:
  bool RouteCreated() const;
  bool Destination(vec2i& out) const;
  void DrawSegment(const vec2i& a, const vec2i& b, uint32 colour, uint32 outline);
  void DrawRoute();
  void DrawTrack();
  void DrawMarker(const vec2i& p, uint32 colour);

  // The 16-bit context with the picture's own clip (last row and column
  // included in both of its forms).
  class CContext : public tq7PSoftDrawContext16 {
   public:
    void ClipToPicture(const recti& picture);
  };

  int32 m_nWidth = 240, m_nHeight = 240;
  recti m_Bounds;
  int32 m_nMarginX = 10, m_nMarginY = 10;
  CRouteDrawingData* m_pRoute;
  CContext m_DC;
  float m_fScaleX = 0, m_fScaleY = 0;
  std::vector<vec2i> m_Track;
  int32 m_nOffsetX = 0, m_nOffsetY = 0;
  int32 m_nLineWidth = 2;
  int32 m_nOutlineWidth = 2;
  uint32 m_nRouteColour = 0xFF0000FF, m_nTrackColour = 0xFFFF0000;
  uint32 m_nRouteOutlineColour = 0xFF0000FF, m_nTrackOutlineColour = 0xFFFF0000;
  uint32 m_nBackgroundColour = 0xFFC08000;
  bool m_bTransparent = false;
  // the picture's top-left corner in the attached image while drawing
  vec2i m_Origin;
};
