// The keyword search's result set: candidate table, priority queues and
// the hand-over of the final locations. Log source "SearchSys/Search/SSearchResults".
#include <atomic>
#include <cstring>
#include <utility>
#include <vector>

#include "Platform/Logger.h"
#include "Platform/Services/Numeric.h"
#include "Platform/StrOps.h"
#include "SearchSys/Search/SSearchEngine.h"
#include "SearchSys/inc/Common/BufferMgr.h"
#include "SearchSys/inc/Common/DBReading_3D.h"

namespace {
// Collects candidate locations in a hash table, ranks them in bounded queues and turns the
// survivors into the final result list. Init lays out one shared buffer and must come first;
// InsertLsd and ConfirmCandidate then fill the table, and FlushCandidates moves what qualifies
// into the queues and empties the table. FillLocations or FillAddressLocations reads the queued
// entries from their maps, sorts, removes duplicates and truncates. The address path reuses the
// emptied table as a set of links, while FillCountries works straight from the country records
// without table or queues.
uint32 KeywordCount(uint32 score) { return (score >> 24) & 63u; }
uint32 FullCount(uint32 score) { return (score >> 18) & 63u; }
// Fields of the score word: keyword count in bits 24 to 29, full matches in 18 to 23, group in 14
// to 17, category in 7 to 13.
uint8 GroupOf(uint32 score) { return uint8((score >> 14) & 15u); }
// Clears the old six bits before setting the new ones, so the neighbouring fields stay as they
// are.
uint32 WithKeywordCount(uint32 score, uint32 n) { return (score & ~(63u << 24)) | (n & 63u) << 24; }
uint32 WithFullCount(uint32 score, uint32 n) { return (score & ~(63u << 18)) | (n & 63u) << 18; }
uint32 Bits(uint64 m) { return uint32(__builtin_popcountll(m)); }
// Bit k of a position mask (0 beyond the mask's 64 bits), and the mask of bit k.
bool Has(uint64 m, int32 k) { return k >= 0 && k < 64 && ((m >> k) & 1); }
// The range test is needed because shifting by a negative amount or by 64 and more is undefined.
uint64 Bit(int32 k) { return k >= 0 && k < 64 ? uint64(1) << k : 0; }
// The two bits of a character position: position - 1 and position + 31.
uint64 PositionBits(uint8 position) { return position ? Bit(position - 1) | Bit(position + 31) : 0; }

// Trial division up to the square root; the product is formed in 64 bits so that it cannot wrap
// for large n.
bool IsPrime(uint32 n) {
  if (n < 2) return false;
  for (uint32 d = 2; uint64(d) * d <= n; ++d)
    if (n % d == 0) return false;
  return true;
}

// Geodesic metres between two positions in map units; 0 without a reference.
int32 Metres(int32 x0, int32 y0, int32 x1, int32 y1) {
  // 0x7FFFFFFF stands for a missing coordinate. The result 0 then leaves the ranking to the other
  // criteria.
  if (x0 == 0x7FFFFFFF || y0 == 0x7FFFFFFF || x1 == 0x7FFFFFFF || y1 == 0x7FFFFFFF) return 0;
  double azimuth = 0, distance = 0;
  // Map units are 1e-5 degrees, latitude passed first: y = 4820000 becomes 48.2.
  TQ7VincentyInverse(y0 / 1e5, x0 / 1e5, y1 / 1e5, x1 / 1e5, azimuth, distance);
  // Capped before the conversion, since a double beyond the int32 range has no defined result;
  // otherwise rounded to the nearest metre.
  return distance > 2e9 ? 2000000000 : int32(distance + 0.5);
}

uint8 ClassOf(const TLocationData& d) { return d.Flags(); }
// The class overwrites the low byte of value2, the one ClassOf reads through Flags(). Whoever
// needs the flags as read from the map must look at them before this call.
void SetClass(TLocationData& d, uint8 c) { d.value2 = (d.value2 & ~0xFFu) | c; }
// Holds a score once FillLocations has stored one; address results and country entries use the
// same word for other data.
uint32 Score(const TLocationData& d) { return uint32(d.values[4]); }
}  // namespace

// Keeps more candidates than results asked for, as some fall away later: 20 gives 40, 30 gives 37.
// The cap makes the value fit 16 bits.
uint16 CSSearchResults::QueueSize(uint32 limit) {
  const uint64 q = limit <= 29 ? uint64(limit) * 2 : uint64(double(limit) * 1.25);
  return uint16(q > 65535 ? 65535 : q);
}

void CSSearchResults::TableSize(uint32 nominal, uint32& entries, uint32& buckets) {
  entries = uint32(double(nominal) * 0.7);
  // The prime found last is kept with its nominal size (the searches ask
  // for the same few sizes, each on a thread of its own), in one word so
  // that searches on other threads read a whole pair.
  static std::atomic<uint64> last{0};
  // Nominal size in the high half, bucket count in the low half, 0 for nothing stored yet. Relaxed
  // order is enough because no other data depends on this word; a lost race costs a repeated prime
  // search.
  const uint64 seen = last.load(std::memory_order_relaxed);
  if (seen && uint32(seen >> 32) == nominal) {
    buckets = uint32(seen);
    return;
  }
  buckets = uint32(double(entries) / 0.8);
  while (!IsPrime(buckets)) ++buckets;
  last.store(uint64(nominal) << 32 | buckets, std::memory_order_relaxed);
}

// Maps a group to its queue; -1 makes FlushCandidates skip the candidate. Init sets the capacities
// and FillLocations picks the class by the same queue numbers, so the three must change together.
int32 CSSearchResults::QueueOfGroup(uint8 group) const {
  if (m_pEngine->kind != CSSearchEngine::eKindFreeText) return 0;
  switch (group) {
    case 1:
    case 2: return 0;
    case 3: return 1;
    case 4: return 2;
    case 5:
    case 6:
    case 7: return 3;
    case 8: return 4;
    case 9: return 5;
    default: return -1;
  }
}

// Adds up the sizes of all parts first, obtains one block, then sets the pointers at the same
// offsets. Returns false if the block cannot be had, and the table and queues must not be used
// then.
bool CSSearchResults::Init() {
  CSSearchEngine& e = *m_pEngine;
  const uint32 r = e.request->maxResults;
  const uint16 q = QueueSize(r);
  uint32 nominal = kNominalFreeText;
  for (TQueue& queue : m_queues) queue = TQueue();
  if (e.kind == CSSearchEngine::eKindFreeText) {
    m_queueCount = 6;
    // A capacity of 0 switches a queue off: InsertQueue refuses its candidates.
    m_queues[0].capacity = m_queues[1].capacity = (e.scope & 0x0001) ? q : 0;
    m_queues[2].capacity = (e.scope & 0x0008) ? q : 0;
    m_queues[3].capacity = (e.scope & 0x0002) ? q : 0;
    m_queues[4].capacity = m_queues[5].capacity = (e.scope & 0x0004) ? q : 0;
  } else {
    m_queueCount = 1;
    m_queues[0].capacity = q;
    // This region listing keeps at least 100 candidates, however few results were requested.
    if (e.scope == 0x0220) {
      if (m_queues[0].capacity < 100) m_queues[0].capacity = 100;
      nominal = kNominalRegions;
    }
    // Few street candidates are enough here, since FillAddressLocations narrows them down to the
    // nearest one.
    if (e.scope & (0x4000 | 0x8000)) {
      if (m_queues[0].capacity > 20) m_queues[0].capacity = 20;
      nominal /= 4;
    }
  }
  m_nominal = nominal;
  TableSize(nominal, m_maxEntries, m_bucketCount);
  TQ7_LOG(TQ7_LOG_INFO, "Priroty queue size for result candidates: %u", uint32(q));
  // Position masks take room just for queries with ordered characters; elsewhere the pointer stays
  // null and the insert methods skip the position rules.
  const bool masks = e.tokens && e.tokens->cjkPositions;
  uint64 size = 0;
  for (uint32 i = 0; i < m_queueCount; ++i) size += uint64(m_queues[i].capacity) * sizeof(TQueueEntry);
  // The records of a street's house numbers and crossings hold the list the
  // caller asked for, however few street candidates the step keeps.
  const bool address = e.kind == CSSearchEngine::eKindAddress;
  m_houseCapacity = address && (e.scope & 0x4000) ? uint16(q * 2u > 0xFFFFu ? 0xFFFFu : q * 2u) : 0;
  m_houseCount = 0;
  m_largestKey = 0;
  m_crossingCapacity = address && (e.scope & 0x8000) ? q : 0;
  m_crossingCount = 0;
  // Rounds up to a multiple of 8 so that the records start aligned: 20 becomes 24, 24 stays 24.
  const uint64 crossingsAt = (size + 7) & ~uint64(7);
  size = crossingsAt + uint64(m_crossingCapacity) * sizeof(TCrossingName);
  const uint64 housesAt = (size + 7) & ~uint64(7);
  size = housesAt + uint64(m_houseCapacity) * sizeof(THouseNumber);
  const uint64 bucketsAt = (size + 7) & ~uint64(7);
  size = bucketsAt + uint64(m_bucketCount) * sizeof(TBucket);
  const uint64 masksAt = size;
  if (masks) size += uint64(m_bucketCount) * sizeof(uint64);
  const uint64 takenAt = size;
  size += uint64(TakenWords()) * sizeof(uint64);
  // the layout's block, or no search: the caller falls back to its own
  if (size > 0xFFFFFFFFu || !e.buffers ||
      !e.buffers->InitBuffer(CAlgorithmsBuffer::EBUF_HASHTABLE, uint32(size), true) ||
      e.buffers->GetBufferSize(CAlgorithmsBuffer::EBUF_HASHTABLE) < size)
    return false;
  uint8* block = static_cast<uint8*>(e.buffers->GetBuffer(CAlgorithmsBuffer::EBUF_HASHTABLE));
  // Walks the queues in the order in which their sizes were summed, so the last one ends before
  // the crossings begin.
  uint64 at = 0;
  for (uint32 i = 0; i < m_queueCount; ++i) {
    m_queues[i].entries = reinterpret_cast<TQueueEntry*>(block + at);
    at += uint64(m_queues[i].capacity) * sizeof(TQueueEntry);
  }
  m_crossings = m_crossingCapacity ? reinterpret_cast<TCrossingName*>(block + crossingsAt) : nullptr;
  m_houses = m_houseCapacity ? reinterpret_cast<THouseNumber*>(block + housesAt) : nullptr;
  m_buckets = reinterpret_cast<TBucket*>(block + bucketsAt);
  m_positionMasks = masks ? reinterpret_cast<uint64*>(block + masksAt) : nullptr;
  m_taken = reinterpret_cast<uint64*>(block + takenAt);
  // every bucket empty: a bucket whose bit is clear holds nothing, whatever
  // its bytes (its fields and its position mask are set when it is taken)
  std::memset(m_taken, 0, sizeof(uint64) * TakenWords());
  m_entries = 0;
  return true;
}

// Double hashing: returns the bucket of the location, or, with insert, the first free one on its
// path. A free bucket comes back unfilled, and the caller must take it and set its fields. Null
// means not found, or no bucket left when inserting.
CSSearchResults::TBucket* CSSearchResults::Find(uint32 location, bool insert) {
  // With fewer than three buckets the modulo below would divide by zero or wrap around.
  if (!m_buckets || m_bucketCount < 3) return nullptr;
  uint32 b = location % m_bucketCount;
  // The step lies between 1 and m_bucketCount - 2. With 7 buckets, location 10 starts at 3 with
  // step 2 and visits 3, 5, 0, 2, 4, 6, 1.
  const uint32 step = m_bucketCount - 2 - (b % (m_bucketCount - 2));
  for (uint32 probes = 0; probes < m_bucketCount; ++probes) {
    TBucket& k = m_buckets[b];
    // Buckets are freed all together, not one by one, so a free bucket on the path proves that the
    // location is not in the table.
    if (!Taken(b)) return insert ? &k : nullptr;
    if (k.location == location) return &k;
    b = uint32((uint64(b) + step) % m_bucketCount);
  }
  return nullptr;
}

// Adds a location with its first keyword or merges a further keyword into one already held. False
// means that there was no room; a candidate skipped for its position still returns true, so the
// caller can go on.
bool CSSearchResults::InsertLsd(uint32 location, uint32 distance, uint8 fullFlag, uint8 group, uint8 category,
                                uint8 position, uint64 tokenMask, bool exactFirst) {
  // The entry limit lies below the bucket count, which keeps free buckets in the table.
  if (m_entries >= m_maxEntries) {
    TQ7_LOG(TQ7_LOG_ERROR, "SearchLocations: Hash table is full, further candidates are skipped!");
    return false;
  }
  TBucket* k = Find(location, true);
  if (!k) return false;
  // The masks run parallel to the buckets, so the bucket's index finds its mask.
  uint64* pm = m_positionMasks ? &m_positionMasks[k - m_buckets] : nullptr;
  auto positionBits = [&]() { return PositionBits(position); };
  if (!Taken(uint32(k - m_buckets))) {
    // Tested before the bucket is taken, so a skipped candidate leaves no trace. Position 0 means
    // that no position is given.
    if (position != 0 && position != 1 && !(fullFlag && group > 7)) return true;  // must start with the first character
    ++m_entries;
    Take(uint32(k - m_buckets));
    k->location = location;
    // Group 4 with category 3 gives 4 << 14 | 3 << 7 = 0x10180; the two counts are filled in
    // below.
    k->score = uint32(group & 15) << 14 | uint32(category & 127) << 7;
    k->mask = tokenMask;
    k->score = WithKeywordCount(k->score, Bits(tokenMask));
    if ((fullFlag & 1) && tokenMask) k->score = WithFullCount(k->score, 1);
    k->exactFirst = 0;
    // Assigned, not ORed, because the mask of a freshly taken bucket may still hold bits of an
    // earlier candidate.
    if (pm) *pm = position ? positionBits() : 0;
    k->distance = distance;
  } else {
    if (pm && position) *pm |= positionBits();
    // With flag 0 a hit on a known location adds no keyword.
    if (fullFlag) {
      // Counts just the keywords that are new here: mask 0b001 and token mask 0b011 add 0b010, so
      // the count goes from 1 to 2.
      const uint64 added = tokenMask & ~k->mask;
      if (added) {
        k->mask |= added;
        k->score = WithKeywordCount(k->score, KeywordCount(k->score) + Bits(added));
        if (fullFlag & 1) k->score = WithFullCount(k->score, FullCount(k->score) + 1);
      } else if ((fullFlag & 1) && FullCount(k->score) < KeywordCount(k->score)) {
        // A known keyword that now matches in full raises the full count, but not beyond the
        // keyword count.
        k->score = WithFullCount(k->score, FullCount(k->score) + 1);
      }
    }
  }
  if (exactFirst) k->exactFirst = uint8(k->exactFirst + 1);
  return true;
}

// Merges a keyword into a location already in the table and inserts nothing. Returns 0 for an
// unknown location, a position that breaks the order, or a keyword that was new to the location;
// otherwise the location's keyword count.
uint32 CSSearchResults::ConfirmCandidate(uint32 location, uint8 fullFlag, uint8 group, uint8 category,
                                         uint8 position, uint64 tokenMask, uint32 ordinal, bool exactFirst) {
  (void)group;
  (void)category;
  TBucket* k = Find(location, false);
  if (!k) return 0;
  if (m_positionMasks) {
    uint64& pm = m_positionMasks[k - m_buckets];
    const uint64 bits = PositionBits(position);
    const int32 p = position;
    // The low half of the mask marks positions matched so far, the high half those of the current
    // keyword. Position 3 uses bits 2 and 34, and its predecessor bits 1 and 33.
    if (p >= 2 && leadingPosition >= 2) {
      // ordered characters: this keyword's position taken already rejects,
      // the position before must be marked
      if (k->mask & tokenMask) {
        if (Has(pm, p + 30) || Has(pm, p + 31)) return 0;
      } else {
        // The keyword is new to this location, so the high half, which belongs to the previous
        // one, starts afresh.
        pm &= 0xFFFFFFFFull;
      }
      // Bit p - 2 is the low bit of the position before: for p = 3 bit 1 must be set, or the
      // character does not continue a match.
      if (!Has(pm, p - 2)) return 0;
      pm |= bits;
      if (!Has(pm, p + 30) && !Has(pm, 32 + p - 2)) pm &= ~Bit(p - 2);
    } else if (leadingPosition == 1 && !(k->mask & tokenMask)) {
      // A new keyword at the leading position starts a new sequence, so older marks are dropped.
      pm = position ? bits : 0;
    } else {
      pm |= bits;
    }
  }
  if (exactFirst) k->exactFirst = uint8(k->exactFirst + 1);
  // The mask is extended after the position rules, since these ask whether the keyword was known
  // before this call.
  const uint64 added = tokenMask & ~k->mask;
  bool grew = false;
  if (added) {
    k->mask |= added;
    k->score = WithKeywordCount(k->score, KeywordCount(k->score) + Bits(added));
    grew = true;
    if (fullFlag & 1) k->score = WithFullCount(k->score, FullCount(k->score) + 1);
  } else if ((fullFlag & 1) && FullCount(k->score) < KeywordCount(k->score)) {
    k->score = WithFullCount(k->score, FullCount(k->score) + 1);
  }
  // 0xFFFFFFFF means no ordinal. Any other value replaces the distance, which FlushCandidates
  // hands on as the secondary rank.
  if (ordinal != 0xFFFFFFFFu) k->distance = ordinal;
  return grew ? 0 : KeywordCount(k->score);
}

// Keeps the best candidates unsorted in a fixed number of places. Free text prefers a high
// primary, then a low secondary; address search looks at the secondary alone. Returns whether the
// candidate was stored.
bool CSSearchResults::InsertQueue(uint32 index, const TQueueEntry& c) {
  TQueue& q = m_queues[index];
  if (q.capacity == 0) return false;
  if (m_pEngine->kind != CSSearchEngine::eKindFreeText) {
    if (q.count < q.capacity) {
      q.entries[q.count++] = c;
      if (c.secondary > q.highestSecondary) q.highestSecondary = c.secondary;
      return true;
    }
    // Set as soon as a candidate meets a full queue, even if it then replaces another.
    m_limited = 1;
    // highestSecondary may be above the real maximum after a replacement. It is an upper bound for
    // this quick refusal, and the scan below tightens it.
    if (c.secondary > q.highestSecondary) return false;
    uint32 worst = 0;
    q.highestSecondary = 0;
    for (uint32 i = 0; i < q.count; ++i)
      if (q.entries[i].secondary >= q.highestSecondary) {
        q.highestSecondary = q.entries[i].secondary;
        worst = i;
      }
    // Secondaries 5, 9, 7 and a newcomer with 6: the 9 is replaced. A newcomer with 10 ranks below
    // the worst and is refused.
    if (q.entries[worst].secondary < c.secondary) return false;
    q.entries[worst] = c;
    return true;
  }
  if (q.count < q.capacity) {
    q.entries[q.count++] = c;
    if (c.secondary > q.highestSecondary) q.highestSecondary = c.secondary;
    if (c.primary < q.lowestPrimary) q.lowestPrimary = c.primary;
    return true;
  }
  m_limited = 1;
  if (c.primary < q.lowestPrimary || (c.primary == q.lowestPrimary && c.secondary > q.highestSecondary)) return false;
  // Recomputed from the entries held now, because replacements leave both bounds behind.
  q.lowestPrimary = 0xFFFFFFFFu;
  q.highestSecondary = 0;
  for (uint32 i = 0; i < q.count; ++i) {
    if (q.entries[i].primary < q.lowestPrimary) q.lowestPrimary = q.entries[i].primary;
    if (q.entries[i].secondary > q.highestSecondary) q.highestSecondary = q.entries[i].secondary;
  }
  // Starts from the newcomer's own values, so an entry gives way if its primary is lower, or equal
  // with a secondary at least as large. Without such an entry the newcomer is dropped.
  uint32 p = c.primary, s = c.secondary;
  int32 choice = -1;
  for (uint32 i = 0; i < q.count; ++i) {
    const TQueueEntry& x = q.entries[i];
    if (x.primary < p) {
      choice = int32(i);
      p = x.primary;
    } else if (x.primary == p && x.secondary >= s) {
      choice = int32(i);
      s = x.secondary > s ? x.secondary : s;
    }
  }
  if (choice < 0) return false;
  q.entries[choice] = c;
  return true;
}

// Checks each taken bucket against the keyword rules, queues what passes and empties the table.
// The queue entries record the map that is current now, so the flush has to come before another
// map is selected.
bool CSSearchResults::FlushCandidates() {
  CSSearchEngine& e = *m_pEngine;
  const CSKeywordTokens& t = *e.tokens;
  uint32 considered = 0, inserted = 0;
  // the taken buckets in bucket order (the order of a walk over the whole
  // table), each left empty behind
  for (uint32 w = 0; m_entries && w < TakenWords(); ++w) {
    // bits &= bits - 1 clears the lowest set bit, which ctz has just located: bit 3 of word 1 is
    // bucket 67.
    for (uint64 bits = m_taken[w]; bits; bits &= bits - 1) {
      const uint32 b = w * 64 + uint32(__builtin_ctzll(bits));
      TBucket& k = m_buckets[b];
      if (k.location == kEmpty) continue;
      // All required keywords must be there, and at least one that is not optional. With optional
      // mask 0b100, a location matching nothing but 0b100 fails.
      if ((k.mask & t.requiredMask) != t.requiredMask || (k.mask & ~t.optionalMask) == 0) continue;
      const uint8 group = GroupOf(k.score);
      // The number of keywords needed depends on the group; groups outside 1 to 7 keep this first
      // value.
      uint8 minimal = t.minimalHits[CSKeywordTokens::eGroupsPois];
      if (group == 4) minimal = t.minimalHits[CSKeywordTokens::eGroup4];
      else if (group >= 5 && group <= 7) minimal = t.minimalHits[CSKeywordTokens::eGroupsStreets];
      else if (group >= 1 && group <= 3) minimal = t.minimalHits[CSKeywordTokens::eGroupsPlaces];
      if (KeywordCount(k.score) < minimal) continue;
      // Streets must also hold all keywords of the street mask, if there is one.
      if (group >= 5 && group <= 7 && t.streetMask && (k.mask & t.streetMask) != t.streetMask) continue;
      ++considered;
      TQueueEntry q;
      q.map = uint16(e.maps->Current());
      q.location = k.location;
      q.mask = k.mask;
      q.secondary = k.distance;
      q.primary = 0;
      // Full matches weigh most, then exact first words, then keywords: 2, 1 and 3 give 0x20103,
      // and group 1 adds 0x80. Address search leaves 0, because its queue ranks by the secondary.
      if (e.kind == CSSearchEngine::eKindFreeText)
        q.primary = FullCount(k.score) << 16 | uint32(k.exactFirst) << 8 | KeywordCount(k.score) | (group == 1 ? 0x80u : 0u);
      const int32 queue = QueueOfGroup(group);
      if (queue >= 0 && uint32(queue) < m_queueCount && InsertQueue(uint32(queue), q)) ++inserted;
    }
  }
  TQ7_LOG(TQ7_LOG_INFO, "%u candidates flushed in priority queue from %u entries", inserted, considered);
  if (inserted < considered) m_dropped = 1;
  if (m_entries) EmptyTaken();
  m_entries = 0;
  return true;
}

// Looks at the queues, so candidates not flushed yet do not count.
bool CSSearchResults::HasLocations() const {
  for (uint32 i = 0; i < m_queueCount; ++i)
    if (m_queues[i].count) return true;
  return false;
}

// Free text sorts by class, then distance, then higher score; house numbers by their key; other
// address results by type. The name breaks ties. As the class comes first, FilterResults can
// reorder the list by rewriting classes and sorting again.
void CSSearchResults::Sort(CSearchResults* out, uint8 kind, uint16 scope) {
  auto less = [&](const TLocationData& a, const TLocationData& b) {
    if (kind == CSSearchEngine::eKindFreeText) {
      if (ClassOf(a) != ClassOf(b)) return ClassOf(a) < ClassOf(b);
      if (a.order != b.order) return a.order < b.order;
      if (Score(a) != Score(b)) return Score(a) > Score(b);
    } else if (scope & 0x4000) {
      if (uint32(a.values[2]) != uint32(b.values[2])) return uint32(a.values[2]) < uint32(b.values[2]);
    } else if (a.Type() != b.Type()) {
      return a.Type() < b.Type();
    }
    return TQ7StrCmp(a.name.GetString(), b.name.GetString()) < 0;
  };
  // heap sort of the list, on the items' places: the items are moved once,
  // into the order the sort leaves
  tq7std::deque<TLocationData>& v = out->results;
  const uint32 n = v.size();
  std::vector<uint32> at(n);
  for (uint32 i = 0; i < n; ++i) at[i] = i;
  // Sinks an index until neither child is larger. The largest item is thus at the root, and the
  // loop below swaps it to the end.
  auto sift = [&](uint32 root, uint32 end) {
    for (;;) {
      uint32 child = 2 * root + 1;
      if (child >= end) return;
      if (child + 1 < end && less(v[at[child]], v[at[child + 1]])) ++child;
      if (!less(v[at[root]], v[at[child]])) return;
      std::swap(at[root], at[child]);
      root = child;
    }
  };
  // Begins at the last parent, for 5 items index 1, then 0; an empty list skips the loop.
  for (uint32 i = n / 2; i-- > 0;) sift(i, n);
  for (uint32 end = n; end > 1; --end) {
    std::swap(at[0], at[end - 1]);
    sift(0, end - 1);
  }
  // A full copy is needed, since writing into v directly would overwrite items that still have to
  // move.
  std::vector<TLocationData> items;
  items.reserve(n);
  for (uint32 i = 0; i < n; ++i) items.push_back(v[i]);
  for (uint32 i = 0; i < n; ++i)
    if (at[i] != i) v[i] = items[at[i]];
}

// Reads the queued candidates, gives each a class and score, then sorts and filters. On a failed
// read or a cancel it returns false, and the items added so far remain in out.
bool CSSearchResults::FillLocations(CSearchResults* out) {
  CSSearchEngine& e = *m_pEngine;
  TQ7_LOG(TQ7_LOG_INFO, "Filling up search results");
  uint32 added = 0;
  for (uint32 qi = 0; qi < m_queueCount; ++qi) {
    const TQueue& q = m_queues[qi];
    for (uint32 i = 0; i < q.count; ++i) {
      const TQueueEntry& entry = q.entries[i];
      // An entry's location is valid in its own map, so that map must be current before the read.
      if (int32(entry.map) != e.maps->Current() && !e.maps->SelectMap(entry.map)) return false;
      // The full-match count starts at bit 16 of the primary, so 0x10000 means at least one
      // keyword matched in full.
      const bool full = entry.primary >= 0x10000;
      const uint8 options = qi == 3 && full && e.tokens->numericCount ? 15 : CSSearchMaps::kOptNames;
      TLocationData d;
      if (!e.maps->ReadLocation(entry.location, d, options)) {
        TQ7_LOG(TQ7_LOG_INFO, "Location read failed by offset = %u", entry.location);
        return false;
      }
      uint32 score = entry.primary;
      uint8 cls = eClassPartial;
      if (full) {
        switch (qi) {
          case 0: {
            const uint8 t = d.Type();
            cls = t == 0 ? eClassPlace10 : t == 1 ? eClassPlace15 : t <= 5 ? eClassPlace20 : eClassPlace30;
            break;
          }
          case 1: cls = eClassPlace30; break;
          case 2: cls = eClassGroup4; break;
          case 3:
            // Must be read before SetClass below overwrites this byte.
            if (d.Flags()) {
              cls = eClassStreetNumber;
              // The number counts as one more full match and one more keyword: 0x10102 becomes
              // 0x20103.
              score = entry.primary + 0x10001;
              // Keeps the lowest keyword count among streets with a number; m_threshold60 does the
              // same for plain streets, and FilterResults compares the two.
              if (uint16(score & 0xFF) < uint16(m_threshold40)) m_threshold40 = int16(score & 0xFF);
            } else {
              cls = eClassStreet;
              if (uint16(entry.primary & 0xFF) < uint16(m_threshold60)) m_threshold60 = int16(entry.primary & 0xFF);
            }
            break;
          case 4: cls = eClassGroup8; break;
          default: cls = eClassGroup9; break;
        }
      }
      static const uint8 kClasses[9] = {10, 15, 20, 30, 50, 60, 70, 80, 40};
      for (uint32 c = 0; c < 9; ++c)
        if (kClasses[c] == cls) ++m_counters[c];
      // Stored where Score() finds it, for Sort and FilterResults.
      d.values[4] = int32(score);
      d.order = Metres(e.referenceX, e.referenceY, d.X(), d.Y());
      if (qi <= 3) d.values[3] = -1;
      SetClass(d, cls);
      if (!out->AddItem(std::move(d), false)) return false;
      ++added;
      if (e.CheckCancel()) return false;
    }
  }
  TQ7_LOG(TQ7_LOG_INFO, "%u locations filled up", added);
  Sort(out, e.kind, e.scope);
  const uint32 before = out->GetPOICount();
  out->RemoveDuplicates();
  const uint32 left = out->GetPOICount();
  TQ7_LOG(TQ7_LOG_INFO, "%u locations remained after removing dupplicates", left);
  // The class counters were taken before duplicates went, so the filter needs their number to
  // correct the total.
  return FilterResults(out, uint16(before - left));
}

// Picks a few leading entries per class, sets the others to kept or removed, and lets a second
// sort and a cut shape the list. It expects the list already sorted by Sort.
bool CSSearchResults::FilterResults(CSearchResults* out, uint16 duplicatesRemoved) {
  CSSearchEngine& e = *m_pEngine;
  const uint32 limit = e.resultLimit;
  uint32 total = 0;
  for (uint16 c : m_counters) total += c;
  // Weak matches go when the classed ones can fill the list: total 25, limit 20 and 3 duplicates
  // give 25 >= 23. They also go when some plain street has fewer keywords than all numbered ones.
  const bool removal = m_threshold60 < m_threshold40 || total >= limit + duplicatesRemoved;
  tq7std::deque<TLocationData>& v = out->results;
  const uint32 n = v.size();
  int32 places[3] = {-1, -1, -1}, s40[3] = {-1, -1, -1}, s70[3] = {-1, -1, -1}, s50 = -1;
  uint32 removed = 0;
  // An empty slot counts as infinitely far, so the first entry takes it.
  auto dist = [&](int32 i) { return i < 0 ? 0xFFFFFFFFu : uint32(v[uint32(i)].order); };
  // Relies on rising distances within a class: 10, 20, 30 fill slots 2, 1, 0, and 40 finds none. A
  // nearer entry coming later would overwrite slot 2 without moving its holder down.
  auto bySlots = [&](int32 (&slots)[3], uint32 i) {
    const uint32 d = uint32(v[i].order);
    if (d < dist(slots[2])) slots[2] = int32(i);
    else if (d < dist(slots[1])) slots[1] = int32(i);
    else if (d < dist(slots[0])) slots[0] = int32(i);
  };
  // The lower type wins, then the higher score, then the shorter distance; an empty slot loses to
  // any entry.
  auto beats = [&](int32 holder, uint32 i, bool zeroAsOne) {
    if (holder < 0) return true;
    const TLocationData& h = v[uint32(holder)];
    const uint8 t = v[i].Type();
    uint8 ht = h.Type();
    if (zeroAsOne && ht == 0) ht = 1;
    if (ht > t) return true;
    if (ht != t) return false;
    if (Score(h) < Score(v[i])) return true;
    return Score(h) == Score(v[i]) && v[i].order < h.order;
  };
  for (uint32 i = 0; i < n; ++i) {
    TLocationData& d = v[i];
    const uint8 c = ClassOf(d);
    if (c == 10 || c == 15 || c == 20 || c == 30) {
      const uint8 t = d.Type();
      // Slot 0 is for the nearest place, slot 1 for the best of type 5 or below, slot 2 for the
      // best of type 2 or below. An entry goes into the last slot it wins, so no place is chosen
      // twice.
      int32 take = -1;
      if (uint32(d.order) < dist(places[0])) take = 0;
      if (t <= 5 && beats(places[1], i, true)) take = 1;
      if (t <= 2 && beats(places[2], i, false)) take = 2;
      if (take >= 0) places[take] = int32(i);
      SetClass(d, eClassKept);
    } else if (c == 40) {
      bySlots(s40, i);
      SetClass(d, eClassKept);
    } else if (c == 70) {
      bySlots(s70, i);
      SetClass(d, eClassKept);
    } else if (c == 50) {
      if (s50 < 0 || d.order < v[uint32(s50)].order) s50 = int32(i);
      SetClass(d, eClassKept);
    } else if (c == 80) {
      SetClass(d, eClassKept);
    } else if (c == 60) {
      // With thresholds 2 for plain and 3 for numbered streets, a plain street with two keywords
      // is dropped and one with three stays.
      const bool drop = m_threshold60 < m_threshold40 && int16(Score(d) & 0xFF) < m_threshold40;
      SetClass(d, drop ? eClassRemoved : eClassKept);
      if (drop) ++removed;
    } else if (c == 110 && removal) {
      SetClass(d, eClassRemoved);
      ++removed;
    }
  }
  static const uint8 kPlaceClasses[3] = {30, 20, 10};
  // Done after the loop, which has set these entries to kept; a class of their own lets the next
  // sort rank them apart from the rest.
  for (uint32 k = 0; k < 3; ++k) {
    if (places[k] >= 0) SetClass(v[uint32(places[k])], kPlaceClasses[k]);
    if (s40[k] >= 0) SetClass(v[uint32(s40[k])], eClassStreetNumber);
    if (s70[k] >= 0) SetClass(v[uint32(s70[k])], eClassGroup9);
  }
  if (s50 >= 0) SetClass(v[uint32(s50)], eClassGroup4);
  Sort(out, e.kind, e.scope);
  // Removed entries are marked, not erased. The cut at n - removed relies on their class sorting
  // last.
  uint32 results = n - removed;
  if (results > limit) results = limit;
  if (out->GetPOICount() > limit) m_limited = 1;
  out->TruncatePOIs(results);
  m_results = uint16(results);
  TQ7_LOG(TQ7_LOG_INFO, "%u locations remained after truncating results", out->GetPOICount());
  // Mode 0 leaves the chosen entries in their classes.
  if (e.resultMode == 0) return true;
  bool changed = false;
  bool seen80 = false, seen50 = false, seen40 = false, seenPlace = false;
  for (uint32 i = 0; i < v.size(); ++i) {
    TLocationData& d = v[i];
    const uint8 c = ClassOf(d);
    if (c == eClassKept) continue;
    bool keep = false;
    if (e.resultMode != 1) {
      // The list is sorted, so the first entry seen is the best of its kind; later ones fall back
      // to kept. Mode 1 keeps none.
      bool& seen = c == 80 ? seen80 : c == 50 ? seen50 : c == 40 ? seen40 : seenPlace;
      const bool place = c == 10 || c == 15 || c == 20 || c == 30;
      if ((c == 80 || c == 50 || c == 40 || place) && !seen) keep = seen = true;
    }
    if (!keep) {
      SetClass(d, eClassKept);
      changed = true;
    }
  }
  if (changed) Sort(out, e.kind, e.scope);
  return true;
}

// Keeps the house numbers with the smallest keys. When full, a newcomer must lie below the largest
// key: with keys 4, 9, 6 a 5 replaces the 9, and the largest becomes 6. False means not stored.
bool CSSearchResults::AddHouseNumber(const wchar* label, uint8 side, uint8 percent, uint32 link, uint32 tile,
                                     uint32 key) {
  if (!m_houses || !m_houseCapacity) return false;
  uint32 at = m_houseCount;
  const bool replaced = m_houseCount >= m_houseCapacity;
  if (replaced) {
    if (key >= m_largestKey) return false;
    at = 0;  // the first of the largest keys
    for (uint32 i = 1; i < m_houseCount; ++i)
      if (m_houses[i].key > m_houses[at].key) at = i;
  } else {
    ++m_houseCount;
  }
  THouseNumber& h = m_houses[at];
  // a longer text is cut, the terminator kept
  uint32 n = 0;
  // A null label gives an empty text.
  for (; label && label[n] && n + 1 < THouseNumber::kLabelUnits; ++n) h.label[n] = label[n];
  h.label[n] = 0;
  h.side = side;
  h.percent = percent;
  // With side 0, link and tile carry the x and y of an address point, and FillAddressLocations
  // uses them as its position.
  h.link = link;
  h.tile = tile;
  h.key = key;
  // The largest key has just been overwritten, so the next one must be searched for.
  if (replaced) {
    m_largestKey = 0;
    for (uint32 i = 0; i < m_houseCount; ++i)
      if (m_houses[i].key > m_largestKey) m_largestKey = m_houses[i].key;
  } else if (key > m_largestKey) {
    m_largestKey = key;
  }
  return true;
}

// Records a crossing street once per name; the first one keeps its position. An empty or known
// name returns true, and false means that there is no room.
bool CSSearchResults::AddCrossingName(const TLocationData& street) {
  const wchar* label = street.name.GetString();
  if (!label || !*label) return true;
  // a name as recorded: cut to its record
  uint32 length = 0;
  while (label[length] && length + 1 < TCrossingName::kNameUnits) ++length;
  // Compares the cut length, so long names that differ only beyond the cut count as one.
  for (uint32 i = 0; i < m_crossingCount; ++i)
    if (std::char_traits<wchar>::length(m_crossings[i].name) == length &&
        std::char_traits<wchar>::compare(m_crossings[i].name, label, length) == 0)
      return true;
  // Tested after the search for duplicates, so a known name is accepted even when the list is
  // full.
  if (!m_crossings || m_crossingCount >= m_crossingCapacity) return false;
  TCrossingName& c = m_crossings[m_crossingCount++];
  // a longer name is cut, the terminator kept
  uint32 n = 0;
  for (; label[n] && n + 1 < TCrossingName::kNameUnits; ++n) c.name[n] = label[n];
  c.name[n] = 0;
  c.link = uint32(street.values[3]);
  c.distance = uint32(street.order);
  c.tile = uint32(street.values[4]);
  c.x = street.X();
  c.y = street.Y();
  return true;
}

void CSSearchResults::EmptyTaken() {
  if (m_taken) std::memset(m_taken, 0, sizeof(uint64) * TakenWords());
}

// Readies the table for RememberLink. Candidates and links share the buckets, so the candidates
// must have been flushed before.
void CSSearchResults::ForgetLinks() {
  EmptyTaken();
  m_entries = 0;
}

// Returns true the first time a link is seen, false for a repeat or when there is no room. The
// 64-bit id is kept in mask, as location is too narrow; Find compares location, so the two uses
// must not mix.
bool CSSearchResults::RememberLink(uint64 linkId) {
  if (!m_buckets || m_bucketCount < 3 || m_entries >= m_maxEntries) return false;
  uint32 b = uint32(linkId % m_bucketCount);
  const uint32 step = m_bucketCount - 2 - (b % (m_bucketCount - 2));
  for (uint32 probes = 0; probes < m_bucketCount; ++probes) {
    TBucket& k = m_buckets[b];
    if (!Taken(b)) {
      k.mask = linkId;
      k.location = 0;
      Take(b);
      ++m_entries;
      return true;
    }
    if (k.mask == linkId) return false;
    b = uint32((uint64(b) + step) % m_bucketCount);
  }
  return false;
}

// Turns the single address queue into results. For house numbers and crossings it first narrows
// the queue to the street nearest the reference, then lists what reading that street collected;
// other scopes list the queued locations themselves.
bool CSSearchResults::FillAddressLocations(CSearchResults* out) {
  CSSearchEngine& e = *m_pEngine;
  TQueue& q = m_queues[0];
  uint8 options = CSSearchMaps::kOptNames | CSSearchMaps::kOptArea;
  if (e.scope & 0x4000) {
    // the house numbers of the nearest street of the name
    if (q.count >= 2) {
      uint32 nearest = 0;
      int32 best = 0;
      for (uint32 i = 0; i < q.count; ++i) {
        const TQueueEntry& entry = q.entries[i];
        if (int32(entry.map) != e.maps->Current() && !e.maps->SelectMap(entry.map)) return false;
        TLocationData d;
        if (!e.maps->ReadLocation(entry.location, d, CSSearchMaps::kOptArea)) return false;
        const int32 m = Metres(e.referenceX, e.referenceY, d.X(), d.Y());
        // The first entry is taken whatever its distance, which gives best its starting value.
        if (i == 0 || m < best) {
          best = m;
          nearest = i;
        }
      }
      q.entries[0] = q.entries[nearest];
      q.count = 1;
    }
    ForgetLinks();
    options = CSSearchMaps::kOptNames | CSSearchMaps::kOptArea | CSSearchMaps::kOptHouseNumbers;
  } else if (e.scope & 0x8000) {
    // the nearest street of the name heads the list, its crossings follow
    if (q.count) {
      uint32 nearest = 0;
      for (uint32 i = 0; i < q.count; ++i) {
        const TQueueEntry& entry = q.entries[i];
        if (int32(entry.map) != e.maps->Current() && !e.maps->SelectMap(entry.map)) return false;
        TLocationData d;
        if (!e.maps->ReadLocation(entry.location, d, CSSearchMaps::kOptNames | CSSearchMaps::kOptArea)) return false;
        d.order = Metres(e.referenceX, e.referenceY, d.X(), d.Y());
        // Here out holds the nearest street so far. The first pass has filled it, so results[0]
        // exists for i > 0.
        if (i && d.order >= out->results[0].order) continue;
        nearest = i;
        out->ClearPOIs();
        d.SetType(kTypeStreetOfCrossings);
        if (!out->AddItem(d, false)) return false;
      }
      q.entries[0] = q.entries[nearest];
      q.count = 1;
    }
    ForgetLinks();
    options = CSSearchMaps::kOptNames | CSSearchMaps::kOptArea | CSSearchMaps::kOptCrossings;
  }
  bool limited = false;
  for (uint32 i = 0; i < q.count && !limited; ++i) {
    const TQueueEntry& entry = q.entries[i];
    if (int32(entry.map) != e.maps->Current() && !e.maps->SelectMap(entry.map)) return false;
    TLocationData d;
    // Cleared before the read, because the list gathered during ReadLocation is used right after
    // it.
    m_houseCount = 0;
    m_largestKey = 0;
    if (!e.maps->ReadLocation(entry.location, d, options)) return false;
    if (options & CSSearchMaps::kOptCrossings) {
      for (uint32 c = 0; c < m_crossingCount; ++c) {
        const TCrossingName& r = m_crossings[c];
        // Starts as a copy of the street, so fields not set below, such as its area, carry over.
        TLocationData n = d;
        n.name.Assign(r.name);
        n.value2 = (n.value2 & ~0xFFu) | 1;  // has a position
        n.SetType(kTypeCrossing);
        n.SetCategory(0);
        n.SetSubType(uint8(d.SubType() + 2));
        n.SetPosition(r.x, r.y);
        n.values[2] = int32(c);
        n.order = Metres(e.referenceX, e.referenceY, n.X(), n.Y());
        if (!out->AddItem(n, false)) return false;
      }
      m_crossingCount = 0;
      if (out->GetPOICount() > e.resultLimit) limited = true;
      if (e.CheckCancel()) return false;
      continue;
    }
    if (options & CSSearchMaps::kOptHouseNumbers) {
      for (uint32 h = 0; h < m_houseCount; ++h) {
        const THouseNumber& r = m_houses[h];
        TLocationData n = d;
        // Number 12 of Main Street becomes "<12> Main Street", cut to the longest text allowed.
        tq7PWString label(u"<");
        label.Append(r.label);
        label.Append(u"> ");
        label.Append(d.name.GetString() ? d.name.GetString() : u"");
        if (label.GetLength() > CSSearchMaps::kMaxPrefixed) label.Truncate(CSSearchMaps::kMaxPrefixed);
        n.name.Assign(label.GetString());
        // A number on a link has its position computed from link, tile, side and percent, which
        // must therefore be set in n first.
        if (r.side) {
          n.value1 = r.side;
          n.SetLinkPercent(r.percent);
          n.values[3] = int32(r.link);
          n.values[4] = int32(r.tile);
          vec3 at;
          if (!e.maps || !e.maps->ComputeLocationInfo(at, n, false, false)) {
            e.error = CSSearchEngine::eErrData;
            return false;
          }
          n.SetPosition(int32(at.x), int32(at.z));
        } else {
          n.SetPosition(int32(r.link), int32(r.tile));  // an address point's own
        }
        n.value2 = (n.value2 & ~0xFFu) | 1;  // has a position
        n.SetSubType(5);
        // Sort orders house numbers by this key.
        n.values[2] = int32(r.key);
        n.order = Metres(e.referenceX, e.referenceY, n.X(), n.Y());
        if (!out->AddItem(n, false)) return false;
      }
      m_houseCount = 0;
      if (out->GetPOICount() > e.resultLimit) limited = true;
      if (e.CheckCancel()) return false;
      continue;
    }
    if (d.name.IsEmpty()) continue;
    d.order = Metres(e.referenceX, e.referenceY, d.X(), d.Y());
    if (!out->AddItem(d, false)) return false;
    if (e.CheckCancel()) return false;
  }
  if (limited) m_limited = 1;
  Sort(out, e.kind, e.scope);
  out->RemoveDuplicates();
  const uint32 count = out->GetPOICount();
  out->TruncatePOIs(e.resultLimit);
  // Compared after duplicates are gone, so repeats alone do not mark the result as limited.
  if (count > out->GetPOICount()) m_limited = 1;
  return true;
}

// In exact mode the whole name must equal the first keyword. Otherwise each keyword must occur at
// the start of a word; without keywords any name matches.
bool CSSearchResults::MatchCountryName(const tq7PWString& name, bool exact) {
  CSKeywordTokens& t = *m_pEngine->tokens;
  if (exact && t.MainCount() > 0) return TQ7StrCmp(name.GetString(), t.Main(0).text.GetString()) == 0;
  for (uint32 i = 0; i < t.MainCount(); ++i) {
    const TKeywordToken& k = t.Main(i);
    tq7PWString word(k.text.GetString() ? k.text.GetString() : u"");
    if (word.GetBuffer()) TQ7StrNormalizeForSearch(word.GetBuffer(), false);
    word.Trim();
    if (word.IsEmpty()) continue;
    bool found = false;
    // "land" in "finland" is preceded by a letter and rejected, while in "aland land" the second
    // hit at 6 follows a space. CJK keywords may match anywhere, since such text need not separate
    // words by spaces.
    for (int32 at = name.FindString(word.GetString()); at >= 0 && !found;
         at = name.FindString(word.GetString(), uint32(at) + 1))
      found = at == 0 || name.GetString()[at - 1] == u' ' || (k.flags & TKeywordToken::kCjk);
    if (!found) return false;
  }
  return true;
}

// Lists the countries of the map, narrowed by the keywords if there are any; with countryGiven
// these are compared to the country code instead of the name.
bool CSSearchResults::FillCountries(CSearchResults* out, bool countryGiven) {
  CSSearchEngine& e = *m_pEngine;
  IReader* reader = e.reader ? e.reader->GetReader() : nullptr;
  IMultiFileLocations* locations = reader ? reader->GetMultiFileLocations() : nullptr;
  if (!locations || !locations->IsAvailable()) {
    e.error = CSSearchEngine::eErrData;
    return false;
  }
  const uint32 countries = reader->GetCountryCount();
  const bool keywords = e.tokens && e.tokens->MainCount() > 0;
  IReader::TCountryRecord record;
  for (uint32 i = 0; i < countries; ++i) {
    if (!reader->GetCountryRecord(i, record, 1, nullptr)) {
      e.error = CSSearchEngine::eErrData;
      return false;
    }
    if (!record.IsValid()) continue;
    TLocationData d = TLocationData::Blank();
    d.SetPosition(record.address[8], record.address[9]);
    d.values[3] = 0;                  // side
    d.values[4] = record.address[6];  // the location code
    d.SetType(16);
    d.SetSubType(0);
    d.SetCategory((record.Flags() & (0x10 | 0x20)) ? 0 : 1);
    d.order = Metres(e.referenceX, e.referenceY, d.X(), d.Y());
    if (keywords) {
      tq7PWString name;
      if (countryGiven) {
        // The code is packed with its first letter in the lowest byte: 0x545541 unpacks to "AUT".
        // A zero byte ends it early.
        const uint32 code = uint32(record.address[0]);
        for (uint32 k = 0; k < 3 && ((code >> (8 * k)) & 0xFF); ++k) name.AppendChar(wchar((code >> (8 * k)) & 0xFF));
      } else {
        const wchar* n = record.name;
        // Skips a prefix of six characters, so "[AUT] Austria" is matched as "Austria". The stored
        // name below keeps the prefix.
        if (n[0] == u'[' && TQ7StrLen(n) >= 6) n += 6;
        name.Assign(n);
      }
      if (name.GetBuffer()) TQ7StrNormalizeForSearch(name.GetBuffer(), false);
      name.Trim();
      if (!MatchCountryName(name, countryGiven)) continue;
    }
    d.name.Assign(record.name);
    if (!out->AddItem(d, false)) {
      e.error = CSSearchEngine::eErrNoRoom;
      return false;
    }
  }
  Sort(out, e.kind, e.scope);
  return true;
}
