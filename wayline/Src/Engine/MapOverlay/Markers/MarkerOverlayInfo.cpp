#include "Engine/MapOverlay/Markers/MarkerOverlayInfo.h"

#include <cstring>
#include <new>

#include "Platform/System.h"

bool CEmbeddedIconDataProvider::SetIconData(uint8 serverFormat, const uint8* bytes, uint32 size) {
  std::shared_ptr<IconRawDataWriteApi> icon(new IconRawDataWriteApi());
  if (!icon) {
    TQ7_ASSERT_TEXT(false, "false");
    return false;
  }
  const uint32 type = IconRawData::TypeOfServerFormat(serverFormat);
  if (type == IconRawData::kNone) return false;
  icon->SetType(type);
  if (size == 0 || !bytes || !icon->Allocate(size)) {
    TQ7_ASSERT_TEXT(false, "false");
    return false;
  }
  std::memcpy(icon->GetWritableData(), bytes, size);
  m_icon = icon;
  return true;
}

TSharedIcon CDatabaseIconDataProvider::GetIconRawData(uint16 iconId) {
  if (!m_icon) m_icon.reset(new IconRawDataDB());
  if (!m_icon) return TSharedIcon();
  m_icon->SetIconId(iconId);
  return m_icon;
}

void CMarkerOverlayInfo::GetName(tq7Api::IString& out) const {
  const OverlayReplies::TText& name =
      m_info.translatedName.GetDataLength() && m_info.translatedName.GetString()[0] ? m_info.translatedName : m_info.name;
  out.AssignUtf8(name.GetDataLength() ? name.GetString() : "", int(name.GetDataLength()));
}

tq7Api::IMarkerIcon* CMarkerOverlayInfo::GetIcon() {
  if (m_icon.IsValid()) return &m_icon;
  std::shared_ptr<CEmbeddedIconDataProvider> provider(new CEmbeddedIconDataProvider());
  if (provider && provider->SetIconData(m_info.iconFormat, m_info.iconData.data(), m_info.iconData.size()))
    m_icon.Set(provider, KOverlayIconId);
  return m_icon.IsValid() ? &m_icon : nullptr;
}

TSharedPreviewUrlTemplate CMarkerOverlayInfo::MakeTemplate(TSharedPreviewUrlTemplate& holder,
                                                           const OverlayReplies::TText& text) {
  if (holder) return holder;
  // An entry without the template has none.
  if (text.GetDataLength() == 0) return holder;
  TSharedPreviewUrlTemplate made(new PreviewUrlTemplate());
  if (made && made->SetText(text)) holder = made;
  return holder;
}

TSharedPreviewUrlTemplate CMarkerOverlayInfo::GetPreviewTemplate() { return MakeTemplate(m_preview, m_info.text16); }

TSharedPreviewUrlTemplate CMarkerOverlayInfo::GetDetailsTemplate() { return MakeTemplate(m_details, m_info.text11); }

int32 CMarkerOverlayInfo::GetPreviewAddress(tq7Api::IString& out, const tq7Api::ICoordinates& position,
                                            const TWindowSize& window) {
  TSharedPreviewUrlTemplate text = GetPreviewTemplate();
  if (!text) return -4;
  tq7PWString address;
  if (!BuildPositionPreviewUrl(*text, address, position.GetLatitude(), position.GetLongitude(), window)) return -4;
  out.Assign(address.GetString(), int(address.GetLength()));
  return 0;
}
