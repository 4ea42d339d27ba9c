/*
 * Landmarks are held as copies in the inherited list, and searches record only positions in that
 * list, which the enumerator turns back into landmarks when asked. A change to the list after a
 * search can therefore make a hit refer to another landmark. Both searches replace the same result
 * set.
 */
#include "Engine/JSR293/Landmarks/VirtualLandmarkStore.h"

#include <algorithm>

#include "Engine/QTMap/WGS84Transf.h"
#include "Platform/Startup/StaticData.h"

tq7Api::ILandmark* CVirtualLandmarksEnumerator::GetAt(int32 i) {
  if (i < 0 || i >= GetCount()) return nullptr;
  const tq7Api::ILandmark* l = m_list->GetAt(uint32(m_hits[size_t(i)]));
  if (!l) return nullptr;
  // The pointer returned is to the one scratch landmark, so the next call overwrites what an
  // earlier call gave out. The overload below copies it into the caller's own landmark.
  m_scratch.CopyFrom(*l);
  return &m_scratch;
}

bool CVirtualLandmarksEnumerator::GetAt(int32 i, CJSRLandmark& out) {
  if (!GetAt(i)) return false;
  out.CopyFrom(m_scratch);
  return true;
}

CVirtualLandmarkStore::CVirtualLandmarkStore(ILandmarkStoreOwner* owner, const wchar* name, const wchar* creation,
                                             int32 ownerId)
    : CLeastLandmarkStore(-1, kKind, name), m_owner(owner), m_creation(creation ? creation : u""), m_scratch(this),
      m_result(this) {
  m_ownerId = ownerId;
}

// Until this succeeds the store has the id -1 given by the constructor.
int32 CVirtualLandmarkStore::Open() {
  int32 id = m_owner ? m_owner->AllocateStoreId(kKind) : -1;
  if (id < 0) return -14;
  m_storeId = id;
  return 0;
}

int32 CVirtualLandmarkStore::AddLandmark(tq7Api::ILandmark& landmark, int32 category) {
  // There are no categories, so only -1, no particular category, is accepted.
  if (category != -1) return -4;
  CJSRLandmark* copy = new CJSRLandmark();
  copy->CopyFrom(landmark);
  return Adopt(copy) == 1 ? 0 : -14;
}

int32 CVirtualLandmarkStore::GetLandmarkCount(int32& out, int32 category) {
  if (category != -1) return -4;
  out = int32(GetCount());
  return 0;
}

int32 CVirtualLandmarkStore::GetLandmarks(tq7Api::ILandmarkOutList& out, int32 category) {
  if (category != -1) return -7;
  for (uint32 i = 0; i < GetCount(); ++i) {
    // Append answers in three ways: a negative code is passed on, 0 becomes -14, and a positive
    // value continues.
    int32 r = out.Append(*GetAt(i));
    if (r < 0) return r;
    if (r == 0) return -14;
  }
  return 0;
}

int32 CVirtualLandmarkStore::CreateLandmarkList(tq7Api::ILandmarkList*& out, int32 category) {
  tq7ApiImpl::CLandmarkListImpl* list = new tq7ApiImpl::CLandmarkListImpl();
  out = list;
  return GetLandmarks(*list, category);
}

bool CVirtualLandmarkStore::FilterAllows() const {
  return std::find(m_filter.begin(), m_filter.end(), 0) != m_filter.end();
}

// When the filter refuses, the result is empty and the listener is not told. An empty or null text
// also finds nothing, but the listener is still told.
void CVirtualLandmarkStore::SearchByName(const wchar* text, ILandmarkSearchListener* listener) {
  m_result.Hits().clear();
  if (!FilterAllows()) return;
  if (text && text[0]) {
    for (uint32 p = 0; p < GetCount(); ++p) {
      tq7PWString name(GetAt(p)->GetName().GetBuffer());
      if (name.FindString(text) >= 0) m_result.Hits().push_back(int32(p));
    }
  }
  if (listener) listener->OnDatasetFinished(kDatasetType);
}

void CVirtualLandmarkStore::Collect(const recti& r, std::vector<int32>& hits) const {
  hits.clear();
  for (uint32 p = 0; p < GetCount(); ++p) {
    // The cast relies on the list holding its items as CJSRLandmark, as its template argument
    // says.
    vec2i at = static_cast<const CJSRLandmark*>(GetAt(p))->GetIntCoordinates();
    if (r.left <= at.x && at.x <= r.right && r.top <= at.y && at.y <= r.bottom) hits.push_back(int32(p));
  }
}

void CVirtualLandmarkStore::SearchAround(int32 x, int32 y) {
  m_result.Hits().clear();
  if (!FilterAllows() || !CStaticData::Exists() || !CStaticData::GetSceneMgr()) return;
  // The same box as the persistent store's: the radius in metres around
  // the position through the map's transform.
  CWGS84Transf transform;
  recti q;
  transform.GetRectAroundPoint(q, x, y, m_radius, m_radius);
  // The hits are gathered in the scratch enumerator and swapped in once complete; Collect clears
  // the vector it is given, so old scratch hits do not matter.
  Collect(q, m_scratch.Hits());
  m_scratch.Hits().swap(m_result.Hits());
}
