/*
 * Turns the packed house-number part of a link record into displayable text, for two sides with a
 * first and a last number each. TQ7DecodeAddressRecord reads the packed values, resets the record,
 * stores a side's format string and then runs TQ7FormatHouseNumber over both numbers. The
 * formatter interprets the format itself, because that text comes from map data and may hold
 * anything.
 */
#include "SearchSys/inc/Common/AddressRecord.h"

#include "Engine/MapRes/LinkRecord.h"
#include "Platform/System.h"

namespace {

// Cuts text to capacity - 1 units; null text gives an empty string. capacity must be at least 1,
// as the terminator is written unchecked.
void Copy(wchar* out, uint32 capacity, const wchar* text) {
  uint32 i = 0;
  for (; text && text[i] && i + 1 < capacity; ++i) out[i] = text[i];
  out[i] = 0;
}

struct TWriter {
  wchar* out;
  uint32 capacity, n = 0;
  void Put(wchar c) {
    // n stops at capacity - 1, which leaves out[n] free for the terminator.
    if (n + 1 < capacity) out[n++] = c;
  }
};

}  // namespace

void TLocAddressRecord::Reset(TLocAddressRecord* r) {
  if (!r) return;
  *r = TLocAddressRecord();
  r->nRecord = -1;
}

// Honours one conversion per format: %04d with 37 gives 0037, %-4d gives 37 and two blanks.
void TQ7FormatHouseNumber(const wchar* format, uint32 number, wchar* out, uint32 capacity) {
  if (!out || capacity == 0) return;
  TWriter w{out, capacity};
  bool used = false;
  for (const wchar* p = format; p && *p; ++p) {
    if (*p != u'%') {
      w.Put(*p);
      continue;
    }
    if (p[1] == u'%') {
      w.Put(u'%');
      ++p;
      continue;
    }
    // A conversion: flags, width, then d, i or u.
    const wchar* q = p + 1;
    bool zero = false, left = false;
    for (; *q == u'0' || *q == u'-'; ++q) (*q == u'0' ? zero : left) = true;
    uint32 width = 0;
    for (; *q >= u'0' && *q <= u'9' && width < 100; ++q) width = width * 10 + uint32(*q - u'0');
    if (used || width >= 12 || (*q != u'd' && *q != u'i' && *q != u'u')) {
      // Just the percent sign is written here; the loop then copies the rest, so a second %d shows
      // up as %d.
      w.Put(*p);  // not ours to interpret: literal text
      continue;
    }
    used = true;
    wchar digits[12];
    uint32 k = 0;
    uint32 v = number;
    do {
      digits[k++] = wchar(u'0' + v % 10);
      v /= 10;
    } while (v);
    const uint32 pad = width > k ? width - k : 0;
    if (!left)
      for (uint32 i = 0; i < pad; ++i) w.Put(zero ? u'0' : u' ');
    while (k) w.Put(digits[--k]);
    if (left)
      for (uint32 i = 0; i < pad; ++i) w.Put(u' ');
    p = q;
  }
  out[w.n] = 0;
}

bool TQ7DecodeAddressRecord(TQ7MapBytes& in, TLocAddressRecord* address, IAddressFormats* formats) {
  TQ7LinkCodec::TLinkAddress a;
  // Reading comes before the null checks, so the stream moves past the address even when the
  // caller does not want it.
  if (!TQ7LinkCodec::ReadAddress(in, &a)) return false;
  if (!address || !formats) return true;
  TLocAddressRecord::Reset(address);
  static const wchar* const kLetters[4] = {u"", u"O", u"E", u"M"};
  for (int32 s = 0; s < 2; ++s) {
    if (a.first[s] < 0) continue;  // a one-sided part leaves the other side as reset
    TLocAddressRecord::TSide& side = address->side[s];
    side.nFirst = uint32(a.first[s]);
    side.nLast = uint32(a.last[s]);
    if (a.scheme[s] == 0) TQ7_ASSERT_TEXT(false, "false");
    Copy(side.wszScheme, TLocAddressRecord::kLetterChars, kLetters[a.scheme[s] & 3]);
    const wchar* text = a.format[s] >= 0 ? formats->GetFormat(uint32(a.format[s])) : nullptr;
    Copy(side.wszKind, TLocAddressRecord::kLetterChars, a.format[s] >= 0 ? u"%" : u"N");
    Copy(side.wszFormat, TLocAddressRecord::kFormatChars, a.format[s] >= 0 ? (text ? text : u"") : u"%d");
  }
  for (int32 s = 0; s < 2; ++s) {
    TLocAddressRecord::TSide& side = address->side[s];
    if (a.first[s] < 0) continue;
    TQ7FormatHouseNumber(side.wszFormat, side.nFirst, side.wszFirst, TLocAddressRecord::kNumberChars);
    TQ7FormatHouseNumber(side.wszFormat, side.nLast, side.wszLast, TLocAddressRecord::kNumberChars);
  }
  return true;
}
