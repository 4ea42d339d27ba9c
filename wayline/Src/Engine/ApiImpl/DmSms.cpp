/*
 * Turns landmarks into a line-based SMS text and back, and carries such texts to and from files.
 * Export chooses the location form for a single landmark and the route form otherwise. The writer
 * leaves "XX" in the header and StoreChecksum fills it in once the text is complete. Import goes
 * the other way: verifyBuffer checks header and checksum, the fifth character picks the
 * deserializer, and one cursor moves through the text with ReadLine. Fields carry no tags and are
 * known by line order alone, so a change to a writer needs the same change in its reader.
 */
#include "Engine/ApiImpl/DmSms.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Engine/ApiImpl/LandmarkValues.h"
#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Platform/Logger.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/StrOps.h"

namespace tq7Api {

namespace {

const char kSource[] = "Engine/ApiImpl/DmSms";
const wchar kLf = u'\n';
// ReadLine takes this as a line end too, but the writers put out kLf, and the checksum span is
// found by kLf alone.
const wchar kParagraph = 0x2029;
// The longest number a coordinate may have ("180.000000" and some slack).
const uint32 kMaxNumber = 24;

// A macro, so that the function name and line number recorded are those of the place that logs.
#define SMS_LOG(level, ...) \
  tq7PLogRecord::Begin((level), __PRETTY_FUNCTION__, kSource, __LINE__, "E").Write(__VA_ARGS__)

// A null text or a failed conversion gives "", so the c_str() in the log calls has a string to
// point at.
std::string Narrow(const wchar* text, uint32 length) {
  tq7PWString w;
  w.AssignN(text ? text : u"", length);
  tq7PAString a(w);
  return a.GetString() ? a.GetString() : "";
}
std::string Narrow(const tq7PWString& s) { return Narrow(s.GetString(), s.GetLength()); }

void AppendText(tq7PWString& text, const IString& s) {
  if (s.GetBuffer() && s.GetLength() > 0) text.AppendN(s.GetBuffer(), uint32(s.GetLength()));
}
// The line end is written even when the text is null or empty: a missing field must still take up
// its line, or the reader would put the later ones in the wrong place.
void AppendLine(tq7PWString& text, const IString& s) {
  AppendText(text, s);
  text.AppendChar(kLf);
}
void Assign(tq7PWString& out, const IString& s) { out.AssignN(s.GetBuffer() ? s.GetBuffer() : u"", uint32(s.GetLength())); }

// Street, then house number and extension each behind a space when given.
void AddressLine(tq7PWString& out, const IAddressInfo& a) {
  Assign(out, a.GetField(5));
  if (a.GetField(6).GetLength() > 0) {
    out.AppendChar(u' ');
    AppendText(out, a.GetField(6));
  }
  if (a.GetField(0).GetLength() > 0) {
    out.AppendChar(u' ');
    AppendText(out, a.GetField(0));
  }
}

// Byte i of the text as UTF-16 little-endian code units.
uint8 ByteAt(const wchar* text, uint32 i) {
  // The low byte comes first whatever the machine's own byte order: for the unit 0x2029, byte 0 is
  // 0x29 and byte 1 is 0x20.
  const uint16 unit = uint16(text[i / 2]);
  return uint8((i & 1) ? unit >> 8 : unit & 0xFF);
}

// The XOR of (length - 1 - lf) bytes from the first line end on.
uint8 Checksum(const wchar* text, uint32 length, uint32 lf) {
  uint8 x = 0;
  // The count is in bytes, and each character has two. With length 29 and the line end at 8 it is
  // 20 bytes, which covers characters 8 to 17. Writer and verifier share this function, so both
  // use the same span.
  const uint32 bytes = length - 1 - lf;
  for (uint32 i = 0; i < bytes; ++i) x ^= ByteAt(text + lf, i);
  return x;
}

void Digits(uint8 sum, wchar& first, wchar& second) {
  // Two digits and the terminator. The zero padding keeps small sums at two digits: 0x0A gives '0'
  // and 'A'.
  char d[3];
  snprintf(d, sizeof d, "%02X", unsigned(sum));
  first = wchar(d[0]);
  second = wchar(d[1]);
}

// Stores the checksum behind the header ("XX" in characters 6 and 7).
void StoreChecksum(tq7PWString& text) {
  const uint32 length = text.GetLength();
  // The length is unsigned, so length - 1 would wrap to a huge number for an empty text.
  if (length < 2) return;
  wchar* t = text.GetBuffer();
  if (!t) return;
  uint32 lf = 0;
  while (lf < length - 1 && t[lf] != kLf) ++lf;
  // Without a line end before the last character, or with one right at the start, there is no
  // header to fill and the text stays as it is.
  if (lf >= length - 1 || lf == 0) return;
  wchar first, second;
  Digits(Checksum(t, length, lf), first, second);
  // With the six-character tag and "XX" the line end is at 8, so the digits go to 6 and 7. Both
  // lie before the summed span, so storing them does not change the sum. The low digit is stored
  // first: 0x3A becomes "A3", the order verifyBuffer expects.
  if (lf >= 3) {
    t[lf - 2] = second;
    t[lf - 1] = first;
  }
}

// One line into out; false when the cursor had run past the end already.
// A line that ends with the text (no line end) moves the cursor beyond it.
bool ReadLine(tq7PWString& out, const wchar*& cursor, const wchar* end) {
  out.Empty();
  if (cursor > end) return false;
  // A cursor standing exactly at the end still yields one empty line. For "a\n" the first call
  // gives "a" and leaves the cursor at the end, the second gives an empty line and moves it one
  // beyond, and the third returns false.
  const wchar* start = cursor;
  while (cursor < end && *cursor != kLf && *cursor != kParagraph) ++cursor;
  out.AssignN(start, uint32(cursor - start));
  ++cursor;  // the line end, or beyond the end
  return true;
}

bool NumberInRange(const wchar* begin, const wchar* end, double limit, double& value) {
  // The length limit also protects the buffer below, which has room for kMaxNumber characters and
  // the terminator.
  if (begin >= end || uint32(end - begin) > kMaxNumber) return false;
  char number[kMaxNumber + 1];
  uint32 n = 0;
  for (const wchar* p = begin; p < end; ++p) {
    // Only digits and points pass, so strtod never sees a sign, an exponent or leading blanks,
    // which it would accept by itself.
    if (*p != u'.' && (*p < u'0' || *p > u'9')) return false;
    number[n++] = char(*p);
  }
  number[n] = 0;
  char* stop = nullptr;
  value = strtod(number, &stop);
  // Catches what the character test lets through: "1.2.3" stops at the second point, and a lone
  // "." converts nothing.
  if (stop != number + n) return false;
  return value >= 0 && value <= limit;
}

}  // namespace

namespace DM {

void formatCoordinate(tq7PWString& text, wchar positive, wchar negative, double value) {
  wchar letter = positive;
  if (value < 0) {
    // The letter carries the sign, since NumberInRange refuses a minus: -19.04 as a longitude
    // becomes "19.04W".
    value = -value;
    letter = negative;
  }
  char number[64];
  snprintf(number, sizeof number, "%.6f", value);
  // Trailing zeros go first, then a point left bare: 47.500000 becomes "47.5", and 10.000000
  // becomes "10." and then "10". The point stops the loop, so the zero of the 10 survives.
  size_t n = strlen(number);
  while (n > 1 && number[n - 1] == '0') --n;
  if (n > 1 && number[n - 1] == '.') --n;
  number[n] = 0;
  text.AppendUTF8(number);
  text.AppendChar(letter);
}

// Latitude comes first, with a single space between the two, because ParseWgsPosition splits at
// the first space and takes all the rest as the longitude.
void appendCoordinates(tq7PWString& text, const ICoordinates& c) {
  formatCoordinate(text, u'N', u'S', c.GetLatitude());
  text.AppendChar(u' ');
  formatCoordinate(text, u'E', u'W', c.GetLongitude());
  text.AppendChar(kLf);
}

void serialize(tq7PWString& text, const ILandmark& landmark, const tq7PWString& provider, const tq7PWString& extra) {
  text.Assign(u"@TQ7L1");
  // Holds the place of the checksum, so that the first line end is at character 8 and the body
  // starts at 9, where Import begins reading.
  text.Append(u"XX");
  text.AppendChar(kLf);
  AppendLine(text, landmark.GetName());
  text.Append(provider.GetString() ? provider.GetString() : u"");
  text.AppendChar(kLf);
  appendCoordinates(text, landmark.GetQualifiedCoordinates().GetCoordinates());
  text.AppendChar(kLf);  // the description is not sent
  const IAddressInfo& address = landmark.GetAddressInfo();
  tq7PWString line;
  // Street, number and extension share one line, and readAddress puts that whole line into field
  // 5. After a round trip fields 6 and 0 are therefore empty.
  AddressLine(line, address);
  text.Append(line.GetString() ? line.GetString() : u"");
  text.AppendChar(kLf);
  AppendLine(text, address.GetField(7));
  AppendLine(text, address.GetField(9));
  const IContactInfo& contacts = landmark.GetContactInfo();
  // The format has room for two values of kind 0 and one of kind 2. The first ones found are taken
  // and further ones are dropped.
  const IString* phones[2] = {nullptr, nullptr};
  const IString* uri = nullptr;
  uint32 phoneCount = 0;
  for (int i = 0; i < contacts.Count(); ++i) {
    const int32 kind = contacts.GetType(i);
    if (kind == 0 && phoneCount < 2) phones[phoneCount++] = &contacts.GetValue(i);
    if (kind == 2 && !uri) uri = &contacts.GetValue(i);
  }
  // Null entries still give an empty line, so the URI stays on the third contact line even when
  // there is no phone.
  for (const IString* s : {phones[0], phones[1], uri}) {
    if (s) AppendText(text, *s);
    text.AppendChar(kLf);
  }
  // Nothing is written for an empty extra text. The line end after the URI then leaves the
  // reader's cursor exactly at the end, and its last ReadLine still succeeds with an empty line.
  if (extra.GetLength() > 0) {
    text.Append(extra.GetString());
    text.AppendChar(kLf);
  }
  // Must come last, as the sum depends on the length and content of the finished text.
  StoreChecksum(text);
  SMS_LOG(TQ7_LOG_DEBUG, "[DM-SMS] serialize - sent=%s[len=%d]", Narrow(text).c_str(), int(text.GetLength()));
}

// Adds two lines, a label and the coordinates. The label is the name, else the address line, else
// field 9. With none of these the flag is set and nothing is added, because the reader skips an
// empty label line and would then take the coordinates for a label.
void writeWaypoint(tq7PWString& text, bool& cannotWrite, const ILandmark& landmark) {
  cannotWrite = false;
  if (landmark.GetName().GetLength() > 0) {
    AppendLine(text, landmark.GetName());
  } else {
    tq7PWString line;
    AddressLine(line, landmark.GetAddressInfo());
    if (line.GetLength() > 0) {
      text.Append(line.GetString());
      text.AppendChar(kLf);
    } else if (landmark.GetAddressInfo().GetField(9).GetLength() > 0) {
      AppendLine(text, landmark.GetAddressInfo().GetField(9));
    } else {
      cannotWrite = true;
      return;
    }
  }
  appendCoordinates(text, landmark.GetQualifiedCoordinates().GetCoordinates());
}

int32 serializeRoute(tq7PWString& text, const ILandmarkList& waypoints, const tq7PWString& routeName,
                     const tq7PWString& provider, const tq7PWString& extra) {
  const int32 n = waypoints.Count();
  // Returned before the text is touched, so the caller's text stays as it was.
  if (n < 2) return 1;
  text.Assign(u"@TQ7R1");
  text.Append(u"XX");
  text.AppendChar(kLf);
  text.Append(routeName.GetString() ? routeName.GetString() : u"");
  text.AppendChar(kLf);
  text.Append(provider.GetString() ? provider.GetString() : u"");
  text.AppendChar(kLf);
  // At most five waypoints are sent, as many as deserializeRoute reads: the first k and then the
  // last one. With 5 points k is 4 and all go out; with 8 points k is also 4, so points 0 to 3 and
  // 7 are sent and 4 to 6 are left out.
  const int32 k = n < 6 ? n - 1 : 4;
  bool cannotWrite = false;
  for (int32 i = 0; i < k && !cannotWrite; ++i) {
    const ILandmark* w = waypoints.GetAt(i);
    if (!w) {
      cannotWrite = true;
      break;
    }
    writeWaypoint(text, cannotWrite, *w);
  }
  if (!cannotWrite) {
    const ILandmark* last = waypoints.GetAt(n - 1);
    if (last) writeWaypoint(text, cannotWrite, *last);
    else cannotWrite = true;
    if (!cannotWrite && extra.GetLength() > 0) {
      text.Append(extra.GetString());
      text.AppendChar(kLf);
    }
  }
  // Runs after a failure as well; the text then holds the waypoints written before the one that
  // failed, and the return value tells the difference.
  StoreChecksum(text);
  return cannotWrite ? 1 : 0;
}

DerializationError verifyBuffer(const wchar* buffer, unsigned short length) {
  // The null and length tests must stay ahead of the indexing. The minimum of 14 also guarantees
  // that the body start at character 9, which Import uses, lies inside the text.
  if (!buffer || length < 14 || buffer[0] != u'@' || buffer[1] != u'T' || buffer[2] != u'Q' || buffer[3] != u'7' ||
      (buffer[4] != u'L' && buffer[4] != u'R') || buffer[5] != u'1') {
    SMS_LOG(TQ7_LOG_ERROR, "DM deserialize - format not recognized, bufferLength %d, buffer[0] %x", int(length),
            buffer && length ? unsigned(buffer[0]) : 0u);
    return eFormatNotRecognized;
  }
  uint32 lf = 1;
  while (lf < uint32(length) - 1 && buffer[lf] != kLf) ++lf;
  if (lf >= uint32(length) - 1) return eAccepted;
  wchar first, second;
  // Same span and same digit order as in StoreChecksum, so the low digit is compared with
  // character 6 and the high one with character 7.
  Digits(Checksum(buffer, length, lf), first, second);
  if (buffer[6] != second || buffer[7] != first) {
    SMS_LOG(TQ7_LOG_ERROR, "DM deserialize - bufferLength %d, buffer[0] %x", int(length), unsigned(buffer[0]));
    return eChecksumMismatch;
  }
  return eAccepted;
}

// Parses a line such as "47.5N 19.04E". The outputs are set only when both halves are valid, but
// the text itself may already have been changed when the longitude is refused, so callers pass a
// copy they can spare.
bool ParseWgsPosition(double& latitude, double& longitude, wchar* begin, wchar* end) {
  wchar* sp = begin;
  while (sp < end && *sp != u' ') ++sp;
  const bool noSpace = sp >= end;
  // The latitude needs a digit and its letter before the space: "5N 5E" passes, while "N 5E" is
  // refused. This also makes sp[-1] a character of the line.
  const bool c1 = begin >= end || (!noSpace && sp < begin + 2);
  // (At least a digit and the letter behind the space: the writer's own "5E"
  // is a longitude too.)
  const bool c3 = !noSpace && end - (sp + 1) < 2;
  if (c1 || noSpace || c3) {
    SMS_LOG(TQ7_LOG_ERROR, "DM WGS position - error parsing: c1=%d c2=%d c3=%d", c1 ? 1 : 0, noSpace ? 1 : 0,
            c3 ? 1 : 0);
    return false;
  }
  const wchar ns = sp[-1];
  double lat = 0, lon = 0;
  if ((ns != u'N' && ns != u'S') || !NumberInRange(begin, sp - 1, 90.0, lat)) {
    SMS_LOG(TQ7_LOG_ERROR, "DM WGS position - wrong latitude: %s", Narrow(begin, uint32(sp - begin)).c_str());
    return false;
  }
  sp[-1] = 0;
  const wchar ew = end[-1];
  if ((ew != u'E' && ew != u'W') || !NumberInRange(sp + 1, end - 1, 180.0, lon)) {
    SMS_LOG(TQ7_LOG_ERROR, "DM WGS position - wrong longitude: %s", Narrow(sp + 1, uint32(end - sp - 1)).c_str());
    return false;
  }
  end[-1] = 0;
  latitude = ns == u'S' ? -lat : lat;
  longitude = ew == u'W' ? -lon : lon;
  return true;
}

int32 readLocationName(ILandmark& landmark, tq7PWString& scratch, const wchar*& cursor, const wchar* end) {
  if (!ReadLine(scratch, cursor, end)) {
    SMS_LOG(TQ7_LOG_ERROR, "DM location - failed to read name");
    return -15;
  }
  landmark.SetName(tq7ApiImpl::TStringImpl(scratch.GetString()));
  return 0;
}

// An empty or missing line fails without a log entry, since a route's extra text is normally
// followed by no coordinates. The landmark is changed only after the whole position has been
// parsed.
int32 readCoordinates(ILandmark& landmark, tq7PWString& scratch, const wchar*& cursor, const wchar* end) {
  if (!ReadLine(scratch, cursor, end) || scratch.GetLength() == 0) return -15;
  // A copy to parse in place (the parser writes terminators into it).
  tq7PWString line(scratch);
  wchar* b = line.GetBuffer();
  if (!b) return -15;
  double lat = 0, lon = 0;
  if (!ParseWgsPosition(lat, lon, b, b + line.GetLength())) {
    // Logged from scratch because the parser may have written terminators into the copy.
    SMS_LOG(TQ7_LOG_ERROR, "DM location - failed to parse WGS position: %s", Narrow(scratch).c_str());
    SMS_LOG(TQ7_LOG_ERROR, "Failed to read WGS Position");
    return -15;
  }
  tq7ApiImpl::TQualifiedCoordinates* q = new tq7ApiImpl::TQualifiedCoordinates();
  if (!q) {
    SMS_LOG(TQ7_LOG_ERROR, "Failed to read WGS Position");
    return -14;
  }
  q->GetCoordinates().SetLatitude(lat);
  q->GetCoordinates().SetLongitude(lon);
  landmark.SetQualifiedCoordinates(*q);
  delete q;
  return 0;
}

int32 readAddress(ILandmark& landmark, tq7PWString& scratch, const wchar*& cursor, const wchar* end) {
  tq7ApiImpl::TAddressInfoImpl* address = new (std::nothrow) tq7ApiImpl::TAddressInfoImpl();
  if (!address) return -14;
  int32 result = 0;
  // The order in which serialize writes the fields. When a line is missing, those read so far are
  // still set on the landmark, but the error keeps Import from adding it to the list.
  for (uint32 field : {5u, 7u, 9u}) {
    if (!ReadLine(scratch, cursor, end)) {
      result = -15;
      break;
    }
    address->SetField(field, tq7ApiImpl::TStringImpl(scratch.GetString()));
  }
  landmark.SetAddressInfo(*address);
  delete address;
  return result;
}

// An empty line adds no contact, so the list has only real entries. A missing line is not reported
// here: the cursor is then beyond the end, and the caller's read of the extra text fails instead.
int32 readContacts(ILandmark& landmark, tq7PWString& scratch, const wchar*& cursor, const wchar* end) {
  tq7ApiImpl::TContactInfoImpl* contacts = new tq7ApiImpl::TContactInfoImpl();
  if (!contacts) return -14;
  const tq7ApiImpl::TStringImpl tel("Tel"), uri("URI");
  if (ReadLine(scratch, cursor, end) && scratch.GetLength() > 0)
    contacts->AddField(tel, tq7ApiImpl::TStringImpl(scratch.GetString()), 0);
  if (ReadLine(scratch, cursor, end) && scratch.GetLength() > 0)
    contacts->AddField(tel, tq7ApiImpl::TStringImpl(scratch.GetString()), 0);
  if (ReadLine(scratch, cursor, end) && scratch.GetLength() > 0)
    contacts->AddField(uri, tq7ApiImpl::TStringImpl(scratch.GetString()), 2);
  landmark.SetContactInfo(*contacts);
  delete contacts;
  return 0;
}

// Reads the lines in the order serialize writes them and stops at the first part that fails. A
// missing provider or extra line gives -1, the other parts their own code, mostly -15. The extra
// line may be empty but must exist, so the text has to go on to a line end after the URI.
int32 deserializeLocation(ILandmark& landmark, tq7PWString& provider, tq7PWString& extra, const wchar* begin,
                          const wchar* end) {
  landmark.Clear();
  const wchar* cursor = begin;
  tq7PWString scratch;
  const char* part = nullptr;
  int32 result = 0;
  if ((result = readLocationName(landmark, scratch, cursor, end)) != 0) {
    part = "location name";
  } else if (!ReadLine(provider, cursor, end)) {
    part = "provider name";
    result = -1;
  } else if ((result = readCoordinates(landmark, scratch, cursor, end)) != 0) {
    part = "coordinates";
  } else if (!ReadLine(scratch, cursor, end)) {
    part = "description";
    result = -15;
  } else {
    landmark.SetDescription(tq7ApiImpl::TStringImpl(scratch.GetString()));
    if ((result = readAddress(landmark, scratch, cursor, end)) != 0) {
      part = "address";
    } else if ((result = readContacts(landmark, scratch, cursor, end)) != 0) {
      part = "contact";
    } else if (!ReadLine(extra, cursor, end)) {
      part = "extra info";
      result = -1;
    }
  }
  if (part) SMS_LOG(TQ7_LOG_ERROR, "DM::deserializeLocation() - error reading %s (%d).", part, int(result));
  return result;
}

int32 deserializeRoute(ILandmarkList& out, tq7PWString& routeName, tq7PWString& provider, tq7PWString& extra,
                       const wchar* begin, const wchar* end, ILandmark& scratch) {
  const wchar* cursor = begin;
  if (!ReadLine(routeName, cursor, end)) {
    SMS_LOG(TQ7_LOG_ERROR, "DM route - read name failed");
    return -15;
  }
  if (!ReadLine(provider, cursor, end)) {
    SMS_LOG(TQ7_LOG_ERROR, "DM route - read provider name failed");
    return -15;
  }
  tq7PWString line, coordinates;
  int32 iterations = 0;
  // Each pass takes a label line and a coordinates line. The cursor test ends the loop once
  // ReadLine has moved beyond the end.
  for (int32 i = 0; i < 5 && cursor <= end; ++i) {
    ++iterations;
    ReadLine(line, cursor, end);
    if (line.GetLength() == 0) continue;
    scratch.Clear();
    scratch.SetName(tq7ApiImpl::TStringImpl(line.GetString()));
    // What a line is depends on the next one: with coordinates behind it, it names a waypoint.
    // Without them it is an error in the first two passes, as a route needs two points, and the
    // extra text later on. For two waypoints and "Hello", the third pass finds no coordinates and
    // keeps "Hello" as extra.
    if (readCoordinates(scratch, coordinates, cursor, end) == 0) {
      out.Add(scratch);
    } else if (i < 2) {
      return -15;
    } else {
      extra = line;
    }
  }
  return iterations < 2 ? -15 : 0;
}

}  // namespace DM

// The new list is handed over before the text is parsed and is not freed on an error, so the
// caller has it to dispose of even when the result is -15.
int CDmSms::Import(ILandmarkList*& out, IString& routeName, IString& provider, IString& extra, const IString& text) {
  out = new tq7ApiImpl::CLandmarkListImpl();
  if (!out) return -14;
  return Import(*out, routeName, provider, extra, text);
}

int CDmSms::Import(ILandmarkList& out, IString& routeName, IString& provider, IString& extra, const IString& text) {
  const wchar* buffer = text.GetBuffer() ? text.GetBuffer() : u"";
  const int32 length = text.GetLength();
  SMS_LOG(TQ7_LOG_DEBUG, "[DM-SMS] deserialize - receive=%s[len=%d]", Narrow(buffer, uint32(length)).c_str(),
          int(length));
  // The list is emptied before the check and the strings after it: a refused text leaves an empty
  // list but the caller's old strings.
  out.Clear();
  // (A text longer than the verifier's count is no SMS text.)
  if (length > 0xFFFF || DM::verifyBuffer(buffer, uint16(length)) != DM::eAccepted) return -15;
  routeName.Assign(u"", 0);
  provider.Assign(u"", 0);
  extra.Assign(u"", 0);
  CJSRLandmark* scratch = new CJSRLandmark();
  if (!scratch) return -14;
  tq7PWString name, from, more;
  int32 result;
  // Both forms start their body at 9, behind the eight header characters and the line end. A
  // location is added here only on full success, while deserializeRoute adds each waypoint as it
  // goes, so a failed route may leave points in the list.
  if (buffer[4] == u'L') {
    result = DM::deserializeLocation(*scratch, from, more, buffer + 9, buffer + length);
    if (result == 0) out.Add(*scratch);
  } else {
    result = DM::deserializeRoute(out, name, from, more, buffer + 9, buffer + length, *scratch);
  }
  // Copied on failure too, with whatever was read by then. The location form has no route name, so
  // that one stays empty.
  routeName.Assign(name.GetString() ? name.GetString() : u"", int32(name.GetLength()));
  provider.Assign(from.GetString() ? from.GetString() : u"", int32(from.GetLength()));
  extra.Assign(more.GetString() ? more.GetString() : u"", int32(more.GetLength()));
  scratch->Release();
  SMS_LOG(TQ7_LOG_DEBUG, "[DM-SMS] deserialize - error=%d, \nbuffer=%s", int(result),
          Narrow(buffer, uint32(length)).c_str());
  return result;
}

int CDmSms::Export(IString& out, const ILandmarkList& landmarks, const IString& routeName, const IString& provider,
                   const IString& extra) {
  tq7PWString text, name, from, more;
  Assign(name, routeName);
  Assign(from, provider);
  Assign(more, extra);
  int result = 0;
  // An empty list, or a single null entry, falls through to serializeRoute, which refuses fewer
  // than two points; the result is -15 with an empty text.
  if (landmarks.Count() == 1 && landmarks.GetAt(0)) {
    DM::serialize(text, *landmarks.GetAt(0), from, more);
  } else if (DM::serializeRoute(text, landmarks, name, from, more) != 0) {
    result = -15;
  }
  // Assigned on failure too, so callers must go by the result and not by whether there is text.
  out.Assign(text.GetString() ? text.GetString() : u"", int32(text.GetLength()));
  return result;
}

// The status may be null. Otherwise it needs room for the longest message, "Format Not
// Recognized", which is 21 characters and the terminator. When the file cannot be opened or read,
// the list is left as it was.
void CDmSms::ImportFile(ILandmarkList& out, wchar* status, const wchar* path) {
  auto say = [status](const char* text) {
    if (!status) return;
    size_t i = 0;
    for (; text[i]; ++i) status[i] = wchar(text[i]);
    status[i] = 0;
  };
  tq7PAString narrow(path ? path : u"");
  FILE* f = narrow.GetString() ? fopen(narrow.GetString(), "rb") : nullptr;
  if (!f) {
    say("File not found");
    return;
  }
  // Only the first 4096 bytes are read, which is 2048 characters; anything behind them is ignored.
  uint8 bytes[4096];
  const size_t n = fread(bytes, 1, sizeof bytes, f);
  fclose(f);
  if (n == 0) {
    say("Read error");
    return;
  }
  tq7PWString text;
  // Joins byte pairs with the low byte first, as ExportFile writes them, and drops an odd last
  // byte. A byte order mark is not skipped, so a file starting with one fails the header check.
  for (size_t i = 0; i + 1 < n; i += 2) text.AppendChar(wchar(bytes[i] | (bytes[i + 1] << 8)));
  tq7ApiImpl::TStringImpl body, name, provider, extra;
  body.Assign(text.GetString() ? text.GetString() : u"", int32(text.GetLength()));
  switch (Import(out, name, provider, extra, body)) {
    case 0:
      say("The SMS is OK");
      break;
    case -15:
      say("Format Not Recognized");
      break;
    case -14:
      say("Not Enough Memory");
      break;
    // Reached by the -1 that deserializeLocation gives for a missing provider or extra line.
    default:
      say("Unknown error");
      break;
  }
}

bool CDmSms::ExportFile(const wchar* path, const ILandmarkList& landmarks) {
  tq7ApiImpl::TStringImpl text;
  if (Export(text, landmarks, tq7ApiImpl::TStringImpl("Test"), tq7ApiImpl::TStringImpl("TQ7"),
             tq7ApiImpl::TStringImpl("<<EXTRA>>")) != 0)
    return false;
  tq7PAString narrow(path ? path : u"");
  FILE* f = narrow.GetString() ? fopen(narrow.GetString(), "wb") : nullptr;
  if (!f) return true;
  for (int32 i = 0; i < text.GetLength(); ++i) {
    const uint16 unit = uint16(text.GetBuffer()[i]);
    // Split by hand so that the file has the low byte first on every machine: '@' is written as 40
    // 00.
    const uint8 b[2] = {uint8(unit & 0xFF), uint8(unit >> 8)};
    fwrite(b, 1, 2, f);
  }
  fclose(f);
  return true;
}

}  // namespace tq7Api
