#include "Engine/JSR293/Landmarks/CategoryMappings.h"

#include "Engine/JSR293/Landmarks/MapPoiLandmarkStore.h"
#include "Engine/StringRes/StringResourceManager.h"
#include "Platform/Startup/StaticData.h"

namespace {

// The source category of each point-of-interest category 256 + i (-1:
// unmapped).
const int8 kLandmarkTable[88] = {
    14, 9, 14, 14, 14, 14, 5, 5, 5, 0, 0, 5, 14, 14, 14, 14, 14, 14, 14, 13, 7, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 14, 14, 9, 9, 12, 12, 4, 12, 9, 4, 4, 4, 4, 4, 4, 7, 7, 13, 13, 13, 13, 13, 5, 11, 11, 9, 11, 9, 11, 11, 11, 1, 12, 9, 2, 2, 2, 3, 3, 10, 10, 10, 10, 10, 3, 3, 6, 6, 14, 14, 14, 14, 0, 0, 0, 0, 0};
const int8 kTarselTable[88] = {
    11, 15, 0, 11, 11, 11, 2, 2, 2, 3, 3, 2, 13, 1, 1, 1, 6, 6, 5, 16, 16, 10, 4, 4, 10, 10, 10, 10, 10, 10, 10, 11, 11, 5, 5, 15, 15, 8, 15, 10, 8, 8, 8, 16, 8, 8, 3, 9, 16, 16, 16, 16, 16, 2, 14, 14, 14, 14, 4, 14, 14, 14, 5, 9, 5, 5, 5, 5, 7, 7, 12, 12, 12, 12, 12, 7, 7, 9, 9, 9, 13, 13, 13, 3, 3, 3, 3, 3};
const int8 kKorvexTable[88] = {
    2, 5, 11, 2, 2, 2, 1, 1, 1, 7, 7, 1, -1, 10, 10, 10, 9, 9, 9, 2, 2, 8, 4, 4, 8, 8, 8, 8, 8, 8, 8, 2, 2, 3, 3, 6, 6, 5, 6, 8, 5, 5, 5, 5, 5, 5, 7, 5, 5, 5, 5, 5, 5, 0, 0, 0, 0, 0, 4, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 8, 8, 8, 8, 8, 8, 8, -1, 8, -1, -1, -1, -1, 7, 7, 7, 7, 7};

// The built-in categories of the persistent store: their names and icons.
const uint32 kLandmarkNames[15] = {691, 692, 693, 694, 695, 696, 697, 698, 699, 700, 701, 702, 703, 704, 705};
const uint32 kLandmarkIcons[15] = {24066, 24067, 24068, 24069, 24070, 24071, 24072, 24073,
                                   24074, 24075, 24076, 24077, 24078, 24079, 24080};
const uint32 kTarselNames[17] = {972, 973, 974, 975, 976, 977, 978, 979, 980, 981, 982, 983, 984, 985, 986, 987, 988};
const uint32 kTarselIcons[17] = {8006, 8009, 8005, 8000, 8008, 8001, 8002, 8003, 8004,
                                 8007, 8010, 8011, 8012, 8013, 8014, 8015, 8016};
const uint32 kKorvexNames[12] = {722, 715, 724, 712, 719, 989, 710, 718, 714, 713, 720, 717};
const uint32 kKorvexIcons[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

}  // namespace

int32 CCustomCategoryMapping::Create() {
  if (m_provider->GetSourceRange(m_firstSource, m_lastSource) != 0 ||
      m_provider->GetTargetRange(m_firstTarget, m_lastTarget) != 0)
    return -15;
  if (m_firstSource < 0 || m_firstSource > m_lastSource || m_firstTarget < 0 || m_firstTarget > m_lastTarget) return -15;
  m_sourceCount = m_lastSource + 1 - m_firstSource;
  m_targetCount = m_lastTarget + 1 - m_firstTarget;
  m_targetLists.assign(size_t(m_sourceCount), nullptr);
  m_targetCountOfSource.assign(size_t(m_sourceCount), 0);
  m_positionOfSource.assign(size_t(m_sourceCount), -1);
  m_sourceOfTarget.assign(size_t(m_targetCount), -1);
  return m_provider->FillMapping(*this);
}

void CCustomCategoryMapping::AddPair(int32 source, int32 target) {
  if (target < m_firstTarget || target > m_lastTarget || source < m_firstSource || source > m_lastSource) return;
  m_sourceOfTarget[size_t(target - m_firstTarget)] = source;
  ++m_targetCountOfSource[size_t(source - m_firstSource)];
}

int32 CCustomCategoryMapping::GetSourceOf(int32 target) const {
  if (target < m_firstTarget || target > m_lastTarget) return -1;
  return m_sourceOfTarget[size_t(target - m_firstTarget)];
}

tq7Api::IList<tq7Api::ILandmarkCategory>* CCustomCategoryMapping::GetTargetList(int32 source) {
  if (source < m_firstSource || source > m_lastSource) return nullptr;
  TCategoryView*& cached = m_targetLists[size_t(source - m_firstSource)];
  if (cached) return cached;
  tq7ApiImpl::CCategoryListImpl* list = new tq7ApiImpl::CCategoryListImpl();
  if (!list) return nullptr;
  for (int32 j = 0; j < m_targetCount; ++j) {
    if (m_sourceOfTarget[size_t(j)] != source) continue;
    CJSRLandmarkCategoryRecord c;
    if (m_provider->GetTargetCategory(c, m_firstTarget + j) == 0) list->Append(c);
  }
  TCategoryView* view = new TCategoryView();
  if (!view || view->Attach(list) != 0) {
    delete view;
    delete list;
    return nullptr;
  }
  if (m_sorted) view->SortList(true);
  cached = view;
  return view;
}

bool CCustomCategoryMapping::BuildSources() {
  if (m_sourceView.IsAttached()) return true;
  tq7ApiImpl::CCategoryListImpl* list = new tq7ApiImpl::CCategoryListImpl();
  if (!list) return false;
  if (m_provider->FillSourceCategories(*list) != 0) {
    delete list;
    return false;
  }
  for (uint32 i = 0; i < list->GetCount();) {
    const int32 id = int32(list->GetAt(i)->GetId());
    if (id >= m_firstSource && id <= m_lastSource && m_targetCountOfSource[size_t(id - m_firstSource)] != 0) {
      m_positionOfSource[size_t(id - m_firstSource)] = int32(i);
      ++i;
    } else {
      list->Remove(int(i));
    }
  }
  if (m_sourceView.Attach(list) != 0) {
    m_sourceView.Detach();
    delete list;
    return false;
  }
  if (m_sorted) m_sourceView.SortList(true);
  return true;
}

tq7Api::ILandmarkCategory* CCustomCategoryMapping::GetSource(int32 source) {
  if (source < m_firstSource || source > m_lastSource) return nullptr;
  if (m_targetCountOfSource[size_t(source - m_firstSource)] == 0 || !BuildSources()) return nullptr;
  const int32 at = m_positionOfSource[size_t(source - m_firstSource)];
  if (at < 0) return nullptr;
  for (uint32 i = 0; i < m_sourceView.GetCount(); ++i) {
    tq7Api::ILandmarkCategory* c = m_sourceView.GetAt(i);
    if (c && int32(c->GetId()) == source) return c;
  }
  return nullptr;
}

tq7Api::IList<tq7Api::ILandmarkCategory>* CCustomCategoryMapping::GetSources() {
  return BuildSources() ? &m_sourceView : nullptr;
}

void CCustomCategoryMapping::ReleaseCaches() {
  for (TCategoryView*& v : m_targetLists) {
    delete v;
    v = nullptr;
  }
  m_sourceView.Detach();
  for (int32& p : m_positionOfSource) p = -1;
}

template <typename IFace>
TPoiCategoryMapping<IFace>::~TPoiCategoryMapping() {
  delete m_mapping;
}

template <typename IFace>
CCustomCategoryMapping* TPoiCategoryMapping<IFace>::Mapping() {
  if (m_mapping) return m_mapping;
  CCustomCategoryMapping* m = new CCustomCategoryMapping(this, true);
  if (!m) return nullptr;
  if (m->Create() != 0) {
    delete m;
    return nullptr;
  }
  return m_mapping = m;
}

template <typename IFace>
tq7Api::IList<tq7Api::ILandmarkCategory>* TPoiCategoryMapping<IFace>::GetPoiCategories(int sourceId) {
  CCustomCategoryMapping* m = Mapping();
  return m ? m->GetTargetList(sourceId) : nullptr;
}

template <typename IFace>
tq7Api::ILandmarkCategory* TPoiCategoryMapping<IFace>::GetSourceCategory(int sourceId) {
  CCustomCategoryMapping* m = Mapping();
  return m ? m->GetSource(sourceId) : nullptr;
}

template <typename IFace>
int TPoiCategoryMapping<IFace>::GetSourceCategoryId(int poiCategoryId) {
  CCustomCategoryMapping* m = Mapping();
  return m ? m->GetSourceOf(poiCategoryId) : -1;
}

template <typename IFace>
tq7Api::IList<tq7Api::ILandmarkCategory>* TPoiCategoryMapping<IFace>::GetSourceCategories() {
  CCustomCategoryMapping* m = Mapping();
  return m ? m->GetSources() : nullptr;
}

template <typename IFace>
int32 TPoiCategoryMapping<IFace>::GetTargetCategory(tq7Api::ILandmarkCategory& out, int32 poiCategoryId) {
  if (poiCategoryId < 256 || poiCategoryId > 343 || !m_stores) return -15;
  // opened for the lookup and given back at once: the lists are built once
  // per source and language, and the mapping holds no store while idle
  tq7Api::ILandmarkStore* poi = m_stores->OpenLandmarkStore(m_stores->GetMapPoiStoreId());
  if (!poi) return -15;
  const int32 r = poi->GetCategory(out, poiCategoryId) == 0 ? 0 : -15;
  m_stores->ReleaseLandmarkStore(poi);
  return r;
}

template <typename IFace>
int32 TPoiCategoryMapping<IFace>::FillSourceCategories(tq7Api::ICategoryOutList& list) {
  const uint32* names = m_member.names;
  const uint32* icons = m_member.icons;
  const int32 count = m_member.lastSource + 1;
  CStringResourceManager* table = CStaticData::Exists() ? CStaticData::GetStringTable() : nullptr;
  for (int32 i = 0; i < count; ++i) {
    CMapPoiLandmarkCategoryRecord c;
    const wchar* name =
        m_strings ? m_strings->InterfaceString(names[i]) : table ? table->GetString(names[i]) : nullptr;
    c.SetName(name ? name : u"");
    c.SetId(uint32(i));
    c.SetIconOwned(new tq7Api::IconImpl(icons[i]));
    if (!list.Append(c)) {
      list.Clear();
      return -1;
    }
  }
  return 0;
}

template <typename IFace>
int32 TPoiCategoryMapping<IFace>::FillMapping(CCustomCategoryMapping& mapping) {
  for (int32 i = 0; i < 88; ++i) mapping.AddPair(m_member.table[i], 256 + i);
  return 0;
}

template class TPoiCategoryMapping<tq7Api::ILandmarkToPoiCategoryMapping>;
template class TPoiCategoryMapping<tq7Api::ITarselToPoiCategoryMapping>;
template class TPoiCategoryMapping<tq7Api::IKorvexToPoiCategoryMapping>;

// The landmark member's sources are the persistent store's built-in
// categories as it shows them, named through the store manager.
TLandmarkToPoiCategoryMapping::TLandmarkToPoiCategoryMapping(tq7Api::ILandmarkStoreManager* stores,
                                                             ILandmarkStoreOwner* strings)
    : TPoiCategoryMapping(stores, strings, {14, kLandmarkNames, kLandmarkIcons, kLandmarkTable}) {}
TTarselToPoiCategoryMapping::TTarselToPoiCategoryMapping(tq7Api::ILandmarkStoreManager* stores,
                                                         ILandmarkStoreOwner* strings)
    : TPoiCategoryMapping(stores, strings, {16, kTarselNames, kTarselIcons, kTarselTable}) {}
TKorvexToPoiCategoryMapping::TKorvexToPoiCategoryMapping(tq7Api::ILandmarkStoreManager* stores,
                                                         ILandmarkStoreOwner* strings)
    : TPoiCategoryMapping(stores, strings, {11, kKorvexNames, kKorvexIcons, kKorvexTable}) {}
