/*
 * A route request is encoded once into a body that all its attempts share. It is sent at once if
 * the map can be opened; otherwise an observer waits for the map's initialisation and sends it
 * then. Each attempt has its own observer, which passes reply blocks to the host and, on a
 * retryable failure, calls Send again until the attempt limit is reached. Cancelled route ids are
 * kept in a locked set that Send checks before each attempt. Failures found after CalculateRoute
 * has returned reach the host as posted routing codes.
 */
#include "Engine/Utils/HTTPOffboardCalculateRoute.h"

#include "Platform/Internet/BinMemOutputStream.h"
#include "Platform/Logger.h"
#include "Platform/System.h"
#include "Platform/TQ7Time.h"
#include "Platform/Timers.h"
#include "SearchSys/inc/Common/RoutePreferences.h"

using namespace tq7Online;

namespace {

// The casts to uint32 prevent sign extension: x = 1 and y = -1 give 0x00000001FFFFFFFF, whereas a
// directly widened y would overwrite the half that holds x.
uint64 Pack(int32 x, int32 y) { return uint64(uint32(x)) << 32 | uint32(y); }

// Writes a bytes field even when it is empty.
bool PutBytesField(TEncodeCursor& c, uint32 field, const void* data, uint32 size) {
  // The key ends in wire type 2, length-delimited. Field 12 has the key 98, and an empty value is
  // that key followed by a zero length.
  if (size) return EncodeBytes(c, field << 3 | 2, data, size) == 1;
  return c.PutVarint(field << 3 | 2) && c.PutVarint(0);
}

}  // namespace

CalculateRoute_Observer::CalculateRoute_Observer(HTTPOffboardCalculateRoute* owner, uint32 routeId, uint32 mapId,
                                                 const std::shared_ptr<TOnlineRouteRequest>& request,
                                                 TOffboardDataTransferStatistics* statistics)
    : m_pOwner(owner), m_routeId(routeId), m_mapId(mapId), m_request(request), m_pStatistics(statistics) {}

void CalculateRoute_Observer::HeaderRecieved(const HttpEngineHeader& header) {
  if (header.GetStatus() == 200) return;
  m_statusError = true;
  // A 409 sets both flags, which selects kRouteConflict over the general kRouteServerError. The
  // flags belong to one attempt, since a retry gets a new observer.
  if (header.GetStatus() == 409) m_conflict = true;
}

int CalculateRoute_Observer::DataReceived(const void* data, uint32 size) {
  // An error page is no route: it is not handed on.
  if (m_statusError) return 0;
  HTTPOffboard::THost& host = m_pOwner->GetOwner()->Host();
  // A block the host refuses gives an error that is not retryable.
  return host.OnlineRouteResponseUpdated(m_routeId, static_cast<const uint8*>(data), size) ? 0 : HTTP_IO_ERROR;
}

void CalculateRoute_Observer::HttRequestCompleted(int result) {
  HTTPOffboard* offboard = m_pOwner->GetOwner();
  if (result == 0 && !m_statusError) {
    // A null block of size 0 tells the host that the reply is complete.
    if (!offboard->Host().OnlineRouteResponseUpdated(m_routeId, nullptr, 0))
      TQ7_LOG(TQ7_LOG_ERROR, "Failed to process route command");
    return;
  }
  int32 code;
  // The status is looked at before the transfer result, so an error reply is reported as such and
  // never retried.
  if (m_statusError) {
    code = m_conflict ? kRouteConflict : kRouteServerError;
  } else if (result == HTTP_CANCELLED) {
    code = kRouteCancelled;
  } else if (IsRetryableTransferResult(result)) {
    // Send has already counted this attempt. With a limit of 2, the first failure sees 1 and sends
    // again, and the second sees 2 and gives up.
    if (m_request->attempts.load() >= m_request->maxAttempts) {
      TQ7_LOG(TQ7_LOG_ERROR, "Route request failed after %u attempts", m_request->attempts.load());
      code = kRouteFailed;
    } else {
      int32 retry = m_pOwner->Send(m_routeId, m_mapId, m_request, m_pStatistics);
      // The new attempt has its own observer, which now reports the outcome; posting a code here
      // as well would report the request twice.
      if (retry == 0) return;
      code = retry == HTTP_CANNOT_CONNECT ? kRouteFailed : kRouteCancelled;
    }
  } else {
    code = m_conflict ? kRouteConflict : kRouteFailed;
  }
  offboard->PostRouteFailed(m_routeId, code);
}

// This observer was never handed to the pool. It only carries the request through the wait, and
// Send creates another for the transfer, so this one deletes itself.
void CalculateRoute_Observer::SendAfterMapInit() {
  int32 r = m_pOwner->Send(m_routeId, m_mapId, m_request, m_pStatistics);
  // Results other than a cancellation become a send error, which is not retryable, so the request
  // ends with kRouteFailed.
  if (r != 0) HttRequestCompleted(r == HTTP_CANCELLED ? r : int32(HTTP_SEND_ERROR));
  delete this;
}

void CalculateRoute_Observer::FailAfterMapInit() {
  HttRequestCompleted(HTTP_SEND_ERROR);
  delete this;
}

tq7PStreamPtr HTTPOffboardCalculateRoute::Encode(const TRouteParams& p) {
  return HTTPOffboard::BuildBody([&](TEncodeCursor& cursor) { return Write(p, cursor); });
}

bool HTTPOffboardCalculateRoute::Write(const TRouteParams& p, TEncodeCursor& cursor) {
  TEncodeCursor* c = &cursor;
  bool ok = true;
  // Fields are written in the order the service expects, not by number.
  auto varint = [&](uint32 field, uint64 value) {
    // After the first failure ok stays false and later fields are skipped, so the calls below need
    // no checks of their own.
    ok = ok && c->PutVarint(field << 3) && c->PutVarint(value);
  };
  auto bytes = [&](uint32 field, const void* data, uint32 size) {
    ok = ok && (size == 0 || EncodeBytes(*c, field << 3 | 2, data, size) == 1);
  };
  bool fromPosition = p.mode == TRouteParams::kModeFromPosition || p.mode == TRouteParams::kModeRecalculate;
  uint8 bitCount = 0;
  uint64 bits = 0;
  // Both values are cleared on failure, so that a partly written result is not sent.
  if (p.preferences && !p.preferences->Serialize(bitCount, bits)) bitCount = 0, bits = 0;

  varint(1, p.mapId);
  varint(2, p.mapFileNumber);
  varint(3, bitCount);
  varint(4, bits);
  varint(5, p.mode);
  if (fromPosition) varint(6, Pack(p.currentPosition.x, p.currentPosition.y));
  if (p.waypoints.size()) {
    // The points are encoded apart first, because the length of a bytes field precedes its content
    // and varints differ in length.
    StructureOutputStream staging;
    TEncodeCursor pc;
    pc.stream = &staging;
    for (uint32 i = 0; ok && i < p.waypoints.size(); ++i)
      ok = pc.PutVarint(Pack(p.waypoints[i].x, p.waypoints[i].y));
    // The cursor may still hold bytes, so it is flushed before the staging data is read.
    ok = ok && pc.Flush();
    bytes(7, staging.GetData(), staging.GetDataLength());
  }
  tq7PTime now;
  now.SetNowLocal();
  varint(9, uint32(now.GetSeconds()));
  bytes(10, p.interfaceLanguage.GetString(), p.interfaceLanguage.GetLength());
  bytes(11, p.textLanguage.GetString(), p.textLanguage.GetLength());
  if (fromPosition) {
    tq7PBinMem snapshot;
    // A missing route or a failed snapshot still yields field 12 with zero length, whereas the
    // bytes helper would leave the field out.
    if (p.route && !p.route->WriteState(snapshot)) snapshot.SetSize(0);
    ok = ok && PutBytesField(*c, 12, snapshot.GetData(), uint32(snapshot.GetSize()));
  }
  varint(13, p.routeValue);
  // Four edges go into two varints: left 1 and top 2 become 1 << 32 | 2, which is 4294967298.
  varint(14, Pack(p.trafficA[0], p.trafficA[1]));
  varint(15, Pack(p.trafficA[2], p.trafficA[3]));
  varint(24, Pack(p.trafficB[0], p.trafficB[1]));
  varint(25, Pack(p.trafficB[2], p.trafficB[3]));
  if (p.trafficData) bytes(16, p.trafficData, p.trafficDataLength);
  bytes(17, p.trafficText.GetString(), p.trafficText.GetLength());
  varint(18, p.routeValue64);
  if (p.remainingValue) varint(19, p.remainingValue);
  if (p.trafficValue) varint(26, p.trafficValue);
  // Here -1 means absent and 0 is a real value that is written, unlike the two fields above, which
  // are left out when 0.
  if (p.listenerValue != -1) varint(27, uint32(p.listenerValue));
  tq7PAString identifier(tq7PSystem::Get() ? tq7PSystem::Get()->GetDeviceId() : "");
  // Only a hash of the device id is sent, and the field is written even without a system object.
  varint(20, identifier.Hash());
  if (p.linkValueA != -1) varint(21, uint32(p.linkValueA));
  if (p.linkValueB != -1) varint(22, uint32(p.linkValueB));
  if (p.linkKind) varint(23, uint8(p.linkKind));
  tq7PBinMem& roadblocks = const_cast<tq7PBinMem&>(p.roadblocks);
  bytes(28, roadblocks.GetData(), uint32(roadblocks.GetSize()));
  return ok;
}

int32 HTTPOffboardCalculateRoute::Send(uint32 routeId, uint32 mapId,
                                       const std::shared_ptr<TOnlineRouteRequest>& request,
                                       TOffboardDataTransferStatistics* statistics) {
  // Checked on each attempt, so a cancellation also stops retries and requests that were waiting
  // for a map.
  if (IsCancelled(routeId)) return HTTP_CANCELLED;
  tq7PAString base;
  // The address is asked for again on each attempt, so a retry follows whatever the host answers
  // by then.
  if (!m_pOwner->Host().GetServiceAddress(kServiceRoute, mapId, base) || base.GetLength() == 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "Routing service unavailable");
    return HTTP_CANNOT_CONNECT;
  }
  tq7PAString url;
  url.Format(kRoutePath, base.GetString());
  CalculateRoute_Observer* attempt = new CalculateRoute_Observer(this, routeId, mapId, request, statistics);
  if (!attempt) return HTTP_NO_MEMORY;
  HTTPConnectionPool* pool = m_pOwner->GetPool();
  // Counted before the request is handed over, since a worker may complete it and read the count
  // before Request returns.
  request->attempts.fetch_add(1);
  if (!pool || pool->Request(url, request->body, attempt, kOwnerRoute, routeId, true, statistics, kTimeoutS, 0,
                             nullptr) != 1) {
    // A refused observer still belongs to this method. Once accepted it may already have finished,
    // so the code below uses only the ids.
    delete attempt;
    return HTTP_SEND_ERROR;
  }
  m_pOwner->Host().OnOnlineRouteRequestSent(routeId, mapId);
  return 0;
}

int32 HTTPOffboardCalculateRoute::CalculateRoute(TRouteParams* params, TOffboardDataTransferStatistics* statistics) {
  if (!params) return HTTP_BAD_DATA;
  HTTPOffboard::THost& host = m_pOwner->Host();
  tq7PAString base;
  if (!host.GetServiceAddress(kServiceRoute, params->mapId, base) || base.GetLength() == 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "Routing service unavailable");
    return HTTP_CANNOT_CONNECT;
  }
  std::shared_ptr<TOnlineRouteRequest> request(new TOnlineRouteRequest());
  if (!request) return HTTP_NO_MEMORY;
  request->body = Encode(*params);
  if (!request->body) return HTTP_NO_MEMORY;
  uint32 addresses = host.GetServiceAddressCount(kServiceRoute);
  // The limit is the number of known addresses kept between 2 and 3: 1 address gives 2 attempts,
  // and 5 give 3.
  request->maxAttempts = addresses < kMinAttempts ? uint32(kMinAttempts) : addresses > kMaxAttempts ? uint32(kMaxAttempts)
                                                                                                      : addresses;
  {
    // A new request of the instance: an earlier cancellation is over.
    tq7PAutoLock g(m_lock);
    m_cancelled.erase(params->routeInstanceId);
  }
  if (host.CanOpenMap(params->mapId)) return Send(params->routeInstanceId, params->mapId, request, statistics);

  CalculateRoute_Observer* waiting =
      new CalculateRoute_Observer(this, params->routeInstanceId, params->mapId, request, statistics);
  if (!waiting) return HTTP_NO_MEMORY;
  HTTPOffboard::TOperationObserver then;
  then.success = tq7std::procedure<void>(waiting, &CalculateRoute_Observer::SendAfterMapInit);
  then.failure = tq7std::procedure<void>(waiting, &CalculateRoute_Observer::FailAfterMapInit);
  // A refusal means that neither procedure will run, so the observer is deleted here; otherwise
  // the procedure that runs deletes it.
  if (!m_pOwner->InitMap(params->mapId, params->mapFileNumber, host.GetStatistics(), then)) {
    delete waiting;
    return HTTP_SEND_ERROR;
  }
  return 0;
}

void HTTPOffboardCalculateRoute::Cancel(uint32 routeInstanceId) {
  tq7PAutoLock g(m_lock);
  // The mark stays until CalculateRoute is called again for the same instance; marking twice
  // changes nothing.
  m_cancelled.insert(routeInstanceId);
}

bool HTTPOffboardCalculateRoute::IsCancelled(uint32 routeInstanceId) {
  // The lock is needed because retries ask from a pool worker while Cancel may run on another
  // thread.
  tq7PAutoLock g(m_lock);
  return m_cancelled.contains(routeInstanceId);
}
