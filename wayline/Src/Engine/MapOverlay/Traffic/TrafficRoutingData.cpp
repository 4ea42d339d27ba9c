#include "Engine/MapOverlay/Traffic/TrafficRoutingData.h"

#include <cmath>

#include "Platform/Files/CompactInt.h"
#include "Platform/Logger.h"
#include "Platform/Streams/Stream.h"

namespace {

// The record's length (read when -1) and its value; false when it ends.
bool ReadHead(tq7PStream& s, int32 length, bool& empty) {
  uint32 n = uint32(length);
  if (length == -1 && !s.ReadUInt32(&n)) return false;
  empty = n == 0;
  if (empty) return true;
  uint32 value;
  return s.ReadUInt32(&value) != 0;
}

int32 Fixed16(float v) { return int32(std::lround(double(v) * 65536.0)); }

}  // namespace

void CTrafficRoutingData::Clear() {
  m_events.clear();
  m_linkTraffic.clear();
  m_roadblocks.clear();
  m_loaded.clear();
}

bool CTrafficRoutingData::SetEventInfo(uint32 id, uint32 info) {
  if (uint32* e = m_events.lookup(id)) {
    *e = info;
    return true;
  }
  return !m_events.insert(id, info).first.is_null();
}

bool CTrafficRoutingData::InsertLower(uint32 tileKey, uint32 linkKey, uint32 id, uint32 speed) {
  const TTrafficLinkKey key{tileKey, linkKey};
  if (TTrafficLinkValue* v = m_linkTraffic.lookup(key)) {
    if (speed < v->value) *v = TTrafficLinkValue{id, speed};
    return true;
  }
  return !m_linkTraffic.insert(key, TTrafficLinkValue{id, speed}).first.is_null();
}

bool CTrafficRoutingData::LoadUFTileRoutingData(uint32 tileKey, tq7PStream& s, int32 length) {
  bool ok = true, empty = false;
  uint16 count = 0;
  ok = ReadHead(s, length, empty);
  if (ok && !empty) ok = s.ReadUInt16(&count) != 0;
  uint32 link = 0;
  for (uint32 i = 0; ok && !empty && i < count; ++i) {
    uint32 v = 0;
    ok = TQ7ReadCompactInt(s, &v, false);
    if (!ok) break;
    link += v >> 2;
    uint8 speed = 0;
    if (v & 1) ok = s.ReadUInt8(&speed) && InsertLower(tileKey, link * 2 + 1, 0, speed);
    if (ok && (v & 2)) ok = s.ReadUInt8(&speed) && InsertLower(tileKey, link * 2, 0, speed);
  }
  if (!ok) TQ7_LOG(TQ7_LOG_ERROR, "LoadUFTileRoutingData error !");
  return ok;
}

bool CTrafficRoutingData::LoadRBTileRoutingData(uint32 recordKey, tq7PStream& s, int32 length, bool addEvent) {
  (void)recordKey;
  bool ok = !addEvent ||
            SetEventInfo(0, PackTrafficEventInfo(kRoadblockEventCode, kRoadblockEventType, kRoadblockClass));
  bool empty = false;
  uint16 groups = 0;
  if (ok) ok = ReadHead(s, length, empty);
  if (ok && !empty) ok = s.ReadUInt16(&groups) != 0;
  uint32 tile = 0;
  for (uint32 g = 0; ok && !empty && g < groups; ++g) {
    uint32 t = 0;
    if (g == 0) {
      ok = s.ReadUInt32(&t) != 0;
      tile = t;
    } else {
      ok = TQ7ReadCompactInt3(s, &t, false);
      tile += t;
    }
    uint16 links = 0;
    if (ok) ok = s.ReadUInt16(&links) != 0;
    uint32 link = 0;
    for (uint32 i = 0; ok && i < links; ++i) {
      uint32 v = 0;
      ok = TQ7ReadCompactInt(s, &v, false);
      if (!ok) break;
      link += v >> 2;
      for (uint32 bit = 0; ok && bit < 2; ++bit) {
        if (!(v & (1u << bit))) continue;
        const TTrafficLinkKey key{tile, link * 2 + (bit == 0 ? 1u : 0u)};
        if (TTrafficLinkValue* e = m_linkTraffic.lookup(key))
          e->value = 0;
        else
          ok = !m_linkTraffic.insert(key, TTrafficLinkValue{0, 0}).first.is_null();
      }
    }
  }
  if (!ok) TQ7_LOG(TQ7_LOG_ERROR, "LoadRBTileRoutingData error !");
  return ok;
}

int32 CTrafficRoutingData::FindLinkTraffic(uint32 tileKey, uint32 linkKey, uint32& eventId, uint32 factorIndex,
                                           uint32* info) {
  eventId = 0;
  const TTrafficLinkValue* v = m_linkTraffic.lookup(TTrafficLinkKey{tileKey, linkKey});
  if (!v) return -1;
  eventId = v->id;
  if (info) {
    if (const uint32* e = m_events.lookup(v->id)) *info = *e;
  }
  int64 speed = v->value;
  if (factorIndex < m_factors.size()) speed = (speed * m_factors[factorIndex]) >> 16;
  return int32(speed);
}

void CTrafficRoutingData::SetSpeedFactors(const float* factors, uint32 count, float threshold) {
  m_factors.clear();
  for (uint32 i = 0; factors && i < count; ++i) {
    if (!m_factors.push_back(Fixed16(factors[i]))) {
      m_factors.clear();
      break;
    }
  }
  m_slowThreshold = Fixed16(threshold);
}

uint32 CTrafficRoutingData::RoadblockPenalty(int32 mode, uint32 blockedLinks) {
  const uint32 base = mode == 1 ? 500000u : 72000u;
  return blockedLinks ? base / blockedLinks : base;
}

bool CTrafficRoutingData::CompareRouteVsBetterRoute(uint32 routeTime, uint32 routeDelay, uint32 betterRouteTime,
                                                    uint32 betterRouteDelay, uint32 minTimeGain, int32& timeGain) {
  if (betterRouteDelay == kBlockedDelay) {
    TQ7_LOG(TQ7_LOG_ERROR, "### Better route validation: fail because it contains roadblocks");
    return false;
  }
  // signed 64 bits: a longer better route must not wrap into a gain
  int64 gain = 0x7FFFFFFF;
  if (routeDelay != kBlockedDelay) {
    gain = int64(routeTime) + int64(routeDelay) - int64(betterRouteTime) - int64(betterRouteDelay);
    if (gain > 0x7FFFFFFF) gain = 0x7FFFFFFF;
    if (gain < -0x7FFFFFFF) gain = -0x7FFFFFFF;
  }
  timeGain = int32(gain);
  if (gain < 1) return false;
  if (uint32(gain) >= minTimeGain) {
    TQ7_LOG(TQ7_LOG_ERROR, "### Better route detected, time gain : %d vs min %d ( time gain condition met )",
            int32(gain), int32(minTimeGain));
    return true;
  }
  if (routeTime <= betterRouteTime) return false;
  const int32 travelGain = int32(int64(routeTime) - int64(betterRouteTime));
  if (betterRouteDelay == 0 && gain >= 60) {
    TQ7_LOG(TQ7_LOG_ERROR,
            "### Better route detected, time gain : %d vs min %d ( better route has travel time gain %d and no "
            "delays )",
            int32(gain), int32(minTimeGain), travelGain);
    return true;
  }
  if (uint64(gain) * 2 >= minTimeGain) {
    TQ7_LOG(TQ7_LOG_ERROR, "### Better route detected, time gain : %d vs min %d ( better route travel time gain %d )",
            int32(gain), int32(minTimeGain), travelGain);
    return true;
  }
  return false;
}
