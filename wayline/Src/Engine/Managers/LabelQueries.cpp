// Small operations of the label manager that the rest of the engine calls:
// the label layer of a map object, fitting a text into a width, removal of
// whole label kinds, the hand-over of a settlement label and some queries.
#include <cmath>

#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/MapNodeLayers.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapRes/NodTileData.h"
#include "Engine/Graphics/EngineRenderer.h"
#include "Platform/StrOps.h"

namespace {
// A null pointer counts as an empty text.
int32 Length(const wchar* s) {
  int32 n = 0;
  while (s && s[n]) ++n;
  return n;
}
// White space and ASCII punctuation count as breaks, except the character 96. Everything above 126
// does not, so text in other scripts offers no break of its own there.
bool IsBreak(wchar c) {
  if (c == 9 || c == 10 || c == 13 || c == 32) return true;
  if (c == 96 || c > 126) return false;
  return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 95) || (c >= 123 && c <= 126);
}
}  // namespace

// Translates kind and class into a layer number. Classes outside a table's range and unknown kinds
// give 0. For example, kind 4 with class 3 gives 69, and a road number of class 2 gives 59.
CLabelMgr::TLayerCode CLabelMgr::GetLabelLayer(int32 kind, int32 cls, bool roadNumber) {
  static const int32 kRoads[12] = {47, 45, 43, 41, 40, 39, 38, 37, 36, 49, 48, 50};
  static const int32 kSettlements[5] = {65, 66, 67, 69, 71};
  static const int32 kRoadSide[3] = {97, 56, 53};
  int32 layer = 0;
  switch (kind) {
    case 0:
      if (roadNumber)
        layer = cls == 1 ? 58 : cls == 2 ? 59 : cls == 3 ? 60 : 61;
      else if (cls >= 0 && cls < 12)
        layer = kRoads[cls];
      break;
    case 3:
      layer = TQ7AreaLabelLayer(cls);
      break;
    case 4:
      if (cls >= 0 && cls < 5) layer = kSettlements[cls];
      break;
    case 5:
      if (cls >= 0 && cls < 3) layer = kRoadSide[cls];
      break;
    case 6:
      layer = cls == 0 || cls == 4 || cls == 5 ? 98 : cls == 2 ? 92 : 0;
      break;
    default:
      break;
  }
  return TLayerCode{layer, 0};
}

// Without a renderer each width is 0, so the fitting methods below treat any text as fitting.
int32 CLabelMgr::MeasureWidth(const wchar* text, int32 n) {
  IEngineRenderer* r = Renderer();
  return r ? r->GetTextWidth(text, n, nullptr, 0) : 0;
}

// Counts the leading characters that fit, measuring the whole prefix again for each added one and
// stopping at the first that is too wide. At 10 pixels a character, a limit of 35 gives 3.
int32 CLabelMgr::MeasureFit(const wchar* text, int32 n, int32 maxWidth) {
  int32 c = 0;
  while (c < n && MeasureWidth(text, c + 1) <= maxWidth) ++c;
  return c;
}

// Shortens the text in place and returns its new width. A negative limit stands for the screen
// width. The result can still be wider than the limit when even one character with the dots does
// not fit, so callers should compare it.
int32 CLabelMgr::FitTextWithEllipsis(tq7PWString& text, int32 maxWidth, bool bRtlAware) {
  if (maxWidth < 0) maxWidth = std::abs(m_screenRect.right - m_screenRect.left);
  const int32 n = int32(text.GetLength());
  int32 width = MeasureWidth(text.GetString(), n);
  if (width <= maxWidth || n == 0) return width;
  tq7std::vector<wchar> buf;
  // Room for the kept characters, three dots and the terminator. If this fails, the text stays
  // uncut and its full width is returned.
  if (!buf.resize(uint32(n) + 4)) return width;
  // The loops overwrite text on each try, so they have to read from a copy.
  const tq7PWString original(text);
  const wchar* src = original.GetString();
  if (bRtlAware && TQ7StrHasRightToLeft(src)) {
    for (int32 k = n - 1; k >= 1; --k) {
      buf[0] = buf[1] = buf[2] = u'.';
      // For right-to-left text the dots stand at the front of the buffer and the last k characters
      // are kept: "ABCDE" with k = 4 becomes "...BCDE".
      for (int32 i = 0; i < k; ++i) buf[3 + uint32(i)] = src[n - k + i];
      buf[3 + uint32(k)] = 0;
      text = buf.data();
      width = MeasureWidth(buf.data(), k + 3);
      if (width <= maxWidth) break;
    }
    return width;
  }
  // Starts just below the number that fits without dots, then gives up characters until the dots
  // fit too. At 10 pixels for each character and dot and a limit of 65, six fit alone, and the
  // loop ends at three plus dots, 60 wide.
  const int32 c = MeasureFit(src, n, maxWidth);
  // at least one try, so a text of which not even two characters fit still ends in "..."
  for (int32 k = c - 1 >= 1 ? c - 1 : 1; k >= 1; --k) {
    for (int32 i = 0; i < k; ++i) buf[uint32(i)] = src[i];
    buf[uint32(k)] = buf[uint32(k) + 1] = buf[uint32(k) + 2] = u'.';
    buf[uint32(k) + 3] = 0;
    text = buf.data();
    width = MeasureWidth(buf.data(), k + 3);
    if (width <= maxWidth) break;
  }
  return width;
}

// Returns how many characters go on the line and sets width to their width. With bReverse the text
// is measured from its end, so the count applies to the last characters.
int32 CLabelMgr::FitTextAtWordBreak(const wchar* text, int32 maxWidth, int32& width, bool bReverse) {
  width = 0;
  const int32 n = Length(text);
  if (n == 0) return 0;
  if (maxWidth < 0) maxWidth = std::abs(m_screenRect.right - m_screenRect.left);
  tq7std::vector<wchar> copy;
  if (!copy.resize(uint32(n) + 1)) return 0;
  for (int32 i = 0; i < n; ++i) copy[uint32(i)] = bReverse ? text[n - 1 - i] : text[i];
  copy[uint32(n)] = 0;
  int32 c = MeasureFit(copy.data(), n, maxWidth);
  if (c < n) {
    // Goes back to the last break and keeps it on this line: if 7 characters of "Main Street" fit,
    // the result is 5, "Main " with its space. Without a break the word is cut where the width
    // ends.
    for (int32 p = c - 1; p >= 1; --p)
      if (IsBreak(copy[uint32(p)])) {
        c = p + 1;
        break;
      }
  }
  width = MeasureWidth(copy.data(), c);
  return c;
}

void CLabelMgr::HandOverSettlementLabel() {
  if (m_labels.size() >= 2) HandOverSettlementLabel(m_labels.size() - 1);
}

void CLabelMgr::OrderCityLabels(TLabelItemBase* added) {
  if (!added) return;
  // RemoveLayers picks its lock in the same way. Both must use the same one, or a label could be
  // deleted during this search.
  tq7PCriticalSection* lock = m_pSceneMgr ? m_pSceneMgr->GetCriticalSection() : &m_listLock;
  tq7PAutoLock hold(*lock);
  // other jobs may have appended since: the label is looked for from the end
  for (uint32 i = m_labels.size(); i-- > 0;)
    if (m_labels[i] == added) {
      HandOverSettlementLabel(i);
      return;
    }
}

// Looks among the earlier labels for a settlement with the same text whose node has the
// hidden-while-placed flag. If that one is on screen, the new label takes over from it. The first
// match ends the search, shown or not.
void CLabelMgr::HandOverSettlementLabel(uint32 index) {
  if (!m_bCitiesKept || index == 0 || index >= m_labels.size()) return;
  TLabelItemBase* fresh = m_labels[index];
  if (!fresh->m_pText) return;
  for (uint32 i = 0; i < index; ++i) {
    TLabelItemBase* old = m_labels[i];
    TLabelNode* node = old->AsNode();
    if (!node || old->m_nLayer < kLayerURB9 || old->m_nLayer > kLayerURB0 || !node->m_pNode) continue;
    if (!(node->m_pNode->flags & kNF_HiddenWhilePlaced) || !old->m_pText) continue;
    const wchar* a = old->m_pText;
    const wchar* b = fresh->m_pText;
    while (*a && *a == *b) ++a, ++b;
    // The texts are equal just if both ended together; "Ulm" against "Ulmen" stops at a terminator
    // and an "e".
    if (*a != *b) continue;
    if (old->m_nShown) {
      // A start of 0 differs from the -1 that means no fade-in yet, so the name does not fade in a
      // second time.
      fresh->m_nFadeInStart = 0;
      node->m_pNode->flags &= uint16(~kNF_HiddenWhilePlaced);
      old->m_WorldPos.x = 0x7FFFFFFF;
    }
    return;
  }
}

// Deletes the labels whose layer lies in lo..hi, both included, and closes the gaps in place. The
// remaining labels keep their order.
void CLabelMgr::RemoveLayers(int32 lo, int32 hi) {
  tq7PCriticalSection* lock = m_pSceneMgr ? m_pSceneMgr->GetCriticalSection() : &m_listLock;
  tq7PAutoLock hold(*lock);
  uint32 kept = 0;
  for (uint32 i = 0; i < m_labels.size(); ++i) {
    TLabelItemBase* l = m_labels[i];
    if (l->m_nLayer >= lo && l->m_nLayer <= hi) {
      l->ClearCollectedMark();  // extensions: the item releases its label
      delete l;
    } else {
      m_labels[kept++] = l;
    }
  }
  while (m_labels.size() > kept) m_labels.pop_back();
}

void CLabelMgr::RemoveExtensionLabels() { RemoveLayers(kLayerEXTR, kLayerLMK); }
void CLabelMgr::RemoveOverlayLabels() { RemoveLayers(kLayerOVR0, kLayerOVR1); }
void CLabelMgr::RemoveHouseNumberLabels() { RemoveLayers(kLayerHNRS, kLayerHNRS); }

// The first label of the object decides: if it is on another layer, the result is null and later
// labels are not looked at.
TLabelItemBase* CLabelMgr::FindPoiLabel(const void* object) const {
  for (TLabelItemBase* l : m_labels)
    if (l->GetMapObject() == object) return l->m_nLayer == kLayerLOGO || l->m_nLayer == kLayerIMLO ? l : nullptr;
  return nullptr;
}

// Binary search by object address, so m_poiValues must be sorted by its first member. An object
// that is not found gives 0, just like one with the value 0.
uint32 CLabelMgr::FindPoiValue(const TLabelItemBase* item) const {
  if (m_recordList.empty() || !item || !item->GetMapObject()) return 0;
  const void* object = item->GetMapObject();
  uint32 lo = 0, hi = m_poiValues.size();
  while (lo < hi) {
    const uint32 mid = (lo + hi) / 2;
    if (m_poiValues[mid].first < object) lo = mid + 1; else hi = mid;
  }
  return lo < m_poiValues.size() && m_poiValues[lo].first == object ? m_poiValues[lo].second : 0;
}

bool CLabelMgr::IsNearScreen(int32 x, int32 y) {
  IEngineRenderer* r = Renderer();
  const double d = r ? r->GetDensityFactor() : 1.0;
  const int32 u = int32(d < 0 ? d - 0.5 : d + 0.5);
  vec2 s;
  if (!PassHost().WorldToScreen(vec2i(x, y), s)) return false;
  // The margin is much wider at the sides than above and below. A density of 1.5 rounds to 2,
  // giving 500 and 80 pixels.
  return s.x >= float(m_screenRect.left - 250 * u) && s.x < float(m_screenRect.right + 250 * u) &&
         s.y >= float(m_screenRect.top - 40 * u) && s.y < float(m_screenRect.bottom + 40 * u);
}

// Without a label source the labels are shown; the same holds for the minor ones below.
int32 CLabelMgr::ShowCityLabels() {
  ILabelSource* src = Source();
  return !src || src->ShowsCityLabels() ? 1 : 0;
}

int32 CLabelMgr::ShowMinorCityLabels() {
  ILabelSource* src = Source();
  return !src || src->GetStyleLevel() < 76 ? 1 : 0;
}
