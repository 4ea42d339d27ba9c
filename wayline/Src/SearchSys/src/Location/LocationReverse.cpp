// The reverse match: a coordinate becomes the nearest street with its
// administrative area, or the nearest place with its texts.
#include <cmath>

#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "SearchSys/inc/Common/BufferMgr.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "SearchSys/inc/Common/HelperFunctions.h"
#include "SearchSys/inc/Location/LocationEngine.h"

namespace {

const wchar kFile[] = u"SearchSys/Location/LocationReverse";

const uint32 kNameLimit = 511;
const uint8 kStreetCategory = 77;
const uint16 kObjectFilter = 0x1040;
const wchar kNoAdminZone[] = u"No administrative zone";
const wchar kRightToLeftMark[] = u"\u200F";

}  // namespace

// Replaces text with the link's area text; the street name is left to the caller. A link without
// an area reference returns false with text unchanged. The map reader must be bound, as it is not
// tested here.
bool CLocationEngine::SetLinksStrings(const TLinkAllData* link, tq7PWString& text) {
  if (!link || link->dwAdminRef == 0xFFFFFFFFu) return false;
  text.Empty();
  if (!m_pMapReader->GetAdminAreaText(int32(link->dwAdminRef), link->nTileId, text, 0xFFFFFFFFu)) {
    TQ7_LOG(TQ7_LOG_ERROR, "SetLinksStrings - for a TLinkAllData : GetAdminLink(%i) failed", int32(link->dwAdminRef));
    return false;
  }
  return true;
}

// Appends to text, so the caller passes an empty string for a fresh one. The order is name, area,
// second name, third name, category texts. Spaces and carriage returns are not interchangeable as
// separators: MatchKeywords cuts its text at carriage returns.
bool CLocationEngine::SetPOIStrings(const TNodeAllData* node, tq7PWString& text) {
  if (!node) return false;
  text.Append(node->wszName);
  if (node->dwAdminRef != 0xFFFFFFFFu) {
    tq7PWString area;
    if (!m_pMapReader->GetAdminAreaText(int32(node->dwAdminRef), node->dwStringTile, area, 0xFFFFFFFFu)) {
      TQ7_LOG(TQ7_LOG_ERROR, "SetPOIStrings - with TNodeAllData: ReadAdminRecord(%i) failed", int32(node->dwMainRef));
      // Leaves early with the name already in text; the further names and the categories are then
      // missing.
      return false;
    }
    // The placeholder for places without an area is not shown.
    if (!area.IsEmpty() && TQ7StrCmp(area.GetString(), kNoAdminZone) != 0) {
      // Tested before the area is added, so that the area's own script has no influence on the
      // mark.
      const bool rightToLeft = TQ7StrHasRightToLeft(text.GetString());
      if (!text.IsEmpty()) text.Append(u" ");
      text.Append(area.GetString());
      if (rightToLeft) text.Append(kRightToLeftMark);
    }
  }
  // The further names of the place, then its category and sub-type names.
  const uint32 second = node->arrExtraRefs[0], third = node->arrExtraRefs[1];
  IReader* reader = m_pMapReader->GetReader();
  auto read = [&](uint32 ref) -> const wchar* {
    return reader && ref != 0xFFFFFFFFu ? reader->ReadString(ref, false, node->dwStringTile, nullptr, nullptr)
                                        : nullptr;
  };
  if (second != 0xFFFFFFFFu || third != 0xFFFFFFFFu) {
    const wchar* s = read(second);
    // A second name that starts with a bracket is left out.
    if (s && *s && s[0] != u'[') {
      const uint32 n = text.GetLength();
      // After a closing bracket the second name starts on a new line, otherwise it follows a
      // space. The test of n protects the access to the last character.
      const bool afterBracket = second != 0xFFFFFFFFu && n && text[n - 1] == u']';
      if (!text.IsEmpty()) text.Append(afterBracket ? u"\r" : u" ");
      text.Append(s);
    }
  }
  // The third name is put after a carriage return even when text is still empty.
  if (const wchar* s = read(third)) {
    if (*s) {
      text.Append(u"\r");
      text.Append(s);
    }
  }
  AppendCategoryTexts(node->nValue1, node->nValue2, text);
  return true;
}

// Looks for a street with reverseOptions 2 and for a place with 4; other values find nothing. True
// means that the search ran, not that it found something: the status tells that. The position must
// already be in the reader's frame, as StartSearch leaves it.
bool CLocationEngine::SearchForReverseMatch() {
  ResetResults();
  const vec2i point = m_request.position;
  // Negative values lie left of or above the map origin, outside the frame.
  if (!m_pMapReader || point.x < 0 || point.y < 0) return false;
  bool appended = false;
  if (!InitBufferData()) {
    FailSearch(eErrNoMemory, __LINE__, kFile);
  } else {
    // The reader's buffers are locked in their kinds' order (the nearest-object
    // search takes the main buffer, resizing takes them all from the first).
    CReadingBuffersLock mainLock(m_pMapReader->GetReadingBuffers(), CReadingBuffers::EBUF_MAIN);
    CReadingBuffersLock lock(m_pMapReader->GetReadingBuffers(), CReadingBuffers::EBUF_LINK2);
    TLinkAllData* link = nullptr;
    TNodeAllData node;
    TNodeAllData* nodeOut = &node;
    // The largest distance stands for "nothing found". The place branch tests for it, because
    // nodeOut starts out non-null, while the street branch tests link for null.
    int32 linkDistance = 0x7FFFFFFF, nodeDistance = 0x7FFFFFFF;
    if (!m_pMapReader->FindNearestMapObjects(point, link, linkDistance, nodeOut, nodeDistance, kObjectFilter, true,
                                             TMatchType(m_request.reverseOptions))) {
      TQ7_LOG(TQ7_LOG_ERROR, "SearchForReverseMatch()::FindNearestMapObjects(pt(%i,%i)) failed!", point.x, point.y);
      // This early exit has to give up the main work area too, as the normal end does.
      if (m_pWorkBuffer) m_pWorkBuffer->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, 0, false);
      return false;
    }
    // the reader measures in metres of the map's flat projection already
    TLocationData d = TLocationData::Blank();
    d.value1 = 0;
    d.value2 = 0xFFFFFF00u;
    bool made = false;
    if (m_request.reverseOptions == 2 && link) {
      tq7PWString area;
      // The area text is looked up by the tile that holds the strings, so the id must be exchanged
      // before SetLinksStrings reads it.
      link->nTileId = m_pMapReader->GetStringTileId(link->nTileId, false);
      // A failure here does not stop the search: a street without an area is reported by its name
      // alone.
      SetLinksStrings(link, area);
      // The stored name's parts (road numbers, a leading name kind digit,
      // hidden parts) become the name as it is shown.
      tq7PWString name(link->wszName.GetString());
      if (!name.IsEmpty()) CHelperFunctions::_ProcessLinkName(name, nullptr, 255, 0, 0xFFFF, nullptr, nullptr);
      name.Append(area.GetString());
      d.name.AssignN(name.GetString(), std::min(name.GetLength(), kNameLimit));
      d.SetPosition(link->ptMatchPoint.x, link->ptMatchPoint.y);
      d.SetType(TLocationData::kTypeStreet);
      d.SetCategory(kStreetCategory);
      // The distance to the searched point serves as the order value, for places as well.
      d.order = linkDistance;
      made = true;
    } else if (m_request.reverseOptions == 4 && nodeOut && nodeDistance != 0x7FFFFFFF) {
      tq7PWString text;
      SetPOIStrings(nodeOut, text);
      d.name.AssignN(text.GetString(), std::min(text.GetLength(), kNameLimit));
      const recti& m = m_pMapReader->GetMapRect();
      // A place's position is relative to the map rectangle, with y growing downward: with left
      // 1000 and top 5000, (200, 300) becomes (1200, 4700). The street's match point above is
      // taken as it is.
      d.SetPosition(m.left + nodeOut->ptPosition.x, m.top - nodeOut->ptPosition.y);
      d.SetType(nodeOut->nClass);
      d.SetCategory(nodeOut->nValue1);
      d.order = nodeDistance;
      made = true;
    }
    if (made) {
      if (m_results.AddItem(d, false)) {
        appended = true;
      } else {
        FailSearch(eErrNoMemory, __LINE__, kFile);
      }
    }
  }
  // An item that was added survives a recorded error; without one, the results are emptied again.
  if (!appended && GetErrorCode() != eNoError && GetErrorCode() != eErrInvalidSearch) {
    ResetResults();
    TQ7_LOG(TQ7_LOG_ERROR, "SearchPOIAroundPoint(): try-catch: Location searching failed!");
  }
  ReportProgress(100);
  // a failure keeps its code: out of memory is not reported as success
  if (GetErrorCode() != eErrNoMemory) SetError(eNoError);
  SetStatus(appended ? eStatusFound : eStatusNothing);
  if (m_pWorkBuffer) m_pWorkBuffer->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, 0, false);
  return true;
}
