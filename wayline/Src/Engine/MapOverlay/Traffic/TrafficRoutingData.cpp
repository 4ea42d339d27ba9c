/*
 * Decodes tile, upper-level and roadblock records from streams into one map of link speeds, keyed
 * by tile key and link key, and answers route calculation from it. The tile and upper-level
 * loaders store through InsertLower, so the slower speed wins where records overlap, while the
 * roadblock loader forces speed 0. Event infos sit in a second map, joined to links by the id
 * stored beside the speed. The slow-flow threshold acts while a tile loads, so SetSpeedFactors has
 * to run before loading; the factors act only at lookup. A loader that fails returns false but
 * leaves the entries it had already stored. Route delay and route comparison are static and don't
 * touch these maps.
 */
#include "Engine/MapOverlay/Traffic/TrafficRoutingData.h"

#include <cmath>

#include "Engine/QTMap/IReader.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/Logger.h"
#include "Platform/Streams/Stream.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/inc/Routing/RoutingServices.h"

namespace {

// The record's length (read when -1) and its value; false when it ends.
bool ReadHead(tq7PStream& s, int32 length, bool& empty) {
  // The length only tells whether the record is empty; it does not bound later reads. With 0 the
  // value is not read, so callers must test empty before reading on.
  uint32 n = uint32(length);
  if (length == -1 && !s.ReadUInt32(&n)) return false;
  empty = n == 0;
  if (empty) return true;
  uint32 value;
  return s.ReadUInt32(&value) != 0;
}

// Widening to double keeps the scaling exact before rounding: 0.75 gives 49152.
int32 Fixed16(float v) { return int32(std::lround(double(v) * 65536.0)); }

// The link values of an event or flow: signed compact ints, id delta in the
// bits from 4 up, bit 0 set against the digitisation. Each link's key is id
// * 2 + (bit 0 XOR 1); insert(key) is called when insert is set.
template <class F>
bool ReadLinks(tq7PStream& s, uint32 count, bool insert, F&& add) {
  // Ids accumulate from 0 and may go down, since unsigned addition wraps for a negative delta. Raw
  // 49 gives delta 3 with bit 0 set, so link 3 and key 6; a following raw -16 gives delta -1, so
  // link 2 and key 5.
  uint32 link = 0;
  for (uint32 i = 0; i < count; ++i) {
    uint32 raw = 0;
    if (!tq7PBinFile::ReadCompactInt(s, &raw, true)) return false;
    link += uint32(int32(raw) >> 4);
    // With insert off the ints are still consumed, which leaves the stream at the next flow.
    if (insert && !add(link * 2 + ((raw & 1) ^ 1))) return false;
  }
  return true;
}

}  // namespace

// Callers pass a truncated integer percentage, so 79 of 80 arrives as 98 and falls in class 2;
// class 3 needs exactly 100.
uint32 CTrafficRoutingData::SpeedClass(uint32 percentage) {
  if (percentage > 100) return 4;
  if (percentage == 100) return 3;
  if (percentage >= 75) return 2;
  if (percentage >= 26) return 1;
  return 0;
}

bool CTrafficRoutingData::LoadTileRoutingData(uint32 tileKey, const recti&, tq7PStream& s, int32 eventsLength,
                                              bool addEvents) {
  const uint64 start = s.GetPosition(), size = s.GetSize();
  // the payload's size, its events length field included
  uint64 payload = size > start ? size - start : 0;
  uint32 evLen = uint32(eventsLength);
  bool ok = true;
  if (eventsLength == -1 && payload == 0) return true;  // a tile without traffic
  // Both calling forms are brought to one measure here: payload counts the 4-byte length field
  // whether or not the caller has already read it, so the flow test below works for both.
  if (eventsLength == -1)
    ok = s.ReadUInt32(&evLen) != 0;
  else
    payload += 4;
  auto add = [&](uint32 id, uint32 speed) {
    return [this, tileKey, id, speed](uint32 key) { return InsertLower(tileKey, key, id, speed); };
  };
  // 1. Events: their linear links with the current speed.
  if (ok && evLen != 0) {
    // Only count is used; the other two fields are read to reach the first event.
    uint32 value = 0, base = 0;
    uint16 count = 0;
    ok = s.ReadUInt32(&value) && s.ReadUInt16(&count) && s.ReadUInt32(&base);
    for (uint32 i = 0; ok && i < count; ++i) {
      uint32 id = 0;
      uint8 flags = 0, type = 0;
      uint16 code = 0;
      ok = s.ReadUInt32(&id) && s.ReadUInt8(&flags) && s.ReadUInt8(&type) && tq7PBinFile::ReadCompactInt16(s, &code, false);
      if (!ok) break;
      const bool icon = (flags & 0x10) != 0;
      // Icon data comes before the linear part. The two compact ints exist only without flag 0x20,
      // and the skipped sizes depend on flags 0x02 and 0x01, so a wrong size here would misalign
      // all later events.
      if (icon) {
        uint32 skip = 0;
        if (!(flags & 0x20)) ok = tq7PBinFile::ReadCompactInt(s, &skip, false) && tq7PBinFile::ReadCompactInt(s, &skip, false);
        if (ok) ok = s.Skip((flags & 0x02) ? 2 : 4) != 0 && s.Skip((flags & 0x01) ? 1 : 2) != 0;
        if (!ok || !(flags & 0x20)) continue;  // a point event ends here
      }
      uint8 reference = 0, current = 0;
      uint16 links = 0;
      ok = s.ReadUInt8(&reference) && s.ReadUInt8(&current) && s.ReadUInt16(&links);
      if (!ok) break;
      // Without addEvents the links still get this event's id, but no info is stored for it. The
      // class comes from current against reference, and a reference of 0 counts as 100 percent.
      if (addEvents) {
        const uint32 percentage = reference ? uint8(100u * current / reference) : 100u;
        ok = SetEventInfo(id, PackTrafficEventInfo(code, type, kEventClassBase + SpeedClass(percentage)));
      }
      if (ok) ok = ReadLinks(s, links, true, add(id, current));
    }
  }
  // 2. Flows, when the payload goes on after the events: the slow ones.
  if (ok && payload > uint64(evLen) + 4) {
    // The position is computed from the events length, not from where the event loop stopped. With
    // start 100, the field unread and evLen 50 it is 154; with the field already read, start is
    // 104 and the result is the same.
    ok = s.Seek(int64(start + (eventsLength == -1 ? 4 : 0) + evLen), 0) != 0;
    uint32 value = 0, base = 0;
    uint16 count = 0;
    if (ok) ok = s.ReadUInt32(&value) && s.ReadUInt16(&count) && s.ReadUInt32(&base);
    for (uint32 i = 0; ok && i < count; ++i) {
      uint32 id = 0;
      uint8 reference = 0, current = 0;
      uint16 word = 0;
      ok = s.ReadUInt32(&id) && s.ReadUInt8(&reference) && s.ReadUInt8(&current) && s.ReadUInt16(&word);
      if (!ok) break;
      // Bit 0 of the word is not part of the link count.
      const uint32 links = word >> 1;
      bool slow = false;
      // At a threshold of 1.0 or more the test is strict, so a flow at its reference speed is not
      // slow: 80 of 80 gives 65536 and is left out, 79 of 80 gives 64716 and is kept. Below that,
      // equality counts: 40 of 80 matches a threshold of 32768. A reference of 0 is not slow.
      if (reference != 0) {
        const int64 ratio = (int64(current) << 16) / reference;
        slow = m_slowThreshold > 0xFFFF ? ratio < 0x10000 : ratio <= m_slowThreshold;
      }
      if (slow && links && addEvents) {
        const uint32 percentage = current < reference ? 100u * current / reference : 100u;
        ok = SetEventInfo(id, PackTrafficEventInfo(kSlowFlowEventCode, kSlowFlowEventType, SpeedClass(percentage)));
      }
      if (ok) ok = ReadLinks(s, links, slow, add(id, current));
    }
  }
  if (!ok) TQ7_LOG(TQ7_LOG_ERROR, "LoadTileRoutingData error !");
  return ok;
}

int32 CTrafficRoutingData::GetRouteDelay(CRoutingEngine* route, ITrafficHelper* traffic, IUserRoadblocks* roadblocks,
                                         IReader* reader, const recti& range, uint32 startIndex) {
  if (!route || !route->IsRouteAvailable(false)) return 0;
  const CPathLinkArray& links = route->GetPathLinkArray();
  const uint32 n = links.size();
  if (n == 0 || (startIndex != 0xFFFFFFFFu && startIndex >= n)) return 0;
  int64 sum = 0;  // 1/32 s
  // The path array is walked from high index to low, which is travel order, so the default start
  // is the last element.
  for (uint32 i = startIndex == 0xFFFFFFFFu ? n - 1 : startIndex;; --i) {
    const TLinkPathData& l = links[i];
    const uint32 tile = uint32(l.m_nTileID), link = uint32(l.m_nLinkOffset);
    uint32 column = 0, row = 0, level = 0;
    if (reader) reader->DecodeTileId(tile, column, row, level);
    // The first link outside the range ends the walk, even if the route comes back in later.
    // Without a reader, column and row stay 0.
    if (int32(column) < range.left || int32(column) >= range.right || int32(row) < range.top ||
        int32(row) >= range.bottom)
      break;
    const bool along = (l.m_nLinkFlags & ePathLinkAgainst) == 0;
    if (roadblocks && roadblocks->IsBlocked(link, tile, along)) return -1;
    const int32 v = traffic ? traffic->GetSpeed(link, tile, along, 0xFF, 0) : -1;
    // Speed 0 means closed, and returning here also keeps zero out of the divisor below. A
    // negative speed means no traffic and adds no delay.
    if (v == 0) return -1;
    const int32 own = l.m_nLinkSpeed;
    if (v > 0 && v < own) {
      // Extra time is length * (own - v) / (own * v), with 3.6 converting from km/h and metres.
      // For 1000 m at 50 instead of 100 this is 1600000 * 3.6 / 5000 = 1152, or 36 s after the
      // final shift. Summing in 1/32 s keeps short links from rounding away.
      const int32 scaled = int32((own - v) * l.m_nLinkLength * 32);
      sum += std::lround(float(scaled) * 3.6f / float(own * v));
    }
    // The index is unsigned, so the loop must stop before decrementing 0.
    if (i == 0) break;
  }
  return int32(sum >> 5);
}

// The maps are emptied before Reset takes back the blocks their nodes live in. Speed factors and
// threshold survive.
void CTrafficRoutingData::Clear() {
  m_events.clear();
  m_linkTraffic.clear();
  m_roadblocks.clear();
  m_loaded.clear();
  Reset();
}

// A later info replaces the earlier one for the same id; false means the insertion got no node.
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
    // On a tie the first id stays. With 30 stored for id 7, a speed of 50 changes nothing, while
    // 20 for id 9 replaces both speed and id.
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
    ok = tq7PBinFile::ReadCompactInt(s, &v, false);
    if (!ok) break;
    // The two low bits say which directions have a speed byte, bit 0 first. For v = 23 the delta
    // is 5 and both bits are set, so from link 0 two bytes follow, for keys 11 and 10.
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
    // The first group has a full tile key, later ones a delta to the previous tile. Link ids
    // restart from 0 in each group.
    if (g == 0) {
      ok = s.ReadUInt32(&t) != 0;
      tile = t;
    } else {
      ok = tq7PBinFile::ReadCompactInt32(s, &t, false);
      tile += t;
    }
    uint16 links = 0;
    if (ok) ok = s.ReadUInt16(&links) != 0;
    uint32 link = 0;
    for (uint32 i = 0; ok && i < links; ++i) {
      uint32 v = 0;
      ok = tq7PBinFile::ReadCompactInt(s, &v, false);
      if (!ok) break;
      link += v >> 2;
      for (uint32 bit = 0; ok && bit < 2; ++bit) {
        if (!(v & (1u << bit))) continue;
        const TTrafficLinkKey key{tile, link * 2 + (bit == 0 ? 1u : 0u)};
        // A link already in the map keeps its id and only drops to 0. InsertLower replaces only on
        // a strictly lower unsigned speed, so a later tile load can't lift the block.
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
    // When the id has no stored info, *info is left as the caller set it.
    if (const uint32* e = m_events.lookup(v->id)) *info = *e;
  }
  int64 speed = v->value;
  // The product is taken in 64 bits: speed 50 with factor 1.5 (98304) gives 75. An index past the
  // factor list returns the speed unscaled.
  if (factorIndex < m_factors.size()) speed = (speed * m_factors[factorIndex]) >> 16;
  return int32(speed);
}

void CTrafficRoutingData::SetSpeedFactors(const float* factors, uint32 count, float threshold) {
  m_factors.clear();
  for (uint32 i = 0; factors && i < count; ++i) {
    // If the list can't grow it is dropped whole, so lookups go unscaled instead of using part of
    // the factors.
    if (!m_factors.push_back(Fixed16(factors[i]))) {
      m_factors.clear();
      break;
    }
  }
  m_slowThreshold = Fixed16(threshold);
}

uint32 CTrafficRoutingData::RoadblockPenalty(int32 mode, uint32 blockedLinks) {
  const uint32 base = mode == 1 ? 500000u : 72000u;
  // Integer division truncates: 500000 over 3 links gives 166666 for each.
  return blockedLinks ? base / blockedLinks : base;
}

bool CTrafficRoutingData::CompareRouteVsBetterRoute(uint32 routeTime, uint32 routeDelay, uint32 betterRouteTime,
                                                    uint32 betterRouteDelay, uint32 minTimeGain, int32& timeGain) {
  // On this exit timeGain is not written; on the others it is, even when the result is false.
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
  // Rejecting gains below 1 first keeps the unsigned casts below from turning a loss into a huge
  // gain.
  if (gain < 1) return false;
  if (uint32(gain) >= minTimeGain) {
    TQ7_LOG(TQ7_LOG_ERROR, "### Better route detected, time gain : %d vs min %d ( time gain condition met )",
            int32(gain), int32(minTimeGain));
    return true;
  }
  // Below the minimum, the better route must also be faster without delays. Take 3600 + 300
  // against 3500 + 0 with minimum 900: the gain of 400 is under half the minimum, but the better
  // route has no delay and 400 >= 60, so it passes. With a delay of 50 on it the gain is 350, and
  // 700 < 900 fails.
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
