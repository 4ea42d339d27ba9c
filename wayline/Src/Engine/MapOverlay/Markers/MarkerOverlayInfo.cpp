/*
 * Turns one entry of the service's overlay list into what the engine asks of it, and reads a whole
 * list from the cache file. The icon and both address templates are built from the entry's raw
 * fields on demand and kept only when the build succeeds. Load checks the file's header and feeds
 * its blocks to a decoder, which hands finished entries back through OnEntry. The two share the
 * target list and the full flag while a Load runs.
 */
#include "Engine/MapOverlay/Markers/MarkerOverlayInfo.h"

#include <cstring>
#include <new>

#include "Platform/Files/BuffBinFile.h"
#include "Platform/Internet/StructureDecoder.h"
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
  // The new icon replaces the old one only here, after the copy, so any failure above leaves the
  // earlier icon in use.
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
  // The length is tested before the first character is read. A translation that holds nothing but
  // a terminator also falls back to the default name.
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

void OverlaysListLoaderImpl::OnEntry(DecoderOverlayInfo& entry) {
  // One block may still deliver entries after memory ran out; they are ignored until Load sees
  // m_full and stops.
  if (m_full || !m_pList) return;
  try {
    m_pList->push_back(CMarkerOverlayInfo(entry));
  } catch (const std::bad_alloc&) {
    m_full = true;
  }
}

// Entries are appended: the list is not emptied first, and after a failure it keeps those already
// decoded.
bool OverlaysListLoaderImpl::Load(const TSharedOverlaysList& list) {
  TQ7_ASSERT_TEXT(list.get() != nullptr, "overlaysList.get() != NULL");
  if (!list || !m_path || m_path->IsEmpty()) return false;
  tq7PBuffBinFile file;
  if (!file.Open(m_path->GetString(), 2, 4096, 0)) return false;
  uint32 magic = 0, version = 0;
  // The first letter takes the lowest byte, which makes the constant 0x74736C6F.
  const uint32 kListMagic = uint32('o') | uint32('l') << 8 | uint32('s') << 16 | uint32('t') << 24;
  if (!file.ReadUInt32(&magic) || magic != kListMagic || !file.ReadUInt32(&version) || version != 1) return false;
  m_pList = list.get();
  m_full = false;
  DecoderOverlayInfo entry(this);
  entry.preferredLanguage = m_language;
  StructureDecoder<DecoderOverlayInfo> decoder(&entry);
  uint8 block[1024];
  bool ok = true;
  for (;;) {
    const uint32 got = file.Read(block, sizeof block);
    if (got == 0) break;
    // An entry may cross from one 1024-byte block into the next, so decoder and entry live outside
    // the loop and carry their state over.
    TDecodeInput in{block, block + got};
    while (in.pos < in.end && decoder.Decode(in)) {
    }
    // Bytes left in the block mean that the decoder gave up early, which counts as a failure like
    // an error or a full list.
    if (decoder.HasError() || in.pos != in.end || m_full) {
      TQ7_ASSERT_TEXT(false, "false");
      ok = false;
      break;
    }
  }
  m_pList = nullptr;
  return ok;
}
