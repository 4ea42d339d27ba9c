/*
 * Sends a prepared search to the online service and collects its reply in a location engine that
 * has no map, from which landmarks are then read. Initialize() comes first and makes the storage
 * and the helper that fills landmarks. A search call only sends the request; the reply arrives
 * through FeedReply() piece by piece, and m_bFinished tells pollers when it has ended. A failed
 * send or a cancel ends the model through EndWithStatus(). The client, statistics, owner and input
 * are borrowed and not deleted here.
 */
#include "Engine/ApiImpl/OnlineMapLocationsSearchModel.h"

#include "Engine/ApiImpl/MapLocationsSearchModel.h"
#include "Engine/Utils/HTTPOffboard.h"
#include "Platform/Logger.h"
#include "Platform/System.h"
#include "SearchSys/inc/Location/LocationEngine.h"

void CLocationItemPOI::GetPosition(vec3& out) const {
  vec3 p;
  m_item.GetPosition(p);  // (x, 0, y)
  // The item's height axis is dropped: (13, 0, 52) becomes (13, 52, 0).
  out = vec3(p.x, p.z, 0.f);
}

bool CLocationItemPOI::GetEntrancePosition(vec3& out) const {
  vec3 p;
  // Without an entrance, out is left untouched.
  if (!m_item.GetEntrancePosition(p)) return false;
  out = vec3(p.x, p.z, 0.f);
  return true;
}

// Uses the offline search's table, so that both kinds of result share one numbering of levels.
uint8 CLocationItemPOI::GetLevelCode() const { return uint8(search_results::LevelIndexOfKind(m_item.GetType())); }

COnlineMapLocationsSearchModel::COnlineMapLocationsSearchModel(HTTPOffboard* client,
                                                               TOffboardDataTransferStatistics* statistics,
                                                               CAtomicSearchObj* owner, const TSearchInput* input)
    : m_pClient(client), m_pStatistics(statistics), m_pOwner(owner), m_pInput(input) {}

COnlineMapLocationsSearchModel::~COnlineMapLocationsSearchModel() {
  if (m_pLocationStorage) CLocationEngine::Destroy(m_pLocationStorage);
  delete m_pSearchModelHelper;
}

// Works once per object: a second call asserts and returns false, because the storage is kept
// until the destructor.
bool COnlineMapLocationsSearchModel::Initialize() {
  if (m_pLocationStorage) {
    TQ7_ASSERT_TEXT(false, "NULL == m_pLocationStorage");
    return false;
  }
  m_pLocationStorage = CLocationEngine::Create();
  if (!m_pLocationStorage) return false;
  m_bFinished.store(false, std::memory_order_release);
  // There is no map or scene to bind, as this engine only decodes replies and holds their results.
  if (!m_pLocationStorage->Init(nullptr, nullptr, 0xFFFFFFFFu, true)) return false;
  m_pSearchModelHelper = new CSearchModelHelper(&CEnginePoiResources::Get());
  if (m_pSearchModelHelper) m_pSearchModelHelper->SetIconFlag(true);
  return true;
}

bool COnlineMapLocationsSearchModel::SetCategoryFilter(const tq7Api::IList<tq7Api::ILandmarkCategory>&) {
  TQ7_ASSERT_TEXT(false, "false");
  return false;
}

void COnlineMapLocationsSearchModel::EndWithStatus(uint32 status) {
  if (m_pLocationStorage) m_pLocationStorage->AbortOnlineSearch(status);
  // The status goes in before the flag is released, so a thread that acquires the flag as finished
  // sees the status too.
  m_bFinished.store(true, std::memory_order_release);
}

bool COnlineMapLocationsSearchModel::Send(const char* failure) {
  // A missing client or input counts as a failed send. The model is then finished at once, since
  // no reply would come to end it.
  if (m_pClient && m_pInput && m_pClient->Search(m_pInput, m_pStatistics) == 0) return true;
  TQ7_LOG(TQ7_LOG_ERROR, "%s", failure);
  EndWithStatus(kStatusNoConnection);
  return false;
}

// The point, listener and text are not used: the request is the prepared
// search input; the combined search completes the model by polling.
void COnlineMapLocationsSearchModel::AsyncSearchAround(const vec2i&, ISearchListener*, tq7Api::IString*) {
  Send("COnlineMapLocationsSearchModel::AsyncSearchAround() - Failed to send command!");
}

void COnlineMapLocationsSearchModel::AsyncSearchText(const tq7ApiImpl::TStringImpl&, ISearchListener*, int32) {
  Send("COnlineMapLocationsSearchModel::AsyncSearchText - Failed to send command!");
}

// Null data marks the end of the reply. Two pieces and then a null call leave the flag false,
// false and true. Decoding comes before the flag, so the last results are in place when a poller
// sees the end.
bool COnlineMapLocationsSearchModel::FeedReply(const uint8* data, uint32 size) {
  if (!m_pLocationStorage) {
    TQ7_ASSERT_TEXT(false, "NULL != m_pLocationStorage");
    m_bFinished.store(data == nullptr, std::memory_order_release);
    return true;
  }
  const bool ok = m_pLocationStorage->DecodeOnlineSearchResponse(data, size);
  m_bFinished.store(data == nullptr, std::memory_order_release);
  return ok;
}

void COnlineMapLocationsSearchModel::Cancel(int32 reason) {
  // The client knows the request by its owner, not by this model. It is withdrawn before the
  // status is set.
  if (m_pClient && m_pOwner) m_pClient->CancelSearch(m_pOwner);
  EndWithStatus(uint32(reason));
}

int32 COnlineMapLocationsSearchModel::GetAlgError(int32* out) {
  const int32 e = m_pLocationStorage ? int32(m_pLocationStorage->m_nStatusCode) : int32(kStatusNoStorage);
  if (out) *out = e;
  return e;
}

int32 COnlineMapLocationsSearchModel::GetAlgHint(int32* out) {
  // 19 is also the hint the offline model returns when it has no engine.
  const int32 h = m_pLocationStorage ? int32(m_pLocationStorage->m_nHintIndex) : 19;
  if (out) *out = h;
  return h;
}

int32 COnlineMapLocationsSearchModel::Count() const {
  if (!m_pLocationStorage) {
    TQ7_ASSERT_TEXT(false, "NULL != m_pLocationStorage");
    return 0;
  }
  // The count holds only for this moment: a later piece of the reply can change it.
  tq7PAutoLock hold(m_pLocationStorage->GetResultsLock());
  return int32(m_pLocationStorage->GetResults()->GetPOICount());
}

// Null means that the index has no item; without storage or helper the scratch landmark comes back
// as it stands. The next call overwrites it.
const CJSRLandmark* COnlineMapLocationsSearchModel::GetAt(int32 index) {
  if (!m_pLocationStorage) {
    TQ7_ASSERT_TEXT(false, "NULL != m_pLocationStorage");
    return &m_scratch;
  }
  if (!m_pSearchModelHelper) {
    TQ7_ASSERT_TEXT(false, "NULL != m_pSearchModelHelper");
    return &m_scratch;
  }
  // The item points into the results, so the lock is held until the landmark has been filled from
  // it.
  tq7PAutoLock hold(m_pLocationStorage->GetResultsLock());
  CSearchResults::ItemPOI* item = m_pLocationStorage->GetResults()->GetPOIItem(index);
  if (!item) return nullptr;
  m_scratch.Clear();
  m_pSearchModelHelper->FillLandmarkFromPOI(CLocationItemPOI(*item), &m_scratch, CSearchModelHelper::kFillAll);
  return &m_scratch;
}

void COnlineMapLocationsSearchModel::CopyAt(int32 index, CJSRLandmark* out, uint32 fillFlags) {
  if (!m_pLocationStorage) {
    TQ7_ASSERT_TEXT(false, "NULL != m_pLocationStorage");
    return;
  }
  if (!m_pSearchModelHelper) {
    TQ7_ASSERT_TEXT(false, "NULL != m_pSearchModelHelper");
    return;
  }
  tq7PAutoLock hold(m_pLocationStorage->GetResultsLock());
  CSearchResults::ItemPOI* item = m_pLocationStorage->GetResults()->GetPOIItem(index);
  // A missing item leaves the caller's landmark unchanged.
  if (!item) return;
  m_pSearchModelHelper->FillLandmarkFromPOI(CLocationItemPOI(*item), out, fillFlags);
}

uint32 COnlineMapLocationsSearchModel::GetAdminAreaCount() const {
  if (!m_pLocationStorage) {
    TQ7_ASSERT_TEXT(false, "NULL != m_pLocationStorage");
    return 0;
  }
  return m_pLocationStorage->GetResults()->GetAdminCount();
}

const TAdminData* COnlineMapLocationsSearchModel::GetAdminArea(uint32 index) const {
  // This check covers missing storage too, as the count is 0 then and no index passes.
  if (!(index < GetAdminAreaCount())) {
    TQ7_ASSERT_TEXT(false, "index < GetAdminAreaCount()");
    return nullptr;
  }
  CSearchResults::ItemAdmin* a = m_pLocationStorage->GetResults()->GetAdminItem(int32(index));
  // The pointer leads to the item's own record, not to a copy made here, so it must not outlive
  // the results.
  return a ? &a->GetRecord() : nullptr;
}
