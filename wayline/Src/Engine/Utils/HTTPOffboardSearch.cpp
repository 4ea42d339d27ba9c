#include "Engine/Utils/HTTPOffboardSearch.h"

#include "Platform/Internet/BinMemOutputStream.h"
#include "Platform/Logger.h"
#include "Platform/System.h"
#include "Platform/Timers.h"

using namespace tq7Online;

namespace {

// The code of a reply with a status other than 200 (409 is -10, busy).
const int32 kStatusError = -15;

// A bytes field, written even when empty.
bool PutBytes(TEncodeCursor& c, uint32 field, const void* data, uint32 size) {
  if (size) return EncodeBytes(c, field << 3 | 2, data, size) == 1;
  return c.PutVarint(field << 3 | 2) && c.PutVarint(0);
}

bool PutVarint(TEncodeCursor& c, uint32 field, uint64 value) { return c.PutVarint(field << 3) && c.PutVarint(value); }

uint32 ZigZag(int32 v) { return (uint32(v) << 1) ^ uint32(v >> 31); }

// A nested message without frame bytes, staged and then written as field.
template <typename Fill>
bool PutNested(TEncodeCursor& c, uint32 field, Fill fill) {
  StructureOutputStream staging;
  TEncodeCursor n;
  n.stream = &staging;
  if (!fill(n) || !n.Flush()) return false;
  return PutBytes(c, field, staging.GetData(), staging.GetDataLength());
}

bool PutLanguage(TEncodeCursor& c, uint32 field, const TLanguageCode& code) {
  char text[24] = {};
  if (code.language) code.ToString(text);
  return PutBytes(c, field, text, uint32(strlen(text)));
}

}  // namespace

Search_Observer::Search_Observer(HTTPOffboardSearch* processor, CAtomicSearchObj* owner, uint32 mapId,
                                 const std::shared_ptr<TOnlineSearchRequest>& request,
                                 TOffboardDataTransferStatistics* statistics)
    : m_pProcessor(processor), m_pOwner(owner), m_mapId(mapId), m_request(request), m_pStatistics(statistics) {}

void Search_Observer::HeaderRecieved(const HttpEngineHeader& header) {
  if (header.GetStatus() == 200) return;
  m_statusError = true;
  if (header.GetStatus() == 409) m_conflict = true;
}

int Search_Observer::DataReceived(const void* data, uint32 size) {
  // An error page is no search reply: it is not handed on.
  if (!m_pOwner || m_statusError) return 0;
  return m_pOwner->OnOnlineData(static_cast<const uint8*>(data), size) ? 0 : HTTP_IO_ERROR;
}

void Search_Observer::HttRequestCompleted(int result) {
  if (result == 0 && !m_statusError) {
    if (m_pOwner && !m_pOwner->OnOnlineData(nullptr, 0)) TQ7_LOG(TQ7_LOG_ERROR, "Failed to process search command");
    return;
  }
  int32 code = result;
  if (!m_statusError && IsRetryableTransferResult(result)) {
    if (m_request->attempts.load() < m_request->maxAttempts &&
        m_pProcessor->Send(m_pOwner, m_mapId, m_request, m_pStatistics) == 0)
      return;
    // No further attempt: the failed transfer's result is reported.
  } else if (m_conflict) {
    code = HTTP_BUSY;
  } else if (m_statusError) {
    code = kStatusError;
  } else if (result == HTTP_CANCELLED && m_pProcessor->IsBeingCancelled(m_pOwner)) {
    // The owner cancelled it itself and expects nothing more.
    return;
  }
  if (!m_pOwner) return;
  tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(&Search_Observer::ReportFailure, m_pOwner, code));
}

void Search_Observer::ReportFailure(CAtomicSearchObj* owner, int32 code) {
  owner->SetOnlineError(code);
  owner->OnOnlineData(nullptr, 0);
}

tq7PStreamPtr HTTPOffboardSearch::Encode(const TSearchInput& in) {
  const uint32 type = uint32(in.type) & 15;
  if (!IsSentType(type)) return tq7PStreamPtr();
  return HTTPOffboard::BuildBody([&](TEncodeCursor& cursor) { return Write(in, type, cursor); }, kBodyStart);
}

bool HTTPOffboardSearch::Write(const TSearchInput& in, uint32 type, TEncodeCursor& cursor) {
  TEncodeCursor* c = &cursor;
  bool ok = true;
  auto varint = [&](uint32 field, uint64 value) { ok = ok && PutVarint(*c, field, value); };
  const bool text = type <= 2 || type == 6 || type == 7;
  const bool guided = type == 6 || type == 7;

  varint(1, uint32(in.mapId));
  varint(2, uint32(in.mapFileNumber));
  varint(3, uint32(in.type) & 0xFF);
  varint(4, uint32(in.position.x));
  varint(5, uint32(in.position.y));
  if (text) {
    tq7PAString utf8(in.query.GetString());
    ok = ok && PutBytes(*c, 6, utf8.GetString(), utf8.GetLength());
    varint(7, in.datasetFlags & 0xFF);
  }
  if (type == 2) {
    for (uint32 i = 0; ok && i < in.routeLinks.size(); ++i) {
      const TSearchLinkRecord& r = in.routeLinks[i];
      const TSearchLinkRecord* previous = i ? &in.routeLinks[i - 1] : nullptr;
      ok = PutNested(*c, 8, [&](TEncodeCursor& n) {
        bool w = PutVarint(n, 1, uint32(r.wordA));
        if (!previous || previous->wordB != r.wordB) w = w && PutVarint(n, 2, uint32(r.wordB));
        if (!previous || previous->linkClass != r.linkClass) w = w && PutVarint(n, 3, r.linkClass);
        // the 16 bits at the record's offset 12: the low half of the packed value
        w = w && PutVarint(n, 4, uint16(r.packedValue));
        if (r.detailIndex != 255) w = w && PutVarint(n, 5, r.detailIndex);
        return w;
      });
    }
    for (uint32 i = 0; ok && i < in.linkDetails.size(); ++i) {
      const TSearchGeometryRecord& r = in.linkDetails[i];
      ok = PutNested(*c, 9, [&](TEncodeCursor& n) {
        bool w = true;
        for (uint32 k = 0; k < 6; ++k) w = w && PutVarint(n, k + 1, ZigZag(r.values[k]));
        return w;
      });
    }
  }
  if (type == 5) varint(10, uint32(in.reverseOptions) & 0xFF);
  if (guided) {
    varint(11, in.scenario);
    // the parent's ids: its area code, country value, parent value, level
    // and location code
    static const uint32 kParentWords[5] = {TSearchInput::eAreaCode, TSearchInput::eCountryValue,
                                           TSearchInput::eParentValue, TSearchInput::eLevel,
                                           TSearchInput::eLocationCode};
    for (uint32 k = 0; k < 5; ++k) varint(12 + k, uint32(in.addressStep[kParentWords[k]]));
  }
  varint(17, uint32(in.datasetLimit));
  static const uint8 kNoCategories[TSearchInput::kCategoryBytes] = {};
  ok = ok && PutBytes(*c, 18, in.poiCategories ? in.poiCategories : kNoCategories, TSearchInput::kCategoryBytes);
  varint(19, in.options);
  ok = ok && PutLanguage(*c, 20, in.languageA) && PutLanguage(*c, 21, in.languageB);
  varint(22, in.maxResults);
  tq7PAString identifier(tq7PSystem::GetFixedIdentifier());
  varint(23, identifier.Hash());
  return ok;
}

int32 HTTPOffboardSearch::Send(CAtomicSearchObj* owner, uint32 mapId,
                               const std::shared_ptr<TOnlineSearchRequest>& request,
                               TOffboardDataTransferStatistics* statistics) {
  tq7PAString base;
  if (!m_pOwner->Host().GetServiceAddress(kServiceSearch, mapId, base) || base.GetLength() == 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "Search service unavailable");
    return HTTP_CANNOT_CONNECT;
  }
  tq7PAString url;
  url.Format(kSearchPath, base.GetString());
  Search_Observer* attempt = new Search_Observer(this, owner, mapId, request, statistics);
  if (!attempt) return HTTP_NO_MEMORY;
  HTTPConnectionPool* pool = m_pOwner->GetPool();
  request->attempts.fetch_add(1);
  // Time-out 0: the pool's default.
  if (!pool || pool->Request(url, request->body, attempt, kOwnerSearch, RequestIdOf(owner), true, statistics, 0, 0,
                             nullptr) != 1) {
    delete attempt;
    return HTTP_SEND_ERROR;
  }
  return 0;
}

int32 HTTPOffboardSearch::Search(const TSearchInput* input, TOffboardDataTransferStatistics* statistics) {
  if (!input) return HTTP_SEND_ERROR;
  HTTPOffboard::THost& host = m_pOwner->Host();
  tq7PAString base;
  if (!host.GetServiceAddress(kServiceSearch, input->mapId, base) || base.GetLength() == 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "Search service unavailable");
    return HTTP_CANNOT_CONNECT;
  }
  if (!IsSentType(uint32(input->type) & 15)) return HTTP_SEND_ERROR;
  std::shared_ptr<TOnlineSearchRequest> request(new TOnlineSearchRequest());
  if (!request) return HTTP_NO_MEMORY;
  request->body = Encode(*input);
  if (!request->body) return HTTP_NO_MEMORY;
  uint32 addresses = host.GetServiceAddressCount(kServiceSearch);
  request->maxAttempts = addresses < kMinAttempts   ? uint32(kMinAttempts)
                         : addresses > kMaxAttempts ? uint32(kMaxAttempts)
                                                    : addresses;
  return Send(input->owner, input->mapId, request, statistics);
}

void HTTPOffboardSearch::CancelSearch(CAtomicSearchObj* owner) {
  {
    tq7PAutoLock g(m_lock);
    m_cancelling.insert(uintptr_t(owner));
  }
  if (HTTPConnectionPool* pool = m_pOwner->GetPool()) pool->Cancel(kOwnerSearch, false, RequestIdOf(owner), false, true);
  tq7PAutoLock g(m_lock);
  m_cancelling.erase(uintptr_t(owner));
}

bool HTTPOffboardSearch::IsBeingCancelled(CAtomicSearchObj* owner) {
  tq7PAutoLock g(m_lock);
  return m_cancelling.contains(uintptr_t(owner));
}
