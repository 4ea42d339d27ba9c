// A map service's customisation interface and the values it keeps itself:
// the relative focus point, the zoom limits its camera controller reads, the
// turn-icon colours of its navigation view (published, with its night
// colours, to the guidance pictures while the service is current), two
// custom icons with their styles, a custom icon option, the scale-bar text
// and the surface time. The operations on the view's engine objects (camera
// controller, surface renderer, horizon) need a rendering context and run
// with the service current. Colours are 32-bit RGBA values, red in the
// lowest byte.
#pragma once
#include "Engine/ApiImpl/LandmarkValues.h"
#include <IconApi.h>
#include <MapServiceApi.h>
#include "MapCustomizationApi.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

class CMapService;
class CNavigationArrow;

class CMapServiceCustomization : public tq7Api::IMapCustomization {
 public:
  struct TIconStyle {
    int32 value = -1;
    uint32 colour = 0xff000000u;
  };
  explicit CMapServiceCustomization(CMapService* service) : m_service(*service) {}
  // Releases the icon copies.
  ~CMapServiceCustomization() override;
  CMapServiceCustomization(const CMapServiceCustomization&) = delete;
  CMapServiceCustomization& operator=(const CMapServiceCustomization&) = delete;

  // Both fractions in [0, 1]: stored, 0; otherwise -12 and nothing stored.
  int32 SetRelativeFocusPoint(float x, float y) override;
  float GetRelativeFocusPointX() override { return m_fRelativeFocusX; }
  float GetRelativeFocusPointY() override { return m_fRelativeFocusY; }

  // Levels 0 to the service's highest (95): stored, 0; others -12. Neither
  // checks the other limit.
  int32 SetMinZoomLevel(int32 level) override;
  int32 GetMinZoomLevel() override { return m_nMinZoomLevel; }
  int32 GetMinZoomLevel() const { return m_nMinZoomLevel; }
  int32 SetMaxZoomLevel(int32 level) override;
  int32 GetMaxZoomLevel() override { return m_nMaxZoomLevel; }
  int32 GetMaxZoomLevel() const { return m_nMaxZoomLevel; }

  // The turn icons' colours from now on: the fourth as their first colour,
  // the third as their second, and so on.
  void SetTurnIconColors(const tq7Api::TRgba& first, const tq7Api::TRgba& second, const tq7Api::TRgba& third,
                         const tq7Api::TRgba& fourth) override;
  bool UsesDefaultTurnIconColors() const { return m_bDefaultTurnIconColors; }
  // The colours the turn icons draw with, first to fourth: the set ones, or
  // the built-in ones of day or night colours.
  void GetTurnIconColorsInUse(uint32 out[4]) const;
  // Hands the night flag and the turn-icon colours to the guidance pictures
  // (when the service is current).
  void PublishStyle() const;

  // Copies of the icons (their clone), each replacing and releasing the
  // previous copy; the copy, or null when it cannot be made.
  tq7Api::IIcon* SetFirstCustomIcon(const tq7Api::IIcon& icon) override { return Keep(m_pFirstCustomIcon, icon); }
  tq7Api::IIcon* SetSecondCustomIcon(const tq7Api::IIcon& icon) override { return Keep(m_pSecondCustomIcon, icon); }
  tq7Api::IIcon* GetFirstCustomIcon() const { return m_pFirstCustomIcon; }
  tq7Api::IIcon* GetSecondCustomIcon() const { return m_pSecondCustomIcon; }
  void SetFirstCustomIconStyle(int32 value, const tq7Api::TRgba& colour) override {
    m_FirstCustomIconStyle = TIconStyle{value, colour};
  }
  void SetSecondCustomIconStyle(int32 value, const tq7Api::TRgba& colour) override {
    m_SecondCustomIconStyle = TIconStyle{value, colour};
  }
  int32 GetFirstCustomIconValue() const { return m_FirstCustomIconStyle.value; }
  tq7Api::TRgba GetFirstCustomIconColor() const { return m_FirstCustomIconStyle.colour; }
  int32 GetSecondCustomIconValue() const { return m_SecondCustomIconStyle.value; }
  tq7Api::TRgba GetSecondCustomIconColor() const { return m_SecondCustomIconStyle.colour; }
  const TIconStyle& GetFirstCustomIconStyle() const { return m_FirstCustomIconStyle; }
  const TIconStyle& GetSecondCustomIconStyle() const { return m_SecondCustomIconStyle; }
  void SetCustomIconOption(int32 option) override { m_nCustomIconOption = option; }
  int32 GetCustomIconOption() const { return m_nCustomIconOption; }

  // The scale bar's text font and placement (0, 2 or other), once set;
  // cleared with the view state.
  void SetScaleBarText(int32 font, int32 align) override;
  bool IsScaleBarTextSet() const { return m_bScaleBarTextSet; }
  int32 GetScaleBarFont() const { return m_nScaleBarFont; }
  int32 GetScaleBarTextAlign() const { return m_nScaleBarTextAlign; }
  void ResetScaleBarText() { m_bScaleBarTextSet = false; }

  // ---- The view's engine objects.
  void SetScreenFocusPoint(const tq7Api::TXy& point) override;
  tq7Api::TXy GetScreenFocusPoint() override;
  // Enable 1: the sun lighting on with the value as its mode; other values
  // off. Redraws when either changed.
  void SetSurfaceRendering(int32 enable, int32 value) override;
  void SetSurfaceTime(const tq7Api::ITime& time) override;
  const tq7Api::ITime& GetSurfaceTime() override;
  void CustomizationReserved1() override {}
  void CustomizationReserved2() override {}
  void CustomizationReserved3() override {}
  void CustomizationReserved4() override {}
  void SetMapFadeLine(int32 enable, const tq7Api::TXy& from, const tq7Api::TXy& to) override;
  int32 SetMapFadeTransparency(uint32 fromPercent, uint32 toPercent) override;
  void GetMapFadeTransparency(uint32& fromPercent, uint32& toPercent) override;
  void SetHorizonVisible(bool visible) override;
  // The replay of the three values kept before the view had a controller
  // (the service's pending mask bits 16, 32 and 64 in that order).
  void ApplyFadeLine(int32 enable, const vec2i& from, const vec2i& to);
  void ApplyFadeTransparency(uint32 fromPercent, uint32 toPercent);
  // Mode 1 or 2 sets the scene's navigation view, 0 clears it (a change
  // redraws).
  void SetNavigationViewMode(int32 mode) override;
  int32 GetNavigationArrowType() override;
  void SetGpsTexture(const tq7Api::IIcon&, const tq7Api::IIcon&, const tq7Api::IIcon&, const tq7Api::IIcon&,
                     const tq7Api::IIcon&, const tq7Api::IIcon&, const tq7Api::IIcon&,
                     const tq7Api::IIcon&) override;
  void SetPositionCursorIcon(const tq7Api::IIcon& icon, const tq7Api::TSize& size) override;
  void SetHorizonColors(tq7Api::TRgba first, tq7Api::TRgba second) override;
  int32 SetNavigationArrowOffset(const tq7Api::TXy& offset) override;
  tq7Api::TXy GetNavigationArrowOffset() override;
  void SetSceneDisplaySwitch(bool on) override;
  bool GetSceneDisplaySwitch() override;
  void SetCompassIcons(const tq7Api::IIcon* first, const tq7Api::IIcon* second) override;
  void SetCompassIcons(const tq7Api::IIcon& first, const tq7Api::IIcon& second) override {
    static_cast<tq7Api::IMapCustomization*>(this)->SetCompassIcons(&first, &second);
  }
  // Kinds 0 to 3 (others: 0, nothing set).
  tq7Api::TRgba GetRouteLineColor(int32 kind) override;
  void SetRouteLineColor(int32 kind, const tq7Api::TRgba& colour) override;
  // The camera's far drawing distance scaled; kept (pending bit 64) until
  // the view has a controller.
  void SetViewDepthFactor(float factor);

 private:
  static tq7Api::IIcon* Keep(tq7Api::IIcon*& slot, const tq7Api::IIcon& icon);
  CNavigationArrow* Arrow() const;

  CMapService& m_service;
  float m_fRelativeFocusX = 0.5f, m_fRelativeFocusY = 0.5f;
  int32 m_nMinZoomLevel = 0;
  int32 m_nMaxZoomLevel = 95;
  uint32 m_TurnIconColors[4] = {0, 0, 0, 0};
  bool m_bDefaultTurnIconColors = true;
  tq7Api::IIcon* m_pFirstCustomIcon = nullptr;
  tq7Api::IIcon* m_pSecondCustomIcon = nullptr;
  TIconStyle m_FirstCustomIconStyle, m_SecondCustomIconStyle;
  int32 m_nCustomIconOption = 0;
  bool m_bScaleBarTextSet = false;
  int32 m_nScaleBarFont = 0;
  int32 m_nScaleBarTextAlign = 0;
  tq7ApiImpl::TTimeImpl m_SurfaceTime;
};
