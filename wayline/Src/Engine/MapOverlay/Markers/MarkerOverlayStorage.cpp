/*
 * Holds the icons and descriptions of online overlays, in memory or in an indexed init file, and
 * writes the cache files for tiles, the overlay list and update times. The three writer classes
 * are used in the order Begin, add or write, Finish. Each file starts with a "fail" magic, which
 * is replaced by the real one only after the content has been flushed, so a file cut short is not
 * taken for a complete one. Failed writes often request a storage clean-up, which runs later from
 * a timer.
 */
#include "Engine/MapOverlay/Markers/MarkerOverlayStorage.h"

#include "Engine/Managers/SceneMgr.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Internet/BinMemOutputStream.h"
#include "Platform/Internet/StructureDecoder.h"
#include "Platform/Internet/StructureEncoder.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/System.h"
#include "Platform/Timers.h"

namespace {

// The mark of an unfinished file. Load and IsComplete look for their own magic, so they refuse a
// file that still begins with this one.
constexpr uint32 kFail = OverlayMagic("fail");
constexpr uint32 kInitMagic = OverlayMagic("oinf");
constexpr uint32 kTileMagic = OverlayMagic("otil");
constexpr uint32 kListMagic = OverlayMagic("olst");
constexpr uint32 kUpdateMagic = OverlayMagic("oupd");
// An entry is a 2-byte code, a 4-byte offset and a 4-byte size.
constexpr uint32 kTocEntrySize = 10;
constexpr uint32 kFileBuffer = 4096;

// Exists is tested first because the clean-up comes from a timer and looks for the scene only
// then, when the static data may be gone.
CSceneMgr* Scene() { return CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr; }

void RunStorageCleanUp() {
  if (CSceneMgr* scene = Scene()) scene->GetOnlineDataStorage().CleanUp();
}

bool HasPath(const TSharedPath& path) { return path && !path->IsEmpty(); }

}  // namespace

void RequestStorageCleanUp() { tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(&RunStorageCleanUp)); }

// ---------------------------------------------------------------------------
// Icons

IconRawData::~IconRawData() {
  // Data of the kPoiCategory type is not owned by the icon, so it must not be freed here.
  if (m_type != kPoiCategory && m_Data) TQ7Free(m_Data);
}

uint32 IconRawData::TypeOfServerFormat(uint32 serverFormat) {
  switch (serverFormat) {
    case 3: return kPng;
    case 4: return kCvg;
    case 5: return kJpeg;
    default: return kNone;
  }
}

// Works once per object: a second call fails and leaves the first buffer in place. Size 0 is
// refused, so success always means there is a buffer to write to.
bool IconRawDataWriteApi::Allocate(uint32 size) {
  if (m_Data || size == 0) return false;
  m_Data = static_cast<uint8*>(TQ7Alloc(size));
  if (!m_Data) return false;
  m_Size = size;
  return true;
}

namespace {

// An icon of a server format made from bytes; empty for an unknown format.
TSharedIcon MakeIcon(uint32 serverFormat, const uint8* data, uint32 size) {
  const uint32 type = IconRawData::TypeOfServerFormat(serverFormat);
  if (type == IconRawData::kNone) {
    TQ7_ASSERT_TEXT(false, "false");
    return TSharedIcon();
  }
  std::shared_ptr<IconRawDataWriteApi> icon(new IconRawDataWriteApi());
  if (!icon) return TSharedIcon();
  icon->SetType(type);
  // Size 0 fails here, before memcpy, so the null pointer AddIcon passes for an empty vector is
  // never read.
  if (!icon->Allocate(size)) {
    TQ7_ASSERT_TEXT(false, "false");
    return TSharedIcon();
  }
  memcpy(icon->GetWritableData(), data, size);
  return icon;
}

}  // namespace

// ---------------------------------------------------------------------------
// Memory store

TSharedText OverlayInitMemoryStorage::GetDescription(uint16 code) {
  TSharedText* held = m_descriptions.lookup(code);
  return held ? *held : TSharedText();
}

TSharedIcon OverlayInitMemoryStorage::GetIcon(uint16 code) {
  TSharedIcon* held = m_icons.lookup(code);
  return held ? *held : TSharedIcon();
}

bool OverlayInitMemoryStorage::AddDescription(uint16 code, const tq7PAString& utf8Text) {
  TSharedText text(new tq7PWString());
  if (!text) return false;
  const char* s = utf8Text.GetString();
  // A null string skips the conversion and is stored as an empty text, which GetDescription
  // returns as a non-null pointer. A null result there means the code is unknown.
  if (s && !text->AssignUTF8N(s, utf8Text.GetLength())) return false;
  // The first text of a code stays. A repeated code still returns true, provided its text could be
  // converted.
  if (!m_descriptions.lookup(code)) m_descriptions.insert(code, text);
  return true;
}

bool OverlayInitMemoryStorage::AddIcon(uint16 code, uint32 serverFormat, const tq7std::vector<uint8>& data) {
  return AddIcon(code, serverFormat, data.size() ? &data[0] : nullptr, data.size());
}

bool OverlayInitMemoryStorage::AddIcon(uint16 code, uint32 serverFormat, const uint8* data, uint32 size) {
  TSharedIcon icon = MakeIcon(serverFormat, data, size);
  if (!icon) return false;
  // As with descriptions, the first icon of a code is kept and a repeat counts as success.
  if (!m_icons.lookup(code)) m_icons.insert(code, icon);
  return true;
}

// ---------------------------------------------------------------------------
// Init file store

namespace {
OverlayInitHeader PresetHeader(uint32 magic, uint16 overlayId) {
  OverlayInitHeader h{};
  h.magic = magic;
  h.overlayId = overlayId;
  // Load accepts no other format version than this one.
  h.formatVersion = 1;
  return h;
}
}  // namespace

OverlayInitFileStorage::OverlayInitFileStorage(TSharedPath path)
    : m_path(std::move(path)), m_Header(PresetHeader(kInitMagic, 0)) {}

OverlayInitFileStorage::~OverlayInitFileStorage() { m_File.Close(); }

// Brings back the state after construction. Load uses it both to start afresh and to drop a
// half-read index.
void OverlayInitFileStorage::Reset() {
  m_File.Close();
  m_descriptionsToc.clear();
  m_iconsToc.clear();
  m_Header = PresetHeader(kInitMagic, 0);
  m_fileSize = 0;
}

bool OverlayInitFileStorage::ReadToc(uint32 offset, uint16 count, tq7std::vector<TTocEntry>& toc) {
  if (!m_File.Seek(offset, 0)) return false;
  for (uint16 i = 0; i < count; ++i) {
    TTocEntry e{};
    // The order of the fields is the one the writer produces: AppendToc writes code and offset,
    // and the size follows once the record is complete.
    if (!m_File.ReadUInt16(&e.code) || !m_File.ReadUInt32(&e.offset) || !m_File.ReadUInt32(&e.size)) return false;
    if (!toc.push_back(e)) return false;
  }
  return true;
}

bool OverlayInitFileStorage::Load() {
  // Tested before Reset, so a call without a path leaves the content loaded earlier untouched.
  if (!HasPath(m_path)) return false;
  Reset();
  if (!m_File.Open(m_path->GetString(), 2, kFileBuffer, 0)) return false;
  OverlayInitHeader h{};
  // The fields are read one by one, 4+2+4+4+4+2+4+2 = 26 bytes, in the order in which the writer's
  // Begin puts them down.
  bool ok = m_File.ReadUInt32(&h.magic) && m_File.ReadUInt16(&h.overlayId) && m_File.ReadUInt32(&h.formatVersion) &&
            m_File.ReadUInt32(&h.version) && m_File.ReadUInt32(&h.iconsTocOffset) &&
            m_File.ReadUInt16(&h.iconsCount) && m_File.ReadUInt32(&h.descriptionsTocOffset) &&
            m_File.ReadUInt16(&h.descriptionsCount);
  // Both indexes must lie behind the header. The && chain keeps the values from being judged
  // unless all of them were read.
  ok = ok && h.magic == kInitMagic && h.formatVersion == 1 && h.iconsTocOffset >= OverlayInitHeader::kSize &&
       h.descriptionsTocOffset >= OverlayInitHeader::kSize;
  if (ok) {
    m_iconsToc.reserve(h.iconsCount);
    m_descriptionsToc.reserve(h.descriptionsCount);
    ok = ReadToc(h.iconsTocOffset, h.iconsCount, m_iconsToc) &&
         ReadToc(h.descriptionsTocOffset, h.descriptionsCount, m_descriptionsToc);
  }
  if (!ok) {
    Reset();
    return false;
  }
  // The header is taken over only now, when both indexes are in memory. The file stays open, since
  // GetIcon and GetDescription read their records from it on demand.
  m_Header = h;
  m_fileSize = m_File.GetSize();
  return true;
}

const OverlayInitFileStorage::TTocEntry* OverlayInitFileStorage::Find(const tq7std::vector<TTocEntry>& toc,
                                                                      uint16 code) const {
  // A binary search for the first entry not below code, which needs the index in ascending order.
  // For code 7 in 3, 7, 9 the range goes from 0..3 to 0..1 to 1..1, and entry 1 matches.
  uint32 lo = 0, hi = toc.size();
  while (lo < hi) {
    uint32 mid = lo + (hi - lo) / 2;
    if (toc[mid].code < code)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < toc.size() && toc[lo].code == code) return &toc[lo];
  TQ7_ASSERT_TEXT(false, "false");
  return nullptr;
}

TSharedIcon OverlayInitFileStorage::GetIcon(uint16 code) {
  const TTocEntry* e = Find(m_iconsToc, code);
  if (!e || !m_File.IsOpen()) return TSharedIcon();
  // A record holds its format byte and at least one byte of data, inside
  // the file.
  if (e->size < 2 || uint64(e->offset) + e->size > m_fileSize) return TSharedIcon();
  uint8 format = 0;
  if (!m_File.Seek(e->offset, 0) || !m_File.ReadUInt8(&format)) return TSharedIcon();
  const uint32 type = IconRawData::TypeOfServerFormat(format);
  if (type == IconRawData::kNone) {
    TQ7_ASSERT_TEXT(false, "false");
    return TSharedIcon();
  }
  std::shared_ptr<IconRawDataWriteApi> icon(new IconRawDataWriteApi());
  // The record's size includes the format byte: a record of 101 bytes holds 100 bytes of icon
  // data.
  if (!icon || !icon->Allocate(e->size - 1)) return TSharedIcon();
  icon->SetType(type);
  if (m_File.Read(icon->GetWritableData(), e->size - 1) != e->size - 1) return TSharedIcon();
  return icon;
}

TSharedText OverlayInitFileStorage::GetDescription(uint16 code) {
  // Without a scene the language stays as default constructed, and the choice is made with that.
  TLanguageCode language;
  if (CSceneMgr* scene = Scene()) language = scene->GetUIStrings().GetLanguage().code;
  return GetDescription(code, language);
}

TSharedText OverlayInitFileStorage::GetDescription(uint16 code, const TLanguageCode& language) {
  const TTocEntry* e = Find(m_descriptionsToc, code);
  if (!e || !m_File.IsOpen()) return TSharedText();
  return ReadDescription(*e, language);
}

TSharedText OverlayInitFileStorage::ReadDescription(const TTocEntry& entry, const TLanguageCode& language) {
  // The sum is made in 64 bits because it could wrap in 32: offset 0xFFFFFFF0 plus size 0x20 would
  // give 0x10 and pass.
  if (entry.size < 2 || uint64(entry.offset) + entry.size > m_fileSize) return TSharedText();
  // The record is a 16-bit count, then 20 bytes per language (four 32-bit language parts and a
  // text offset), then the texts. No text has a length or an end mark, so its end must be found
  // from the offset that follows. The size comparison catches memory that could not be had.
  tq7PBinMem record(entry.size);
  if (record.GetSize() != entry.size || !m_File.Seek(entry.offset, 0) ||
      m_File.Read(record.GetData(), entry.size) != entry.size)
    return TSharedText();
  const uint8* p = record.GetData();
  const uint16 count = tq7PMemDetail::LoadLE<uint16>(p);
  if (count == 0) {
    TQ7_ASSERT_TEXT(false, "false");
    return TSharedText();
  }
  // With 3 languages the texts start at 2 + 60 = 62. Offsets are counted from the start of the
  // record, not of the texts.
  const uint64 textsStart = 2 + 20ull * count;
  if (textsStart > entry.size) {
    TQ7_ASSERT_TEXT(false, "false");
    return TSharedText();
  }
  // Every text offset lies between the end of the entries and the end of
  // the record, ascending.
  uint32 previous = uint32(textsStart);
  int32 bestScore = -1;
  // The end of the record is the end of the text when the best entry is the last one.
  uint32 bestOffset = 0, bestNext = entry.size;
  bool nextPending = false;
  for (uint16 i = 0; i < count; ++i) {
    const uint8* q = p + 2 + 20u * i;
    TLanguageCode code;
    code.language = uint32(tq7PMemDetail::LoadLE<int32>(q));
    code.region = uint32(tq7PMemDetail::LoadLE<int32>(q + 4));
    code.script = uint32(tq7PMemDetail::LoadLE<int32>(q + 8));
    code.variant = uint32(tq7PMemDetail::LoadLE<int32>(q + 12));
    const uint32 offset = tq7PMemDetail::LoadLE<uint32>(q + 16);
    // Equal offsets are allowed and mean an empty text. The ascending order guarantees that the
    // text's length below cannot be negative.
    if (offset < previous || offset > entry.size) {
      TQ7_ASSERT_TEXT(false, "false");
      return TSharedText();
    }
    previous = offset;
    code.Normalize(TLanguageCode::enDefaults);
    const int32 score = TLanguageCode::GetMatchScore(language, code);
    // The first entry is taken whatever its score, so some text is found even when no language
    // fits. A later one must score higher, so the earlier wins a tie. With offsets 62, 70, 75 in a
    // record of 80 bytes and scores 1, 5, 5, the second entry wins and its text is bytes 70 to 74.
    if (i == 0 || score > bestScore) {
      bestScore = score;
      bestOffset = offset;
      bestNext = entry.size;
      nextPending = true;
    } else if (nextPending) {
      // The first entry after the best ends the best's text.
      bestNext = offset;
      nextPending = false;
    }
  }
  TQ7_ASSERT_TEXT(bestOffset > 0, "bestMatchOffset > 0");
  TQ7_ASSERT_TEXT(bestNext >= bestOffset, "bestMatchNextOffset >= bestMatchOffset");
  TSharedText text(new tq7PWString());
  if (!text) return TSharedText();
  // An empty text skips the conversion and comes back as an empty string, not as the null pointer
  // that stands for failure.
  if (bestNext > bestOffset &&
      !text->AssignUTF8N(reinterpret_cast<const char*>(p + bestOffset), bestNext - bestOffset))
    return TSharedText();
  return text;
}

// ---------------------------------------------------------------------------
// Init file writer

void OverlayInitFileWriter::OverlayDescriptionBuilder::Clear() {
  m_CodeToDataOffset.clear();
  m_texts.SetSize(0);
}

OverlayInitFileWriter::OverlayInitFileWriter(uint16 overlayId, TSharedPath path)
    : m_path(std::move(path)), m_Header(PresetHeader(kFail, overlayId)) {}

OverlayInitFileWriter::~OverlayInitFileWriter() { m_File.Close(); }

bool OverlayInitFileWriter::Begin() {
  m_Header.magic = kFail;
  const OverlayInitHeader& h = m_Header;
  // Version, offsets and counts are written as zeros to hold their place. Records can then follow
  // directly, and Finish fills in the values once they are known.
  bool ok = HasPath(m_path) && m_File.Open(m_path->GetString(), 5, kFileBuffer, 0) && m_File.WriteUInt32(h.magic) &&
            m_File.WriteUInt16(h.overlayId) && m_File.WriteUInt32(h.formatVersion) && m_File.WriteUInt32(0) &&
            m_File.WriteUInt32(0) && m_File.WriteUInt16(0) && m_File.WriteUInt32(0) && m_File.WriteUInt16(0);
  if (!ok) RequestStorageCleanUp();
  return ok;
}

// Writes just the first 6 of an entry's 10 bytes. The caller must append the size after the
// record, before any other entry is started.
bool OverlayInitFileWriter::AppendToc(tq7PBinMem& toc, uint16 code, uint32 offset) {
  if (toc.WriteUInt16(code) && toc.WriteUInt32(offset)) return true;
  TQ7_ASSERT_TEXT(false, "false");
  return false;
}

bool OverlayInitFileWriter::AddIcon(uint16 code, uint8 serverFormat, const tq7std::vector<uint8>& data) {
  return AddIcon(code, serverFormat, data.size() ? &data[0] : nullptr, data.size());
}

bool OverlayInitFileWriter::AddIcon(uint16 code, uint8 serverFormat, const uint8* data, uint32 size) {
  // Icon codes must rise strictly, as the binary search in Find expects: after 3 and 7, another 7
  // or a 5 is refused. This is tested before anything changes.
  if (m_lastIcon != kNoCode && m_lastIcon >= code) return false;
  if (!m_File.IsOpen()) return false;
  // An open description has its start noted but its bytes are still in m_builder. It must be
  // written out before the icon, or the icon would land inside its record.
  if (m_openDescription != kNoCode && !CloseDescription()) return false;
  ++m_Header.iconsCount;
  m_lastIcon = code;
  const uint32 start = uint32(m_File.GetPosition());
  if (!AppendToc(m_IconsTocData, code, start)) return false;
  if (!m_File.WriteUInt8(serverFormat) || (size && m_File.Write(data, size) != size)) {
    RequestStorageCleanUp();
    return false;
  }
  // The size is the distance from the start, so it counts the format byte, as GetIcon expects.
  if (!m_IconsTocData.WriteUInt32(uint32(m_File.GetPosition()) - start)) {
    TQ7_ASSERT_TEXT(false, "false");
    return false;
  }
  return true;
}

bool OverlayInitFileWriter::AddDescriptionText(uint16 code, const tq7PAString& language, const tq7PAString& utf8Text) {
  // Each call adds one language, and all languages of a code must come in succession, because a
  // different code closes the description. A lower code is refused while one is open, to keep the
  // index in order for Find.
  if (m_openDescription != kNoCode && code < m_openDescription) {
    TQ7_ASSERT_TEXT(false, "false");
    return false;
  }
  if (!m_File.IsOpen()) return false;
  if (code != m_openDescription) {
    if (m_openDescription != kNoCode && !CloseDescription()) return false;
    ++m_Header.descriptionsCount;
    m_openDescription = code;
    // Taken after CloseDescription, which moves the file position by writing the previous record.
    m_descriptionStart = uint32(m_File.GetPosition());
    if (!AppendToc(m_DescriptionsTocData, code, m_descriptionStart)) return false;
    m_builder.Clear();
  }
  OverlayDescriptionBuilder::TPair pair;
  pair.language = TLanguageCode(language.GetString() ? language.GetString() : "", TLanguageCode::enDefaults);
  // Counted from the start of the texts. The final offset depends on the number of languages,
  // which is not known until the description is closed.
  pair.textPosition = uint32(m_builder.m_texts.GetSize());
  if (!m_builder.m_CodeToDataOffset.push_back(pair)) {
    TQ7_ASSERT_TEXT(false, "false");
    return false;
  }
  const uint32 n = utf8Text.GetLength();
  if (n && m_builder.m_texts.Write(utf8Text.GetString(), n) != n) {
    TQ7_ASSERT_TEXT(false, "false");
    return false;
  }
  return true;
}

bool OverlayInitFileWriter::OverlayDescriptionBuilder::WriteTo(tq7PBuffBinFile& file) {
  const uint32 count = m_CodeToDataOffset.size();
  bool ok = file.WriteUInt16(uint16(count));
  for (uint32 i = 0; ok && i < count; ++i) {
    const TPair& pr = m_CodeToDataOffset[i];
    ok = file.WriteInt32(int32(pr.language.language)) && file.WriteInt32(int32(pr.language.region)) &&
         file.WriteInt32(int32(pr.language.script)) && file.WriteInt32(int32(pr.language.variant)) &&
         file.WriteUInt32(2 + 20 * count + pr.textPosition);
  }
  const uint32 textBytes = uint32(m_texts.GetSize());
  return ok && (textBytes == 0 || file.Write(m_texts.GetData(), textBytes) == textBytes);
}

bool OverlayInitFileWriter::CloseDescription() {
  TQ7_ASSERT_TEXT(!m_builder.m_CodeToDataOffset.empty(), "!m_CodeToDataOffset.empty()");
  if (!m_builder.WriteTo(m_File)) {
    TQ7_ASSERT_TEXT(false, "false");
    RequestStorageCleanUp();
    return false;
  }
  // Marked closed as soon as the record is in the file, so that a later AddIcon or Finish does not
  // write it again.
  m_openDescription = kNoCode;
  if (!m_DescriptionsTocData.WriteUInt32(uint32(m_File.GetPosition()) - m_descriptionStart)) {
    TQ7_ASSERT_TEXT(false, "false");
    return false;
  }
  return true;
}

bool OverlayInitFileWriter::Finish() {
  if (!m_File.IsOpen()) return false;
  if (m_openDescription != kNoCode && !CloseDescription()) return false;
  // Checks that each counted record has a full index entry; 3 icons make 30 bytes.
  TQ7_ASSERT_TEXT(m_IconsTocData.GetSize() == uint64(m_Header.iconsCount) * kTocEntrySize,
                  "m_IconsTocData.GetSize() == m_Header.iconsCount * ( sizeof(uint16) + sizeof(uint32) + "
                  "sizeof(uint32) )");
  TQ7_ASSERT_TEXT(m_DescriptionsTocData.GetSize() == uint64(m_Header.descriptionsCount) * kTocEntrySize,
                  "m_DescriptionsTocData.GetSize() == m_Header.descriptionsCount * ( sizeof(uint16) + "
                  "sizeof(uint32) + sizeof(uint32) )");
  OverlayInitHeader& h = m_Header;
  // The indexes go behind the records, icons first, and each offset is the file position just
  // before its index is written.
  h.iconsTocOffset = uint32(m_File.GetPosition());
  const uint32 iconsBytes = uint32(m_IconsTocData.GetSize());
  bool ok = iconsBytes == 0 || m_File.Write(m_IconsTocData.GetData(), iconsBytes) == iconsBytes;
  h.descriptionsTocOffset = uint32(m_File.GetPosition());
  const uint32 descriptionBytes = uint32(m_DescriptionsTocData.GetSize());
  ok = ok && (descriptionBytes == 0 || m_File.Write(m_DescriptionsTocData.GetData(), descriptionBytes) == descriptionBytes);
  // Goes back to the header: past the 4-byte magic to the overlay id, then 4 bytes on, over the
  // format version that Begin already wrote, to the version and the fields after it.
  ok = ok && m_File.Seek(4, 0) && m_File.WriteUInt16(h.overlayId) && m_File.Seek(4, 1) && m_File.WriteUInt32(h.version) &&
       m_File.WriteUInt32(h.iconsTocOffset) && m_File.WriteUInt16(h.iconsCount) &&
       m_File.WriteUInt32(h.descriptionsTocOffset) && m_File.WriteUInt16(h.descriptionsCount) && m_File.Flush();
  if (!ok) return false;
  // The real magic comes only after the flush above, so a failure up to that point leaves a file
  // that Load refuses.
  h.magic = kInitMagic;
  if (!m_File.Seek(0, 0) || !m_File.WriteUInt32(h.magic)) return false;
  ok = m_File.Flush() != 0;
  m_File.Close();
  return ok;
}

// ---------------------------------------------------------------------------
// Tile and list cache writers

namespace {
// Put together byte by byte, so neither the machine's byte order nor the alignment of p matters;
// the tile header's id, for one, starts at byte 10.
uint32 Le32(const uint8* p) { return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24; }
}  // namespace

bool OverlayTileFileHeader::Read(const uint8* bytes, uint32 size) {
  if (!bytes || size < kSize) return false;
  // Only parses: true means there were enough bytes, not that the tile is usable. IsComplete
  // judges the magic and the version.
  magic = Le32(bytes);
  formatVersion = Le32(bytes + 4);
  overlayId = uint16(bytes[8] | bytes[9] << 8);
  tileId = Le32(bytes + 10);
  version = Le32(bytes + 14);
  expirationTime = Le32(bytes + 18);
  return true;
}

bool OverlayTileFileHeader::IsComplete() const { return magic == kTileMagic && formatVersion == 1; }

OverlayTileFileWriter::OverlayTileFileWriter(uint16 overlayId, uint32 tileId, TSharedPath path) : m_path(std::move(path)) {
  m_header.magic = kFail;
  m_header.overlayId = overlayId;
  m_header.tileId = tileId;
}

bool OverlayTileFileWriter::Begin() {
  OverlayTileFileHeader& h = m_header;
  h.magic = kFail;
  bool ok = HasPath(m_path) && m_File.Open(m_path->GetString(), 5, kFileBuffer, 0) && m_File.WriteUInt32(h.magic) &&
            m_File.WriteUInt32(h.formatVersion) && m_File.WriteUInt16(h.overlayId) && m_File.WriteUInt32(h.tileId) &&
            m_File.WriteUInt32(h.version) && m_File.WriteUInt32(h.expirationTime);
  if (!ok) RequestStorageCleanUp();
  return ok;
}

bool OverlayTileFileWriter::Write(const void* data, uint32 size) {
  TQ7_ASSERT_TEXT(m_File.IsOpen(), "m_File.IsOpen()");
  // An empty piece counts as written.
  if (size == 0) return true;
  if (!m_File.IsOpen() || m_File.Write(data, size) != size) {
    RequestStorageCleanUp();
    return false;
  }
  return true;
}

bool OverlayTileFileWriter::Finish() {
  OverlayTileFileHeader& h = m_header;
  // Byte 10 is just behind the magic, format version and overlay id. The three fields rewritten
  // here take 12 bytes and end at 22, so the tile's data is not touched, and version and
  // expiration time may be set after Begin.
  bool ok = m_File.IsOpen() && m_File.Seek(10, 0) && m_File.WriteUInt32(h.tileId) && m_File.WriteUInt32(h.version) &&
            m_File.WriteUInt32(h.expirationTime) && m_File.Flush();
  if (!ok) {
    RequestStorageCleanUp();
    return false;
  }
  h.magic = kTileMagic;
  // The magic is the last thing written, after the flush, as in the init file.
  if (!m_File.Seek(0, 0) || !m_File.WriteUInt32(h.magic)) return false;
  ok = m_File.Flush() != 0;
  m_File.Close();
  return ok;
}

OverlayListFileWriter::OverlayListFileWriter(TSharedPath path) : m_path(std::move(path)), m_magic(kFail) {}

bool OverlayListFileWriter::Begin() {
  m_magic = kFail;
  // The list's header is just these two fields; Finish has only the magic to replace.
  bool ok = HasPath(m_path) && m_File.Open(m_path->GetString(), 5, kFileBuffer, 0) && m_File.WriteUInt32(m_magic) &&
            m_File.WriteUInt32(m_formatVersion);
  if (!ok) RequestStorageCleanUp();
  return ok;
}

bool OverlayListFileWriter::Write(const void* data, uint32 size) {
  TQ7_ASSERT_TEXT(m_File.IsOpen(), "m_File.IsOpen()");
  if (size == 0) return true;
  if (!m_File.IsOpen() || m_File.Write(data, size) != size) {
    RequestStorageCleanUp();
    return false;
  }
  return true;
}

bool OverlayListFileWriter::Finish() {
  // The content is flushed before the magic is changed, so the list magic is never written ahead
  // of it.
  if (!m_File.IsOpen() || !m_File.Flush() || !m_File.Seek(0, 0)) return false;
  m_magic = kListMagic;
  if (!m_File.WriteUInt32(m_magic)) return false;
  const bool ok = m_File.Flush() != 0;
  m_File.Close();
  return ok;
}

// ---------------------------------------------------------------------------
// Update times

namespace {

struct TOverlayUpdateInfoDecoder {
  // One country's entry: field 1 the country number, field 2 its time.
  struct TOverlayUpdateInfoEntryDecoder {
    uint16 country = 0;
    uint32 time = 0;
    static void Bind(AbstractStructureDecoder* d, TOverlayUpdateInfoEntryDecoder& e) {
      d->BindVarInt(1, &e.country);
      d->BindVarInt(2, &e.time);
    }
  };
  typedef TOverlayUpdateInfoEntryDecoder TUpdateEntry;
  tq7std::vector<TUpdateEntry> entries;
  bool complete = false;
  void BindFields(AbstractStructureDecoder& d) {
    d.BindStructArray(1, &entries, tq7std::function<void, AbstractStructureDecoder*, TUpdateEntry&>(&TUpdateEntry::Bind));
  }
  // Tells a whole message from one that merely stopped: Load uses the entries only if this was
  // reached.
  void OnDecodeEnd(uint8&) { complete = true; }
};

}  // namespace

std::shared_ptr<OverlayUpdateInfoStorage> OverlayUpdateInfoStorage::Create(TSharedPath path) {
  std::shared_ptr<OverlayUpdateInfoStorage> store(new OverlayUpdateInfoStorage());
  // A missing or damaged file does not fail here, as Load then starts with no times. Null means no
  // memory, no path, or a damaged file that could not be deleted.
  if (!store || !store->Load(std::move(path))) return std::shared_ptr<OverlayUpdateInfoStorage>();
  return store;
}

bool OverlayUpdateInfoStorage::Load(TSharedPath path) {
  m_path = std::move(path);
  if (!HasPath(m_path)) {
    TQ7_ASSERT_TEXT(false, "NULL_OR_EMPTY_FILE_PATH");
    return false;
  }
  tq7PBuffBinFile file;
  if (!file.Open(m_path->GetString(), 2, kFileBuffer, 0)) return true;  // no file yet
  uint32 magic = 0, version = 0;
  bool good = file.ReadUInt32(&magic) && file.ReadUInt32(&version) && magic == kUpdateMagic && version == 1;
  TOverlayUpdateInfoDecoder message;
  if (good) {
    StructureDecoder<TOverlayUpdateInfoDecoder> decoder(&message);
    uint8 chunk[1024];
    for (;;) {
      // The message is decoded piece by piece, with the decoder keeping its state between reads:
      // 2500 bytes come as 1024, 1024 and 452.
      const uint32 n = file.Read(chunk, sizeof chunk);
      if (n == 0) break;
      TDecodeInput in{chunk, chunk + n};
      while (in.pos < in.end && !message.complete) {
        // A false result with all input used and no error only means that more bytes are needed.
        // It ends the loop early when there is an error or when input is left over.
        if (!decoder.Decode(in) && (decoder.HasError() || in.pos < in.end)) break;
      }
      // Bytes left over here include those behind the end of the message, so trailing data also
      // makes the file invalid.
      if (decoder.HasError() || in.pos < in.end) {
        TQ7_ASSERT_TEXT(false, "INVALID_FILE_CONTENT");
        good = false;
        break;
      }
    }
    if (good && !message.complete) {
      TQ7_ASSERT_TEXT(false, "INCOMPLETE_FILE_CONTENT");
      good = false;
    }
  }
  file.Close();
  // A damaged file is removed and its entries are dropped, including those decoded before the
  // error. The store then starts empty, so the result depends only on the deletion. The file has
  // to be closed before this.
  if (!good) return tq7PFiles::DeleteFile(m_path->GetString());
  for (uint32 i = 0; i < message.entries.size(); ++i) {
    const TOverlayUpdateInfoDecoder::TUpdateEntry& e = message.entries[i];
    // The first entry of a country wins.
    if (!m_IsoToTimestamp.lookup(e.country)) m_IsoToTimestamp.insert(e.country, e.time);
  }
  return true;
}

bool OverlayUpdateInfoStorage::Encode(tq7PBinMemOutputStream& out) {
  // Save already holds m_lock when it calls this, so the lock has to be one that the same thread
  // can take twice.
  tq7PAutoLock lock(m_lock);
  StructureEncoder root(&out);
  if (!root.Begin()) return false;
  // One entry encoder serves all countries: each Close ends an entry and the next values start
  // another. The field numbers must stay those of the decoder, 1 for the country and 2 for the
  // time.
  StructureEncoder entry(&root, 1);
  BaseEncoder* country = entry.AddVarIntField<unsigned short>(1);
  BaseEncoder* time = entry.AddVarIntField<unsigned int>(2);
  if (!country || !time) return false;
  for (auto it = m_IsoToTimestamp.begin(); it != m_IsoToTimestamp.end(); ++it) {
    if (!country->Write(uint16(it->first)) || !time->Write(uint32(it->second)) || !entry.Close()) return false;
  }
  return root.Close() == 1;
}

bool OverlayUpdateInfoStorage::Save() {
  tq7PAutoLock lock(m_lock);
  if (!m_changed) return true;
  if (!HasPath(m_path)) {
    TQ7_ASSERT_TEXT(false, "NULL_OR_EMPTY_FILE_PATH");
    return false;
  }
  // Holds because m_changed is set only along with a stored time, and no entry is ever taken out.
  TQ7_ASSERT_TEXT(!m_IsoToTimestamp.empty(), "!m_IsoToTimestamp.empty()");
  tq7PBinMemOutputStream body(tq7PBinMemOutputStream::kRequestStep, tq7PBinMemOutputStream::kRequestStep);
  // Encoded in memory before the file is opened, so a failure here leaves the previous file as it
  // was.
  if (!Encode(body)) {
    TQ7_ASSERT_TEXT(false, "CONTENT_ENCODING_FILED");
    return false;
  }
  tq7PBuffBinFile file;
  const uint32 size = uint32(body.GetSize());
  bool ok = file.Open(m_path->GetString(), 5, kFileBuffer, 0) && file.WriteUInt32(kFail) && file.WriteUInt32(1) &&
            file.Write(body.GetData(), size) == size && file.Flush() && file.Seek(0, 0) &&
            file.WriteUInt32(kUpdateMagic) && file.Flush();
  file.Close();
  if (!ok) {
    // Only the file is lost: the times stay in memory and m_changed stays set, so the next Save
    // tries again.
    tq7PFiles::DeleteFile(m_path->GetString());
    return false;
  }
  m_changed = 0;
  return true;
}

void OverlayUpdateInfoStorage::SetTimestamp(uint16 country, uint32 time) {
  tq7PAutoLock lock(m_lock);
  if (uint32* held = m_IsoToTimestamp.lookup(country)) {
    // Times only move forward. With 100 held, 90 changes nothing, while 120 is stored and makes
    // the next Save write the file.
    if (time > *held) {
      *held = time;
      m_changed = 1;
    }
    return;
  }
  // Marked as changed only if the entry really went in.
  if (m_IsoToTimestamp.insert(country, time).second) m_changed = 1;
}

uint32 OverlayUpdateInfoStorage::GetTimestamp(uint16 country, uint32 defaultTime) {
  tq7PAutoLock lock(m_lock);
  const uint32* held = m_IsoToTimestamp.lookup(country);
  // A country held with time 0 gives 0; the default is for countries with no entry.
  return held ? *held : defaultTime;
}
