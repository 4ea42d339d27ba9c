// The markers of the online overlays as public markers, and their icons
// drawn from the overlay's icon data into any bitmap.
#pragma once
#include <memory>

#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayStorage.h"
#include "Engine/MapOverlay/Markers/PreviewUrl.h"
#include <BitmapApi.h>
#include "MarkerApi.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

// Gives the icon data of an icon id (the overlay's init data, a reply's own
// init section or the icon database).
class IIconRawDataProvider {
 public:
  virtual ~IIconRawDataProvider() {}
  virtual TSharedIcon GetIconRawData(uint16 iconId) = 0;
};
typedef std::shared_ptr<IIconRawDataProvider> TSharedIconProvider;

class MarkerIconWrapper : public tq7Api::IMarkerIcon {
 public:
  enum : uint16 { KInvalidIconId = 0xFFFF };
  uint16_t GetIconId() const override { return m_iconId; }
  // Into the target at its own size and depth: 0, -11 no data, -14 no
  // working image, -5 no engine icon of a POI category, -21 the data cannot
  // be drawn, -4 an unknown type. The target is written only from a drawn
  // or cleared image.
  int Draw(tq7Api::IBitmap& target) override;
  void Set(TSharedIconProvider provider, uint16 iconId);
  bool IsValid() const { return m_provider && m_iconId < KInvalidIconId; }

 private:
  TSharedIconProvider m_provider;
  uint16 m_iconId = KInvalidIconId;
};

class OnlineMarker : public tq7Api::IMarker, public tq7Alloc {
 public:
  uint64_t GetId() const override { return m_id; }
  const TSize* GetIconSize() const override { return &m_size; }
  uint16_t GetShortValue() const override { return m_shortValue; }
  const tq7Api::ICoordinates& GetCoordinates() const override { return m_coordinates; }
  const tq7Api::IString& GetName() const override { return m_name; }
  tq7Api::IMarkerIcon* GetIcon() override { return m_icon.IsValid() ? &m_icon : nullptr; }
  const tq7Api::IList<float>* GetValues() const override { return m_values.Count() ? &m_values : nullptr; }
  const tq7Api::IString& GetPreviewUrl(int favourite, int64_t lbsCommandsMask, const TWindowSize* window) override;
  void Release() override { delete this; }

  void SetId(uint64 id) { m_id = id; }
  // Both in 1/100000 degree.
  void SetPosition(int32 latitude, int32 longitude);
  void SetIcon(const MarkerIconWrapper& icon) { m_icon = icon; }
  void SetName(const tq7PAString& utf8);
  void SetPreviewUrl(const tq7PAString& utf8);
  void SetPreviewUrlTemplate(TSharedPreviewUrlTemplate text) { m_template = std::move(text); }
  template <typename List>
  void SetValues(const List& values) {
    for (uint32 i = 0; i < values.size(); ++i) m_values.Add(static_cast<float>(values[i]));
  }
  void SetSize(uint32 width, uint32 height) { m_size = TSize{width, height}; }
  void SetShortValue(uint16 value) { m_shortValue = value; }

 private:
  uint64 m_id = 0;
  TSize m_size{0, 0};
  uint16 m_shortValue = 0;
  tq7ApiImpl::TCoordinates m_coordinates;
  tq7ApiImpl::TStringImpl m_name;
  MarkerIconWrapper m_icon;
  TSharedPreviewUrlTemplate m_template;
  tq7ApiImpl::TStringImpl m_previewUrl;
  tq7ApiImpl::TSimpleTypeList<float> m_values;
};
