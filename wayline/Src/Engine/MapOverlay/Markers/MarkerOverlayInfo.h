// The description of an online marker overlay as the public interface
// hands it out: the overlay's id, name, own icon, marker levels, icon look
// and preview address, all from one entry of the service's overlay list.
// Also the two icon data providers that need no init data: the overlay's
// own icon and the engine's icon database.
#pragma once
#include <memory>
#include <vector>

#include "Engine/MapOverlay/Markers/OnlineMarker.h"
#include "Engine/MapOverlay/Markers/PreviewUrl.h"
#include "Engine/Utils/OverlayReplies.h"
#include "Engine/Utils/OverlaysOffboard.h"
#include "MarkerOverlayApi.h"

// One icon for every id: the overlay's own icon of the list entry.
class CEmbeddedIconDataProvider : public IIconRawDataProvider, public tq7Alloc {
 public:
  // Builds the icon data of a server format (3 PNG, 4 vector image, 5 JPEG)
  // from the bytes, replacing any earlier one; false for another format or
  // when the data cannot be made.
  bool SetIconData(uint8 serverFormat, const uint8* bytes, uint32 size);
  TSharedIcon GetIconRawData(uint16) override { return m_icon; }

 private:
  TSharedIcon m_icon;
};

// Icons of the engine's icon database: one shared record, set to the id
// last asked for (a holder sees the id change).
class CDatabaseIconDataProvider : public IIconRawDataProvider, public tq7Alloc {
 public:
  TSharedIcon GetIconRawData(uint16 iconId) override;

 private:
  std::shared_ptr<IconRawDataDB> m_icon;
};

class CMarkerOverlayInfo : public tq7Api::IMarkerOverlayInfo, public tq7Alloc {
 public:
  // The overlay's own icon's id among the marker icons.
  enum : uint16 { KOverlayIconId = 32768 };
  explicit CMarkerOverlayInfo(const OverlaysOffboard::OverlayInfo& info) : m_info(info) {}
  // A copy keeps the description; icon and templates are made again.
  CMarkerOverlayInfo(const CMarkerOverlayInfo& other) : tq7Api::IMarkerOverlayInfo(), tq7Alloc(), m_info(other.m_info) {}
  // Takes the other's description and shares its icon and templates.
  CMarkerOverlayInfo& operator=(const CMarkerOverlayInfo& other) {
    if (this == &other) return *this;
    m_info = other.m_info;
    m_icon = other.m_icon;
    m_details = other.m_details;
    m_preview = other.m_preview;
    return *this;
  }

  uint16_t GetId() const override { return m_info.id; }
  // The zoom level from which the markers show.
  int32_t GetZoomLevel() const override { return m_info.byte5; }
  // The single marker level and the level range; 255 (none) answered -1.
  int32_t GetLevel() const override { return Optional(m_info.optionalByte12); }
  int32_t GetMinLevel() const override { return Optional(m_info.optionalByte18); }
  int32_t GetMaxLevel() const override { return Optional(m_info.optionalByte19); }
  // The default marker size of the overlay's tiles.
  uint32_t GetIconWidth() const override { return m_info.number14; }
  uint32_t GetIconHeight() const override { return m_info.number15; }

  // The name in the current language when the list has one, else the
  // default name.
  void GetName(tq7Api::IString& out) const;
  // The overlay's own icon, made on first use (null while it cannot be:
  // the next call tries again).
  tq7Api::IMarkerIcon* GetIcon();
  // The fixed-size flag, the two look bytes, the drawing priority and the
  // thirteenth field of the entry.
  bool IsFixedSize() const { return m_info.flag7 != 0; }
  uint8 GetByte8() const { return m_info.byte8; }
  uint8 GetIconSize() const { return m_info.byte9; }
  uint16 GetPriority() const { return m_info.word10; }
  uint32 GetNumber13() const { return m_info.number13; }
  // The preview address of a position: 0, or -4 when none can be made.
  int32 GetPreviewAddress(tq7Api::IString& out, const tq7Api::ICoordinates& position, const TWindowSize& window);
  const OverlaysOffboard::OverlayInfo& GetOverlayInfo() const { return m_info; }
  // The two templates, made on first use (empty when they cannot be).
  TSharedPreviewUrlTemplate GetPreviewTemplate();
  TSharedPreviewUrlTemplate GetDetailsTemplate();

 private:
  static int32_t Optional(uint8 v) { return v == 255 ? -1 : int32_t(v); }
  static TSharedPreviewUrlTemplate MakeTemplate(TSharedPreviewUrlTemplate& holder, const OverlayReplies::TText& text);
  OverlaysOffboard::OverlayInfo m_info;
  MarkerIconWrapper m_icon;
  TSharedPreviewUrlTemplate m_details;
  TSharedPreviewUrlTemplate m_preview;
};

// The overlays the service offers, in the list reply's order.
typedef std::vector<CMarkerOverlayInfo> TOverlaysList;
typedef std::shared_ptr<TOverlaysList> TSharedOverlaysList;

class OverlaysListLoader {
 public:
  virtual ~OverlaysListLoader() {}
  // Fills the list from its source; true when it could be read.
  virtual bool Load(const TSharedOverlaysList& list) = 0;
};

// The overlays list of the cache file ("olst", format 1, then the list
// reply as received), decoded block by block with names in the language
// given. A file cut inside an entry keeps the entries before it.
class OverlaysListLoaderImpl : public OverlaysListLoader, private DecoderOverlayInfo::ISink {
 public:
  OverlaysListLoaderImpl(TSharedPath path, const TLanguageCode& language) : m_path(std::move(path)), m_language(language) {}
  bool Load(const TSharedOverlaysList& list) override;

 private:
  void OnEntry(DecoderOverlayInfo& entry) override;
  TSharedPath m_path;
  TLanguageCode m_language;
  TOverlaysList* m_pList = nullptr;
  bool m_full = false;
};
