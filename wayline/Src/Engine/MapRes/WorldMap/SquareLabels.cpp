// The world-map labels of one square: its city points and the names of its
// waters, handed to the label manager.
#include "Engine/MapRes/WorldMap/SquareData.h"
#include "Engine/Managers/LabelItems.h"

// A record is marked collected once its label is handed over, so a further call adds only records
// that became visible since or had the mark cleared. The name is read into the record first, and
// the label takes its text from there.
void CSquareData::CollectLabels(ILabelHost& host) {
  wchar buffer[kLabelNameUnits];
  const uint32 square = GetIndex();
  const bool checkMaps = host.ChecksInstalledMaps();
  uint8* cache = host.CountryCache();
  // the name cut to the buffer, whatever the reader leaves in it
  auto fetch = [&](uint32 offset, bool mainDatabase, tq7PWString& out) {
    buffer[0] = 0;
    if (!host.GetString(offset, mainDatabase, buffer, kLabelNameUnits)) buffer[0] = 0;
    buffer[kLabelNameUnits - 1] = 0;
    out.Assign(buffer);
  };
  uint32 i = 0;
  for (TNode& n : m_Nodes) {
    const uint32 index = i++;
    // The cache spares a host query per city: 255 becomes 1 (hidden) or 0 (shown) at the first
    // city of a country. Countries outside 0 to 254, such as -1, skip the test and can still be
    // labelled.
    if (checkMaps && cache && n.country >= 0 && n.country < 255) {
      uint8& known = cache[n.country];
      if (known == 255) known = host.HasCountry(n.country) ? 1 : 0;
      if (known != 0) {
        n.flags &= ~uint32(kRecordVisible);
        continue;
      }
    }
    if (!(n.flags & kRecordVisible) || (n.kind != 0 && n.kind != 1) || (n.flags & kRecordCollected)) continue;
    fetch(n.nameOffset, true, n.name);
    TLabelNode* label = new TLabelNode;
    if (!label) return;
    label->m_nLayer = kLayerWCIT;
    label->m_nSubType = 0;
    label->m_WorldPos = vec2i(n.x * 32, n.y * 32);
    label->m_bCapital = n.kind == 1 ? 1 : 0;
    label->m_pText = n.name.GetString();
    label->m_nMapId = int32(square);
    label->m_nIndex = uint16(index);
    label->m_nRank = uint8(n.population > 255 ? 255 : n.population < 0 ? 0 : n.population);
    host.AddLabel(label);
    n.flags |= kRecordCollected;
  }
  const bool low = host.IsAtLowAltitude();
  // Waters of a covered square come from the secondary database, so their name offsets refer to
  // it; city names are read from the main one in either case.
  const bool main = m_nCoverId == -1;
  uint32 j = 0;
  for (TArea& w : m_Waters) {
    const uint32 index = j++;
    if (!(w.flags & kRecordVisible) || w.nameOffset < 0) continue;
    if (low || (w.flags & kRecordCollected)) continue;
    fetch(uint32(w.nameOffset), main, w.name);
    TLabelArea* label = new TLabelArea;
    if (!label) return;
    label->m_nLayer = kLayerWWAT;
    label->m_nSubType = 0;
    label->m_pText = w.name.GetString();
    label->m_nMapId = int32(square);
    label->m_nIndex = uint16(index);
    // Opposite corners (0, 0) and (4000, 4000) put the label at (2000, 2000).
    label->m_WorldPos = w.IsSmallSquare()
                            ? vec2i((w.points[0].x + w.points[2].x) / 2, (w.points[0].y + w.points[2].y) / 2)
                            : vec2i(w.anchorX, w.anchorY);
    host.AddLabel(label);
    w.flags |= kRecordCollected;
  }
}
