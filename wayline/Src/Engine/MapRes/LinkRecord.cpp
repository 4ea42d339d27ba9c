/*
 * Decodes packed road link records: byte-aligned values, then a Huffman symbol stream, then bytes
 * again. ReadHead comes first because its flags and end counts decide what ReadRoutingPart, the
 * symbol readers, ReadTail and ReadAddress expect to find. Within the symbol part, a master record
 * carries counts, points and names, while other records carry a start and a count. Errors collect
 * in the readers' ok flag, so several reads can be made before it is tested. SkipRecord shows the
 * full order.
 */
#include "Engine/MapRes/LinkRecord.h"

#include "Engine/MapRes/MapBaseValues.h"
#include "Engine/MapRes/MapDB.h"

uint32 TQ7MapBytes::Short() {
  if (!Need(1)) return 0;
  // The lowest bit of the first byte is the width flag: clear means one byte, so 0xFE reads as
  // 127, and set means two bytes with 15 value bits.
  if (!(pos[0] & 1)) return uint32(*pos++) >> 1;
  return uint32(U16()) >> 1;
}

int32 TQ7MapBytes::SignedShort() {
  if (!Need(1)) return 0;
  if (!(pos[0] & 1)) return int32(int8(*pos++)) >> 1;
  return int32(int16(U16())) >> 1;
}

int32 TQ7MapBytes::CompactS() {
  uint32 length = 0;
  uint32 raw = Tagged(length);
  if (!ok) return 0;
  uint32 bits = 8 * length;
  // The sign is taken at the width read, then the two tag bits are shifted out: a single byte 0xFC
  // becomes -4 and then -1.
  int32 v = bits == 32 ? int32(raw) : int32(raw << (32 - bits)) >> (32 - bits);
  return v >> 2;
}

uint32 TQ7MapBytes::Varint() {
  uint32 v = 0;
  for (uint32 shift = 0; shift < 35; shift += 7) {
    uint8 b = U8();
    if (!ok) return 0;
    // Low groups come first: 0x96 0x01 gives 22 + 128 = 150.
    v |= uint32(b & 0x7F) << shift;
    if (!(b & 0x80)) return v;
  }
  ok = false;  // more than five groups
  return 0;
}

uint32 TQ7SymbolStream::Symbol() {
  uint16 s = 0;
  if (!ok || !table || !table->Decode(bits, s)) {
    // Failure sticks: later calls return 0 without decoding, so callers may check ok after a run
    // of symbols.
    ok = false;
    return 0;
  }
  return s;
}

uint32 TQ7SymbolStream::Long() {
  uint32 s1 = Symbol();
  if (!(s1 & 1)) return s1 >> 1;
  uint32 s2 = Symbol();
  // An odd first symbol brings a second one for the higher bits: 7 then 1 gives 3 + 16384 = 16387.
  return (s1 >> 1) | (s2 << 14);
}

namespace TQ7LinkCodec {

bool HasRoutingTail(const CMapBaseValues* mbv) { return !mbv || (mbv->GetFormatVersion() >> 2) > 90; }

bool ReadHead(TQ7MapBytes& in, const CMapBaseValues* mbv, TLinkRecordHead& h, bool display) {
  h = TLinkRecordHead();
  h.routingTail = HasRoutingTail(mbv);
  uint8 h0 = in.U8();
  if (!in.ok) return false;
  if (!(h0 & 1)) {
    h.scheme = uint8((h0 >> 1) & 7);
    h.selector = uint8((h0 >> 4) & 3);
    h.master = (h0 & 0x80) != 0;
    h.layered = (h0 & 0x40) != 0;
    uint8 b = 0, a = 0;
    CMapDB::GetConLinks(h.scheme, b, a);  // (end B, end A)
    h.endA = a;
    h.endB = b;
  } else {
    uint8 h1 = in.U8();
    uint32 w = uint32(h0) | uint32(h1) << 8;
    h.endA = uint16((w >> 1) & 31);
    h.endB = uint16((w >> 6) & 31);
    h.scheme = 8;
    h.selector = uint8((h1 >> 4) & 3);
    h.master = (h1 & 0x80) != 0;
    h.layered = (h1 & 0x40) != 0;
    // 15 is an escape that adds a further byte, so 15 then 3 means 18; end B's extra byte comes
    // before end A's.
    if (h.endB == 15) h.endB = uint16(h.endB + in.U8());
    if (h.endA == 15) h.endA = uint16(h.endA + in.U8());
  }
  if (display) h.display = in.U8();
  // Selector 0 has the attributes in the record itself; 1 to 3 pick column selector - 1 of the
  // base values' table, and without base values they stay as reset.
  if (h.selector == 0) {
    h.attributes = in.U16();
  } else if (mbv) {
    h.attributes = mbv->CON_SCHEME_VALUES[h.scheme][h.selector - 1];
  }
  return in.ok;
}

uint32 TransitionCount(const TLinkRecordHead& h) {
  uint32 dir = h.attributes & kA_DirectionMask;
  // An end counts from two connections up and only if the direction bits do not rule it out: ends
  // A = 3 and B = 1 with direction 0 give 3.
  return (h.endB >= 2 && dir != 1 ? h.endB : 0u) + (h.endA >= 2 && dir != 2 ? h.endA : 0u);
}

bool SkipManoeuvres(TQ7MapBytes& in) {
  uint32 n = in.U8();
  for (uint32 i = 0; i < n && in.ok; ++i) {
    uint8 e0 = in.U8(), e1 = in.U8();
    in.Compact();
    if (e0 & 0x40) in.Compact();
    if (e1 & 1) {
      uint32 items = in.U8();
      for (uint32 k = 0; k < items && in.ok; ++k) {
        uint8 s = in.U8();
        uint32 more = s >= 128 ? 2 : 0;
        for (int bit = 6; bit >= 2; --bit)
          if (s & (1u << bit)) more += 2;
        // For example, 0x85 has bits 7, 2 and 0 set, which makes 2 + 2 + 1 = 5 bytes to skip.
        more += (s & 2 ? 1 : 0) + (s & 1 ? 1 : 0);
        in.Skip(more);
      }
    }
  }
  return in.ok;
}

bool ReadRoutingPart(TQ7MapBytes& in, const TLinkRecordHead& h, TLinkRoutingPart& p) {
  p = TLinkRoutingPart();
  if (h.attributes & kA_WideKind) {
    p.kind = in.U8();
    p.kind |= uint32(in.U16()) << 8;
  } else {
    p.kind = in.U8();
  }
  p.tag = in.Compact();
  // The part stores pointers into the input, so they hold only as long as its buffer does.
  p.connections = in.pos;
  for (uint32 i = 0; i < uint32(h.endA) + h.endB && in.ok; ++i) in.Compact();
  if (h.attributes & kA_Manoeuvres) {
    p.manoeuvres = in.pos;
    SkipManoeuvres(in);
  }
  if (h.routingTail) {
    p.speedForward = in.U8();
    if (h.attributes & kA_BackwardSpeed) p.speedBackward = in.U8();
    p.transitionCount = TransitionCount(h);
    p.transitions = in.pos;
    // Two transitions share a byte, rounded up: 3 take 2 bytes.
    in.Skip((p.transitionCount + 1) / 2);
    p.posX = in.U8();
    p.posY = in.U8();
  }
  p.routingEnd = in.pos;
  if (h.master)
    p.masterByte = in.U8();
  else
    p.backOffset = in.Compact();
  return in.ok;
}

bool ReadMasterCounts(TQ7SymbolStream& s, TMasterGeometry& g, uint32 maxPoints) {
  g = TMasterGeometry();
  g.extra = s.Bit() != 0;
  g.raw = s.Bit() != 0;
  g.coarse = s.Bit() != 0;
  g.total = s.Symbol() + 2;
  g.own = g.extra ? s.Symbol() + 2 : g.total;
  if (!s.ok) return false;
  // A limit of 0 means no limit. Callers need room for total points before ReadMasterPoints, which
  // has no size check of its own.
  if (maxPoints && g.total > maxPoints) return false;
  return g.own <= g.total;
}

static int32 DeltaOf(uint32 code, uint32 signMask, uint32 shift) {
  // With mask 1 and shift 1, code 7 is -3: the low bit gives the sign and the rest the size.
  int32 magnitude = int32(code >> shift);
  return (code & signMask) ? -magnitude : magnitude;
}

bool ReadMasterPoints(TQ7SymbolStream& s, const TMasterGeometry& g, const TFrame& frame, vec2i* out) {
  uint32 sx = s.Symbol(), sy = s.Symbol();
  int64 x = int64(frame.west) + (sx >> (g.coarse ? 1 : 0));
  // The first point counts down from the frame's north edge, whereas the later y steps are added
  // with their own sign.
  int64 y = int64(frame.north) - int64(g.coarse ? sy >> 2 : sy);
  out[0] = vec2i(int32(x), int32(y));
  const uint32 xMask = g.coarse ? 2 : 1, xShift = g.coarse ? 2 : 1;
  const uint32 yMask = g.coarse ? 4 : 1, yShift = g.coarse ? 3 : 1;
  for (uint32 i = 1; i < g.total && s.ok; ++i) {
    uint32 dx = 0, dy = 0;
    if (g.raw) {
      uint32 w = s.Bits(16);
      dx = w & 0xFF;
      dy = w >> 8;
    } else {
      dx = s.Symbol();
      dy = s.Symbol();
    }
    x += DeltaOf(dx, xMask, xShift);
    y += DeltaOf(dy, yMask, yShift);
    out[i] = vec2i(int32(x), int32(y));
  }
  return s.ok;
}

bool ReadNames(TQ7SymbolStream& s, bool named, TLinkNames& n) {
  n = TLinkNames();
  if (named) {
    uint32 v = s.Long();
    if (!s.ok) return false;
    if (v >= 0x2000000u) {
      n.nameTooLarge = true;
      n.nameNumber = v;
      return false;
    }
    n.nameNumber = v;
  }
  n.adminNumber = s.Long();
  if (n.adminNumber & 1) n.treeValue = int32(s.Symbol());
  return s.ok;
}

bool ReadSlaveRange(TQ7SymbolStream& s, uint32& start, uint32& count) {
  uint32 v = s.Symbol();
  if (!(v & 1)) {
    // An even symbol packs both: 778 gives count 5 + 2 = 7 and start 3 + 1 = 4. The odd form
    // leaves the start to a second symbol, so longer counts fit.
    count = ((v >> 1) & 127) + 2;
    start = (v >> 8) + 1;
  } else {
    count = (v >> 1) + 2;
    start = s.Symbol() + 1;
  }
  return s.ok;
}

bool ReadTail(TQ7MapBytes& in, const TLinkRecordHead& h, TLinkTail* out) {
  if (h.display & kD_DirectionValues) {
    uint32 first[2] = {0, 0}, second[2] = {0, 0};
    for (uint32 k = 0; k < 2; ++k) {
      if (h.attributes & (k == 0 ? 0x02 : 0x01)) continue;  // no travel that way
      first[k] = in.Varint();
      if (first[k] != 0) second[k] = in.Varint();
    }
    if (out)
      for (uint32 k = 0; k < 2; ++k) {
        out->direction[k] = first[k];
        out->second[k] = second[k];
      }
  }
  if (h.display & kD_List1) {
    uint32 n = in.U8();
    if (out) out->laneCount = n;
    for (uint32 i = 0; i < n && in.ok; ++i) {
      uint32 reference = in.Compact();
      uint32 value = in.Varint();
      // Entries beyond kTailItems are decoded but not kept, so the input still ends up after the
      // list; laneCount may therefore exceed the stored entries.
      if (out && i < TLinkTail::kTailItems) {
        out->lanes[i].reference = reference;
        out->lanes[i].value = value;
      }
    }
  }
  if (h.display & kD_List2) {
    uint32 n = in.U8();
    if (out) out->signCount = n;
    for (uint32 i = 0; i < n && in.ok; ++i) {
      uint32 text = in.Compact();
      uint32 value = (text & 1) ? in.Varint() : 0;
      uint32 reference = in.Compact();
      if (out && i < TLinkTail::kTailItems) {
        out->signs[i].text = text;
        out->signs[i].value = value;
        out->signs[i].reference = reference;
      }
    }
  }
  return in.ok;
}

bool SkipTail(TQ7MapBytes& in, const TLinkRecordHead& h) { return ReadTail(in, h, nullptr); }

// Two values in one of the four forms of the long address record.
static void PairOfForm(TQ7MapBytes& in, uint32 form, uint32 v[2]) {
  switch (form) {
    case 0:
      v[0] = in.Compact();
      v[1] = in.Compact();
      break;
    case 1:
      v[0] = in.U16();
      v[1] = in.U16();
      break;
    case 2:
      v[0] = in.U8();
      v[1] = in.U8();
      break;
    default: {
      uint8 b = in.U8();
      v[0] = b >> 4;
      v[1] = b & 15u;
      break;
    }
  }
}

static void SetSide(TLinkAddress& a, int side, uint32 base, uint32 span, uint8 scheme, bool descending) {
  // Base and span count steps, not house numbers: base 2, span 3 is 5 to 11 in scheme 1 and 4 to
  // 10 in scheme 2; descending swaps the ends.
  uint32 first = descending ? base + span : base, last = descending ? base : base + span;
  if (scheme == 1) {
    first = 2 * first + 1;
    last = 2 * last + 1;
  } else if (scheme == 2) {
    first *= 2;
    last *= 2;
  }
  a.first[side] = int32(first);
  a.last[side] = int32(last);
  a.scheme[side] = scheme;
  a.descending[side] = descending;
}

bool ReadAddress(TQ7MapBytes& in, TLinkAddress* out) {
  TLinkAddress a;
  uint8 a0 = in.U8();
  uint32 base[2] = {0, 0}, span[2] = {0, 0};
  if ((a0 & 3) == 3) {
    uint8 a1 = in.U8();
    if (a0 & 0x40) a.format[0] = int32(in.Compact());
    if (a0 & 0x80) a.format[1] = int32(in.Compact());
    PairOfForm(in, (a1 >> 2) & 3u, base);
    PairOfForm(in, (a1 >> 4) & 3u, span);
    SetSide(a, 0, base[0], span[0], uint8((a0 >> 2) & 3), (a1 & 1) != 0);
    SetSide(a, 1, base[1], span[1], uint8((a0 >> 4) & 3), (a1 & 2) != 0);
  } else if (a0 & 1) {
    if (a0 & 0x08) {
      a.format[0] = int32(in.Compact());
      a.format[1] = int32(in.Compact());
    }
    PairOfForm(in, (a0 & 0x40) ? 3u : 0u, base);
    PairOfForm(in, (a0 & 0x80) ? 3u : 0u, span);
    bool swapped = (a0 & 0x04) != 0;
    SetSide(a, 0, base[0], span[0], swapped ? 2 : 1, (a0 & 0x10) != 0);
    SetSide(a, 1, base[1], span[1], swapped ? 1 : 2, (a0 & 0x20) != 0);
  } else {
    int side = (a0 & 0x04) ? 0 : 1;
    int32 format = (a0 & 0x10) ? int32(in.Compact()) : -1;
    uint32 b = 0, s = 0;
    if (a0 & 0x40) {
      uint8 v = in.U8();
      b = v >> 4;
      s = v & 15u;
    } else if (a0 & 0x80) {
      b = in.U8();
      s = in.U8();
    } else {
      b = in.Compact();
      s = in.Compact();
    }
    // Bit 2 serves twice, as the side and as the low scheme bit, so the first side gets scheme 1
    // or 3 and the second 0 or 2.
    SetSide(a, side, b, s, uint8((a0 >> 2) & 3), (a0 & 0x20) != 0);
    a.format[side] = format;
  }
  if (!in.ok) return false;
  if (out) *out = a;
  return true;
}

bool SkipRecord(TQ7MapBytes& in, const CMapBaseValues* mbv, const CHuffman* table, uint32 maxPoints) {
  TLinkRecordHead h;
  TLinkRoutingPart part;
  if (!ReadHead(in, mbv, h) || !ReadRoutingPart(in, h, part)) return false;
  TQ7SymbolStream s(table, in.pos, in.Left());
  if (h.master) {
    TMasterGeometry g;
    if (!ReadMasterCounts(s, g, maxPoints)) return false;
    // the points are read without being kept
    s.Symbol();
    s.Symbol();
    for (uint32 i = 1; i < g.total && s.ok; ++i) {
      if (g.raw) {
        s.Bits(16);
      } else {
        s.Symbol();
        s.Symbol();
      }
    }
    TLinkNames names;
    if (!ReadNames(s, (h.display & kD_Named) != 0, names)) return false;
  } else {
    uint32 start = 0, count = 0;
    if (!ReadSlaveRange(s, start, count)) return false;
  }
  // The symbol stream works from its own position, so in must be moved by the bytes it used before
  // the tail can be read.
  in.Skip(s.BytesUsed());
  if (!SkipTail(in, h)) return false;
  if (h.display & kD_Address) return ReadAddress(in, nullptr);
  return in.ok;
}

}  // namespace TQ7LinkCodec
