// The customisation values a map service keeps itself: the relative focus
// point, the zoom limits its camera controller reads, the turn-icon colours
// of its navigation view (published, with its night colours, to the guidance
// pictures while the service is current), two custom icons with their
// styles, a custom icon option and the scale-bar text. Colours are 32-bit
// RGBA values, red in the lowest byte.
#pragma once
#include "Engine/Standins/PublicApi.h"
#include "Platform/TQ7Types.h"

class CMapService;

class CMapServiceCustomization {
 public:
  struct TIconStyle {
    int32 value = -1;
    uint32 colour = 0xff000000u;
  };
  explicit CMapServiceCustomization(CMapService* service) : m_service(*service) {}
  // Releases the icon copies.
  ~CMapServiceCustomization();
  CMapServiceCustomization(const CMapServiceCustomization&) = delete;
  CMapServiceCustomization& operator=(const CMapServiceCustomization&) = delete;

  // Both fractions in [0, 1]: stored, 0; otherwise -12 and nothing stored.
  int32 SetRelativeFocusPoint(float x, float y);
  float GetRelativeFocusPointX() const { return m_fRelativeFocusX; }
  float GetRelativeFocusPointY() const { return m_fRelativeFocusY; }

  // Levels 0 to the service's highest (95): stored, 0; others -12. Neither
  // checks the other limit.
  int32 SetMinZoomLevel(int32 level);
  int32 GetMinZoomLevel() const { return m_nMinZoomLevel; }
  int32 SetMaxZoomLevel(int32 level);
  int32 GetMaxZoomLevel() const { return m_nMaxZoomLevel; }

  // The turn icons' colours from now on: the fourth as their first colour,
  // the third as their second, and so on.
  void SetTurnIconColors(uint32 first, uint32 second, uint32 third, uint32 fourth);
  bool UsesDefaultTurnIconColors() const { return m_bDefaultTurnIconColors; }
  // The colours the turn icons draw with, first to fourth: the set ones, or
  // the built-in ones of day or night colours.
  void GetTurnIconColorsInUse(uint32 out[4]) const;
  // Hands the night flag and the turn-icon colours to the guidance pictures
  // (when the service is current).
  void PublishStyle() const;

  // Copies of the icons (their clone), each replacing and releasing the
  // previous copy; the copy, or null when it cannot be made.
  tq7Api::IIcon* SetFirstCustomIcon(const tq7Api::IIcon& icon) { return Keep(m_pFirstCustomIcon, icon); }
  tq7Api::IIcon* SetSecondCustomIcon(const tq7Api::IIcon& icon) { return Keep(m_pSecondCustomIcon, icon); }
  tq7Api::IIcon* GetFirstCustomIcon() const { return m_pFirstCustomIcon; }
  tq7Api::IIcon* GetSecondCustomIcon() const { return m_pSecondCustomIcon; }
  void SetFirstCustomIconStyle(int32 value, uint32 colour) { m_FirstCustomIconStyle = TIconStyle{value, colour}; }
  void SetSecondCustomIconStyle(int32 value, uint32 colour) { m_SecondCustomIconStyle = TIconStyle{value, colour}; }
  const TIconStyle& GetFirstCustomIconStyle() const { return m_FirstCustomIconStyle; }
  const TIconStyle& GetSecondCustomIconStyle() const { return m_SecondCustomIconStyle; }
  void SetCustomIconOption(int32 option) { m_nCustomIconOption = option; }
  int32 GetCustomIconOption() const { return m_nCustomIconOption; }

  // The scale bar's text font and placement (0, 2 or other), once set;
  // cleared with the view state.
  void SetScaleBarText(int32 font, int32 align);
  bool IsScaleBarTextSet() const { return m_bScaleBarTextSet; }
  int32 GetScaleBarFont() const { return m_nScaleBarFont; }
  int32 GetScaleBarTextAlign() const { return m_nScaleBarTextAlign; }
  void ResetScaleBarText() { m_bScaleBarTextSet = false; }

 private:
  static tq7Api::IIcon* Keep(tq7Api::IIcon*& slot, const tq7Api::IIcon& icon);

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
};
