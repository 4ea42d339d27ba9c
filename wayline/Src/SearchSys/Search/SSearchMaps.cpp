// The keyword search's window on the map files: target maps, the keyword
// index's records and the location records.
#include <algorithm>
#include <cstring>

#include "Engine/MapRes/Huffman.h"
#include "Engine/MapRes/MapBaseValues.h"
#include "Engine/MapRes/MapFormat.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "SearchSys/Search/SSearchEngine.h"
#include "SearchSys/inc/Common/BufferMgr.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "SearchSys/inc/Common/UIString.h"

namespace {
const uint32 kNone = 0xFFFFFFFFu;

IMultiFileLocations* LocationsOf(CSSearchEngine* e) {
  return e->reader && e->reader->GetReader() ? e->reader->GetReader()->GetMultiFileLocations() : nullptr;
}

// Reads the numbers of a location record, never past its end.
struct TRecordBytes {
  const uint8* p;
  const uint8* end;
  bool ok = true;
  TRecordBytes(const uint8* data, uint32 size) : p(data), end(data + size) {}
  uint8 Byte() {
    if (p >= end) {
      ok = false;
      return 0;
    }
    return *p++;
  }
  // 1 to 4 bytes, the low two bits of the first the count less one; the
  // value is the number shifted right by 2.
  uint32 Packed() {
    if (p >= end) {
      ok = false;
      return 0;
    }
    const uint32 n = (*p & 3u) + 1;
    if (uint32(end - p) < n) {
      ok = false;
      return 0;
    }
    uint32 v = 0;
    for (uint32 i = 0; i < n; ++i) v |= uint32(p[i]) << (8 * i);
    p += n;
    return v >> 2;
  }
};

uint32 LE32(const uint8* b) { return uint32(b[0]) | uint32(b[1]) << 8 | uint32(b[2]) << 16 | uint32(b[3]) << 24; }

// Every folded keyword of the query (words, not country or code tokens) at
// the start of a word of name.
bool MatchRegionName(CSKeywordTokens* tokens, const tq7PWString& folded) {
  const wchar* s = folded.GetString();
  for (uint32 i = 0; tokens && i < tokens->MainCount(); ++i) {
    const TKeywordToken& t = tokens->Main(i);
    if (!(t.flags & TKeywordToken::kWord) ||
        (t.flags & (TKeywordToken::kCountry | TKeywordToken::kIndexCode | TKeywordToken::kNumeric)))
      continue;
    tq7PWString key(t.text.GetString());
    if (key.GetBuffer()) TQ7StrNormalizeForSearch(key.GetBuffer(), false);
    key.TrimLeft();
    key.TrimRight();
    if (key.IsEmpty()) continue;
    bool found = false;
    for (int32 at = folded.FindString(key.GetString()); at >= 0 && !found;
         at = folded.FindString(key.GetString(), uint32(at) + 1))
      found = at == 0 || s[at - 1] == u' ' || (t.flags & TKeywordToken::kCjk);
    if (!found) return false;
  }
  return true;
}
}  // namespace

uint32 CSSearchMaps::Interleave(int32 dx, int32 dy) {
  const uint32 x = uint32(dx), y = uint32(dy);
  uint32 c = 0;
  for (uint32 k = 0; k < 16; ++k) c |= ((x >> k) & 1u) << (2 * k) | ((y >> k) & 1u) << (2 * k + 1);
  return c;
}

uint32 CSSearchMaps::CellDistance(uint32 cell, uint32 reference) {
  const uint32 cx = cell & 0x55555555u, cy = cell & 0xAAAAAAAAu;
  const uint32 rx = reference & 0x55555555u, ry = reference & 0xAAAAAAAAu;
  const uint32 ddy = cy > ry ? cy - ry : ry - cy, ddx = cx > rx ? cx - rx : rx - cx;
  return ((ddy >> 1) & 0x55555555u) | ((ddx >> 1) & 0x2AAAAAAAu);
}

bool CSSearchMaps::CollectFiles() {
  CSSearchEngine& e = *m_pEngine;
  IMultiFileLocations* locations = LocationsOf(&e);
  const vec2i reference(e.referenceX, e.referenceY);
  if (!locations || !locations->Build(e.country < 0 ? kNone : uint32(e.country), reference)) {
    TQ7_LOG(TQ7_LOG_INFO, "Error detecting valid target maps, search aborted");
    e.error = CSSearchEngine::eErrData;
    return false;
  }
  m_targets.clear();
  for (uint32 i = 0; i < locations->GetCount(); ++i) {
    recti box;
    if (!locations->GetLocationBox(int32(i), box)) continue;
    const int64 left = std::min(box.left, box.right), right = std::max(box.left, box.right);
    const int64 top = std::min(box.top, box.bottom), bottom = std::max(box.top, box.bottom);
    TSearchMapRecord r;
    r.file = i;
    r.mapId = e.reader->GetReader()->GetMapId();
    const int64 cx = (left + right) / 2, cy = (top + bottom) / 2;
    if (left <= reference.x && reference.x < right && top <= reference.y && reference.y < bottom) {
      const int64 d = (right - left) + (bottom - top) + std::llabs(cx - reference.x) + std::llabs(cy - reference.y);
      r.distance = d > 0x7FFFFFFE ? 0x7FFFFFFEu : uint32(d);
    } else {
      r.distance = 0x7FFFFFFFu + uint32(vec2i::FastDistance(vec2i(int32(cx), int32(cy)), reference));
    }
    if (!m_targets.push_back(r)) return false;
  }
  if (m_targets.size() == 0) {
    TQ7_LOG(TQ7_LOG_INFO, "No valid target maps, search aborted");
    e.error = CSSearchEngine::eErrInvalid;
    return false;
  }
  TQ7_LOG(TQ7_LOG_INFO, "Valid target maps = %u", m_targets.size());
  for (uint32 i = 1; i < m_targets.size(); ++i)
    for (uint32 j = i; j > 0 && m_targets[j].distance < m_targets[j - 1].distance; --j) {
      TSearchMapRecord t = m_targets[j];
      m_targets[j] = m_targets[j - 1];
      m_targets[j - 1] = t;
    }
  return true;
}

bool CSSearchMaps::SelectMap(int32 map) {
  CSSearchEngine& e = *m_pEngine;
  IMultiFileLocations* locations = LocationsOf(&e);
  if (!locations || map < 0 || uint32(map) >= m_targets.size()) {
    e.error = CSSearchEngine::eErrData;
    return false;
  }
  const int32 file = int32(m_targets[uint32(map)].file);
  if (!locations->Select(file) || !locations->GetGroupBounds(file, m_bounds)) {
    e.error = CSSearchEngine::eErrData;
    return false;
  }
  const IMultiFileLocations::TSections& s = locations->GetSections(file);
  m_keyCount = s.sectionB[1] == kNone ? 0 : s.sectionB[1] / 4;
  m_keyBlockSize = s.sectionC[1] == kNone ? 0 : s.sectionC[1];
  m_current = map;
  // the cells are the deepest tiles; the origin the map's west and north edges
  const CMapBaseValues* base = e.reader->MapBaseValues();
  m_cellSize = 0;
  if (base && base->GetLevel0Columns() && base->QTREE_LEVELS < 31) {
    const int64 width = int64(base->MAP_RECT[2]) - base->MAP_RECT[0];
    const int64 side = (width / base->GetLevel0Columns()) >> base->QTREE_LEVELS;
    m_cellSize = side > 0 && side < 0x7FFFFFFF ? uint32(side) : 0;
  }
  if (m_cellSize == 0) {
    e.error = CSSearchEngine::eErrData;
    return false;
  }
  const int64 dx = (int64(e.referenceX) - base->MAP_RECT[0]) / int64(m_cellSize);
  const int64 dy = (int64(e.referenceY) - base->MAP_RECT[3]) / int64(m_cellSize);
  m_referenceCell = Interleave(int32(dx), int32(dy));
  return true;
}

uint8 CSSearchMaps::GroupOf(uint32 n) const {
  const uint32* b = m_bounds;
  if (n < b[0]) return 1;
  if (n < b[1]) return 2;
  if (n < b[2]) return 3;
  if (n < b[5]) return 4;
  if (n < b[6]) return 7;
  if (n < b[7]) return 5;
  if (n < b[4]) return 6;
  if (n < b[3]) return 8;
  return 9;
}

bool CSSearchMaps::ReadBaseIndexRecord(uint32 record, uint32& offset, uint32& length, uint32& keyLength,
                                       bool& codeKey) {
  CSSearchEngine& e = *m_pEngine;
  IReader* r = e.reader->GetReader();
  uint8 word[4];
  if (record >= m_keyCount ||
      r->ReadMapData(word, record * 4, 4, kMDT_Location9, kNone, false) != IReader::kRME_Success) {
    e.error = CSSearchEngine::eErrData;
    return false;
  }
  offset = LE32(word);
  uint32 end = m_keyBlockSize;
  if (record + 1 < m_keyCount) {
    if (r->ReadMapData(word, record * 4 + 4, 4, kMDT_Location9, kNone, false) != IReader::kRME_Success) {
      e.error = CSSearchEngine::eErrData;
      return false;
    }
    end = LE32(word);
  }
  // offsets ascend and stay inside the key block
  if (offset >= m_keyBlockSize || end < offset || end > m_keyBlockSize) {
    e.error = CSSearchEngine::eErrData;
    return false;
  }
  CReadingBuffers* rb = e.reader->GetReadingBuffers();
  CReadingBuffersLock lock(rb, CReadingBuffers::EBUF_RECORD);
  uint8* buffer = rb ? rb->GetBuffer(CReadingBuffers::EBUF_RECORD) : nullptr;
  const CHuffman* tree = e.reader->GetDecodeTrees().second;
  const uint32 room = buffer ? rb->GetBufferSize(CReadingBuffers::EBUF_RECORD) : 0;
  const CMapBaseValues* base = e.reader->MapBaseValues();
  uint32 want = (base ? base->GetMaxLocationRecordSize() : 0) + 1u;
  if (want > end - offset) want = end - offset;
  if (!buffer || !tree || !tree->IsLoaded() || want == 0 || room < 2 * want + 2 ||
      r->ReadMapData(buffer, offset, want, kMDT_Location10, kNone, false) != IReader::kRME_Success) {
    e.error = CSSearchEngine::eErrData;
    return false;
  }
  uint8* text = buffer + want;
  const uint32 capacity = room - want - 1;
  std::memset(text, 0, capacity + 1);
  TQ7BitReader bits(buffer, want);
  tree->DecodePairs(bits, text, capacity);
  bits.AlignByte();
  const uint32 used = bits.pos / 8;
  if (!bits.ok || used > end - offset) {
    e.error = CSSearchEngine::eErrData;
    return false;
  }
  keyLength = uint32(std::strlen(reinterpret_cast<const char*>(text)));
  codeKey = text[0] == '.';
  offset += used;
  length = end - offset;
  return true;
}

bool CSSearchMaps::ReadMainIndex(uint32 offset, uint32 length, uint8*& data, uint32& read) {
  CSSearchEngine& e = *m_pEngine;
  data = static_cast<uint8*>(e.buffers->GetBuffer(CAlgorithmsBuffer::EBUF_DATA));
  const uint32 size = e.buffers->GetBufferSize(CAlgorithmsBuffer::EBUF_DATA);
  read = length < size ? length : size;
  if (!data || (read && e.reader->GetReader()->ReadMapData(data, offset, read, kMDT_Location10, kNone, false) !=
                            IReader::kRME_Success)) {
    e.error = CSSearchEngine::eErrData;
    return false;
  }
  return true;
}

void CSSearchMaps::AppendName(uint32 offset, tq7PWString& label) {
  IMultiFileLocations* locations = LocationsOf(m_pEngine);
  const uint32 base = locations ? locations->GetStringBase() : 0;
  const wchar* name = m_pEngine->reader->GetReader()->ReadString(base + offset, false, kNone, nullptr, nullptr);
  // the map's strings keep their part-type digit
  if (name && *name >= u'0' && *name <= u'9') ++name;
  if (name) label.Append(name);
}

void CSSearchMaps::FinishLabel(tq7PWString& label) {
  if (TQ7StrHasRightToLeft(label.GetString())) label.AppendChar(wchar(0x200F));
  if (label.GetLength() > kMaxLabel) label.Truncate(kMaxLabel);
}

bool CSSearchMaps::ReadLocation(uint32 number, TLocationData& location, uint8 options) {
  CSSearchEngine& e = *m_pEngine;
  location = TLocationData::Blank();
  location.values[3] = -1;
  location.value2 &= ~0xFFu;
  IMultiFileLocations* locations = LocationsOf(&e);
  const uint32 blockSize = locations ? locations->GetSections(-1).sectionD[1] : kNone;
  const CMapBaseValues* base = e.reader->MapBaseValues();
  uint32 want = base ? base->GetMaxLocationRecordSize() : 0;
  uint8* data = static_cast<uint8*>(e.buffers->GetBuffer(CAlgorithmsBuffer::EBUF_DATA));
  const uint32 room = e.buffers->GetBufferSize(CAlgorithmsBuffer::EBUF_DATA);
  if (blockSize != kNone && number < blockSize && want > blockSize - number) want = blockSize - number;
  if (want > room) want = room;
  if (!data || blockSize == kNone || number >= blockSize || want == 0 ||
      e.reader->GetReader()->ReadMapData(data, number, want, kMDT_Location8, kNone, false) != IReader::kRME_Success) {
    TQ7_LOG(TQ7_LOG_INFO, "ReadLocationData: ReadMapData failed to read LSD record(%i)", int32(number));
    e.error = CSSearchEngine::eErrRead;
    return false;
  }
  location.SetGroup(GroupOf(number));
  const uint8 b = data[0];
  if (!(b & 1)) return ReadLocationStreet(data, want, location, options);
  const uint8 type = uint8(b >> 1);
  if (type == 14) {
    // address points: no house numbers in these maps' records
    location.SetType(type);
    return true;
  }
  return ReadLocationNode(data + 1, want - 1, type, location, options);
}

bool CSSearchMaps::ReadLocationStreet(const uint8* data, uint32 size, TLocationData& location, uint8 options) {
  CSSearchEngine& e = *m_pEngine;
  TRecordBytes in(data, size);
  const uint8 b = in.Byte();
  uint32 count = b >> 4;
  if (b & 2) count = in.Byte() | count << 8;
  const uint32 name = in.Packed() >> 2;
  const uint32 px = in.Packed(), py = in.Packed();
  if (!in.ok) {
    e.error = CSSearchEngine::eErrData;
    return false;
  }
  const int32 ox = int32(e.reader->GetOriginX()), oy = int32(e.reader->GetOriginY());
  location.SetPosition(int32(int64(ox) + px), int32(int64(oy) - py));
  location.SetType(TLocationData::kTypeStreet);
  if (options == kOptArea) return true;
  if (count) {
    const uint32 w = in.Packed();
    const uint32 tile = in.Packed();
    if (!in.ok) {
      e.error = CSSearchEngine::eErrData;
      return false;
    }
    location.values[3] = int32(w >> 1);
    location.values[4] = int32(tile);
    if (options & kOptArea) location.SetCategory(uint8(w & 1));
  }
  m_label.Empty();
  if (name) AppendName(name, m_label);
  FinishLabel(m_label);
  location.name.Assign(m_label.GetString());
  return true;
}

bool CSSearchMaps::ReadLocationNode(const uint8* data, uint32 size, uint8 type, TLocationData& location,
                                    uint8 options) {
  CSSearchEngine& e = *m_pEngine;
  TRecordBytes in(data, size);
  const uint32 nodeOffset = in.Packed(), tileIndex = in.Packed();
  if (!in.ok) {
    e.error = CSSearchEngine::eErrData;
    return false;
  }
  IReader* r = e.reader->GetReader();
  const uint32 tile = e.reader->GetGridTileId(tileIndex);
  location.SetType(type);
  location.values[4] = int32(tile);
  if (type == 15) {
    const uint32 name = in.Packed();
    if (!in.ok) {
      e.error = CSSearchEngine::eErrData;
      return false;
    }
    m_label.Empty();
    AppendName(name, m_label);
    tq7PWString folded(m_label.GetString());
    if (folded.GetBuffer()) TQ7StrNormalizeForSearch(folded.GetBuffer(), false);
    folded.TrimLeft();
    folded.TrimRight();
    location.name.Empty();
    if (!MatchRegionName(e.tokens, folded)) return true;
    // the country's code where the search names the country
    IMultiFileLocations* locations = LocationsOf(&e);
    tq7PWString code;
    if (locations && e.country >= 0 && locations->GetCountryCode(uint8(e.country), code)) {
      m_label.Append(u"[;;;;");
      m_label.Append(code.GetString());
      m_label.Append(u"]");
    }
    FinishLabel(m_label);
    location.name.Assign(m_label.GetString());
    location.SetCategory(0);
    recti box;
    r->GetTileBounds(tile, box, false);
    location.SetPosition(int32((int64(box.left) + box.right) / 2), int32((int64(box.top) + box.bottom) / 2));
    if (options & kOptArea) {
      location.SetSubType(1);
      location.values[3] = int32(nodeOffset);
    }
    return true;
  }
  if ((options & kOptArea) && type < 9) {
    location.values[3] = int32(in.Packed());
    location.SetSubType(type < 8 ? 2 : 3);
  }
  IReader::ITileData* td = r->GetTileData(tile, false);
  if (!td || !td->IsValid()) {
    TQ7_LOG(TQ7_LOG_INFO, "ReadMapData(): Tile is missing(%i)", int32(tile));
    e.error = CSSearchEngine::eErrData;
    return false;
  }
  const uint32 nodeBase = td->GetOffset(kTT_Nodes), nodeSize = td->GetSize(kTT_Nodes);
  uint8 record[kNodeRecordMax];
  uint32 want = kNodeRecordMax;
  if (nodeBase == kNone || nodeOffset >= nodeSize) want = 0;
  else if (want > nodeSize - nodeOffset) want = nodeSize - nodeOffset;
  if (want == 0 || r->ReadMapData(record, nodeBase + nodeOffset, want, kMDT_Nodes, tile, false) != IReader::kRME_Success) {
    TQ7_LOG(TQ7_LOG_INFO, "ReadMapData(): Failed to read node record(%i)", int32(nodeOffset));
    e.error = CSSearchEngine::eErrData;
    return false;
  }
  TNodeAllData node;
  node.nClass = type;
  uint32 position = 0;
  if (e.reader->ReadNodeRecord(record, want, position, &node, tile) != kRME_OK) {
    TQ7_LOG(TQ7_LOG_INFO, "ReadMapData(): Failed to read node record(%i)", int32(nodeOffset));
    e.error = CSSearchEngine::eErrData;
    return false;
  }
  const recti& mapRect = e.reader->GetMapRect();
  location.SetPosition(mapRect.left + node.ptPosition.x, mapRect.top - node.ptPosition.y);
  if (type == 11 || type == 12) {
    uint8 category = node.nValue1, sub = node.nValue2;
    if (sub >= 129) {
      location.value4 = uint8(sub + 128);
      sub = 0;
    }
    location.SetCategory(category);
    if (!(options & kOptArea)) location.SetSubType(sub);
  }
  // the name from the node's string tile
  m_label.Empty();
  const uint32 stringTile = e.reader->GetStringTileId(tile, false);
  IReader::ITileData* strings = r->GetTileData(stringTile, false);
  const uint32 stringBase = strings ? strings->GetOffset(kTT_Strings) : 0;
  if (node.dwMainRef != kNone)
    if (const wchar* name = r->ReadString(stringBase + node.dwMainRef, false, stringTile, nullptr, nullptr))
      m_label.Append(name + (*name >= u'0' && *name <= u'9' ? 1 : 0));
  if (type == 11 || type == 12) {
    IUIString* ui = e.reader->GetUIString();
    const uint8 category = location.Category(), sub = location.SubType();
    if (ui && category < 88)
      if (const wchar* c = ui->GetUIString(197u + category)) {
        m_label.AppendChar(u'\r');
        m_label.Append(c);
      }
    if (ui && sub >= 1 && sub <= 53)
      if (const wchar* c = ui->GetUIString(73u + sub)) {
        m_label.AppendChar(u'\r');
        m_label.Append(c);
      }
  }
  FinishLabel(m_label);
  location.name.Assign(m_label.GetString());
  return true;
}
