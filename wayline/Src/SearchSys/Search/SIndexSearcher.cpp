// The walk of one map's keyword index: candidates of the leading keyword,
// confirmed by the others, flushed into the result set's queues.
#include "Platform/Logger.h"
#include "SearchSys/Search/SSearchEngine.h"

namespace {
// A varint at p (at most 5 bytes) before end: its length, 0 when incomplete.
uint32 Varint(const uint8* p, const uint8* end, uint32& v) {
  // The low 7 bits come first and bit 7 says another byte follows: 0xAC 0x02 gives 44 + (2 << 7) =
  // 300, length 2. Callers must test for 0xFFFFFFFF before using the result as a length.
  v = 0;
  for (uint32 i = 0; i < 5; ++i) {
    if (p + i >= end) return 0;
    v |= uint32(p[i] & 0x7F) << (7 * i);
    if (!(p[i] & 0x80)) return i + 1;
  }
  return 0xFFFFFFFFu;  // more than 5 bytes: damaged
}

struct TEntry {
  uint32 number;
  uint32 cell;
  uint8 full;
  uint8 group;
  uint8 category;
  uint8 position;
};
}  // namespace

// One key record being walked: where its entry list goes on and the
// running decoding state.
struct TWalk {
  // offset, remaining and s move on together after a whole entry, which is what lets a paused walk
  // resume.
  uint32 offset = 0, remaining = 0;
  bool codeKey = false;
  CSIndexSearcher::TDecodeState s;
};

static bool OpenRecord(CSSearchEngine& e, const TKeywordToken& t, uint32 record, TWalk& w) {
  uint32 keyLength = 0;
  // Entries are stored as differences within their record, so the decoding state starts over here.
  w = TWalk();
  if (!e.maps->ReadBaseIndexRecord(record, w.offset, w.remaining, keyLength, w.codeKey)) {
    tq7PAString name(t.text);
    TQ7_LOG(TQ7_LOG_INFO, "Failed to read base index for %s", name.GetString());
    return false;
  }
  return true;
}

// Walks the entries of a key record piece by piece through the data buffer,
// from where w stands. Every entry that passes the filters goes to
// visit(entry, codeKey), which sets stop to pause the walk after it (w then
// continues with the next entry); false on an error (error set).
template <typename Visit>
static bool WalkRecord(CSSearchEngine& e, const TKeywordToken& t, bool leading, TWalk& w, Visit visit, bool& stop) {
  CSSearchMaps& maps = *e.maps;
  CSIndexSearcher::TDecodeState& s = w.s;
  const bool cjk = (t.flags & TKeywordToken::kCjk) != 0;
  // Category and index-code tokens count as full matches whatever the entry's own flag says.
  const bool fullToken =
      (t.flags & (TKeywordToken::kCategory1 | TKeywordToken::kCategory2 | TKeywordToken::kIndexCode)) != 0;
  while (w.remaining && !stop) {
    uint8* data = nullptr;
    uint32 read = 0;
    if (!maps.ReadMainIndex(w.offset, w.remaining, data, read) || read == 0) {
      tq7PAString name(t.text);
      TQ7_LOG(TQ7_LOG_INFO, "Failed to read main index for %s", name.GetString());
      e.error = CSSearchEngine::eErrData;
      return false;
    }
    const uint8* p = data;
    const uint8* end = data + read;
    bool progressed = false;
    while (p < end && !stop && w.remaining) {
      // one entry, decoded against the end of the bytes read; an entry cut
      // by the end of the piece is read again from its start
      const uint8* q = p;
      uint32 v = 0, d = 0;
      uint32 n = Varint(q, end, v);
      if (n == 0xFFFFFFFFu) {
        e.error = CSSearchEngine::eErrData;
        return false;
      }
      if (n == 0) break;
      q += n;
      TEntry entry;
      entry.position = 0;
      entry.category = 255;
      // Works on copies that are stored back once the entry is complete, so a cut entry leaves s
      // untouched for the second read.
      uint32 x = s.x, cell = s.cell;
      if (w.codeKey) {
        x += v;
      } else {
        // The low bit of v announces a cell difference and the rest is added to x, whose own low
        // bit is the full flag. From s.x = 20, v = 7 gives x = 23: number 11, full, cell
        // difference follows. A code key has no cell bit, so there v = 7 gives x = 27: number 13,
        // full.
        x += v >> 1;
        if (cjk) {
          if (q >= end) break;
          entry.position = *q++;
        }
      }
      entry.number = x >> 1;
      entry.full = uint8(x & 1);
      entry.group = maps.GroupOf(entry.number);
      const bool newGroup = int32(entry.group) != s.previousGroup;
      // Cell differences count from 0 again when the group changes.
      if (newGroup) cell = 0;
      if (!w.codeKey && (v & 1)) {
        n = Varint(q, end, d);
        if (n == 0xFFFFFFFFu) {
          e.error = CSSearchEngine::eErrData;
          return false;
        }
        if (n == 0) break;
        q += n;
        cell += d;
      }
      if (!w.codeKey && entry.group >= 8) {
        if (q >= end) break;
        entry.category = uint8(*q++ >> 1);
      }
      const uint32 used = uint32(q - p);
      // Tested before the subtraction below, where a larger value would wrap remaining.
      if (used > w.remaining) {
        e.error = CSSearchEngine::eErrData;
        return false;
      }
      p = q;
      progressed = true;
      // Advancing before the filters and the visit keeps the differences right across dropped
      // entries and makes a pause resume with the next entry.
      w.offset += used;
      w.remaining -= used;
      s.x = x;
      s.cell = cell;
      s.previousGroup = entry.group;
      entry.cell = cell;
      if (newGroup && entry.group > e.maxGroup) {
        w.remaining = 0;
        break;
      }
      // Once an address search holds more candidates than resultLimit, a leading code-key record
      // is cut at the first entry of group 4 or above; lower groups are still read. With a limit
      // of 100 this needs 101 candidates. Zero remaining also ends the caller's loop over the
      // record.
      if (leading && e.kind == CSSearchEngine::eKindAddress && w.codeKey && (e.scope & 0x0001) &&
          !e.tokens->zipSeen && entry.group >= 4 && e.results->GetCandidateCount() > e.resultLimit) {
        w.remaining = 0;
        break;
      }
      bool allowed = false;
      switch (entry.group) {
        case 1: allowed = (e.scope & (0x0001 | 0x0020)) != 0; break;
        case 2:
        case 3: allowed = (e.scope & 0x0001) != 0; break;
        case 4: allowed = (e.scope & 0x0008) != 0; break;
        case 5:
        case 6:
        case 7: allowed = (e.scope & 0x0002) != 0; break;
        default:
          // The filter is a bitmap of 88 bits: category 21 is bit 5 of byte 2. An entry without a
          // category holds 255, which the range test turns away before the bitmap is indexed.
          allowed = (e.scope & 0x0004) != 0 &&
                    (!e.categoryFilter ||
                     (entry.category < 88 && (e.categoryFilter[entry.category >> 3] & (1u << (entry.category & 7)))));
          break;
      }
      const bool full = entry.full || fullToken;
      if (allowed && full && (t.match & TKeywordToken::kMatchPartOnly)) allowed = false;
      if (allowed && !full && (t.match & TKeywordToken::kMatchFullOnly)) allowed = false;
      if (allowed) {
        entry.full = full ? 1 : 0;
        if (!visit(entry, w.codeKey)) return false;
      }
      if (e.CheckCancel()) return false;
    }
    // Without this exit the loop would keep reading from the same offset.
    if (w.remaining && !stop && !progressed) {
      // not one whole entry in the bytes read (a cut entry at the record's
      // end, or an entry longer than any): the record is damaged
      e.error = CSSearchEngine::eErrData;
      return false;
    }
  }
  return true;
}

bool CSIndexSearcher::ConfirmAll(uint32 withHits) {
  // Starts at 1 because keyword 0 supplied the candidates. Ascending order matters:
  // SearchCrossings counts a candidate for keyword t when its confirmation returns at least t + 1.
  for (uint32 t = 1; t < withHits; ++t)
    if (!SearchCrossings(uint16(t))) return false;
  return true;
}

bool CSIndexSearcher::Search(bool& again) {
  again = false;
  CSSearchEngine& e = *m_pEngine;
  CSKeywordTokens& tokens = *e.tokens;
  CSSearchResults& results = *e.results;
  const int32 map = e.maps->Current();
  TKeywordToken& leading = tokens.Main(0);
  results.leadingPosition = leading.position;
  uint32 ordinal = 0;
  const uint32 withHits = tokens.tokensWithHits;
  int32 a = -1;
  // a = -1 stands for the leading token itself, later values index the auxiliary tokens linked to
  // it, and 255 ends the chain. The step bound ends the loop even if the links form a ring.
  for (uint32 steps = 0; steps <= CSKeywordTokens::kMaxAuxDetected; ++steps) {
    const TKeywordToken& t = a < 0 ? leading : tokens.Aux(uint32(a));
    const TKeywordRange& range = a < 0 ? tokens.MainRange(t, map) : tokens.AuxRange(t, map);
    for (uint32 rec = range.first >> 1; range.bytes && rec <= range.last; ++rec) {
      // range.first is the record number times two plus an exact flag, range.last a plain record
      // number: first = 21 and last = 12 walk records 10 to 12, with only 10 exact.
      const bool exactFirst = rec == (range.first >> 1) && (range.first & 1);
      TWalk w;
      if (!OpenRecord(e, t, rec, w)) return false;
      while (w.remaining) {
        bool full = false;
        auto insert = [&](const TEntry& en, bool codeKey) {
          // Code-key hits of an address search are numbered in the order met, across records and
          // linked tokens; other hits take their cell's distance from the reference cell.
          const uint32 distance = e.kind == CSSearchEngine::eKindAddress && codeKey
                                      ? ordinal++
                                      : CSSearchMaps::CellDistance(en.cell, e.maps->ReferenceCell());
          results.InsertLsd(en.number, distance, en.full, en.group, en.category, en.position, leading.mask,
                            exactFirst);
          if (results.IsCandidateTableFull()) full = true;
          return true;
        };
        if (!WalkRecord(e, t, true, w, insert, full)) return false;
        if (full) {
          // A full table is worked off as one batch: the other keywords confirm its candidates,
          // the flush hands them to the queues, and the walk goes on from w. Confirming has to
          // come first because it works on the table's candidates.
          if (!ConfirmAll(withHits)) return false;
          results.FlushCandidates();
          const CSSearchResults::TQueue& q = results.Queue(0);
          if (q.capacity && q.count == q.capacity) return true;
        }
      }
    }
    a = a < 0 ? leading.link : tokens.Aux(uint32(a)).link;
    if (a == 255 || uint32(a) >= tokens.AuxCount()) break;
  }
  // Finding nothing is a success, and returning here spares reading the other keywords' records.
  if (results.GetCandidateCount() == 0) {
    TQ7_LOG(TQ7_LOG_INFO, "Hash table resulted empty for leading keyword");
    return true;
  }
  if (!ConfirmAll(withHits)) return false;
  return results.FlushCandidates();
}

bool CSIndexSearcher::SearchCrossings(uint16 keyword) {
  CSSearchEngine& e = *m_pEngine;
  CSKeywordTokens& tokens = *e.tokens;
  CSSearchResults& results = *e.results;
  const int32 map = e.maps->Current();
  TKeywordToken& main = tokens.Main(keyword);
  results.leadingPosition = main.position;
  uint32 confirmed = 0;
  // Only the last keyword's pass may stop early; before it, a candidate still has further keywords
  // to meet.
  const bool lastWithHits = uint32(keyword) + 1 == tokens.tokensWithHits;
  int32 a = -1;
  for (uint32 steps = 0; steps <= CSKeywordTokens::kMaxAuxDetected; ++steps) {
    const TKeywordToken& t = a < 0 ? main : tokens.Aux(uint32(a));
    const TKeywordRange& range = a < 0 ? tokens.MainRange(t, map) : tokens.AuxRange(t, map);
    for (uint32 rec = range.first >> 1; range.bytes && rec <= range.last; ++rec) {
      const bool exactFirst = rec == (range.first >> 1) && (range.first & 1);
      TWalk w;
      if (!OpenRecord(e, t, rec, w)) return false;
      uint32 ordinal = 0;
      // confirm leaves this false, so one WalkRecord call covers the whole record, unlike the
      // batches in Search.
      bool stop = false;
      auto confirm = [&](const TEntry& en, bool codeKey) {
        const uint32 o = e.kind == CSSearchEngine::eKindAddress && codeKey ? ordinal++ : 0xFFFFFFFFu;
        if (results.ConfirmCandidate(en.number, en.full, en.group, en.category, en.position, main.mask, o,
                                     exactFirst) >= uint32(keyword) + 1)
          ++confirmed;
        return true;
      };
      if (!WalkRecord(e, t, false, w, confirm, stop)) return false;
      // Clamped to fit 16 bits: a count of 70000 would otherwise arrive as 4464.
      if (lastWithHits && results.IsQueueFull(uint16(confirmed > 0xFFFF ? 0xFFFF : confirmed))) break;
    }
    a = a < 0 ? main.link : tokens.Aux(uint32(a)).link;
    if (a == 255 || uint32(a) >= tokens.AuxCount()) break;
  }
  return true;
}
