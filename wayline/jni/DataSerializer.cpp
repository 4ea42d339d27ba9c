/*
 * Turns a landmark into a flat byte record and reads one back, and composes the texts that go with
 * it. The record has no field marks: the order of the write calls is the format, and deserialize()
 * has to take the values in the order in which they stand. serialize() writes the full record and
 * serializeLocation() a shorter one without ids, icon or contact labels. Both get their display
 * texts through ILandmarkTexts, for which CommonUiLandmarkTexts here uses the common UI helper.
 * Counts read from a record are checked against the bytes left before any loop runs on them.
 */
#include "DataSerializer.h"

#include <stdio.h>

#include <string>

#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Icon/IconService.h"
#include "Log.h"
#include "Platform/Periphery/ApiList.h"

namespace TQ7 {
namespace {

const char* const kTag = "TQ7[JNIEngineWrapper]";

// The address fields of the full record: all but field 12.
const uint32_t kFullAddressFields[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18};
// The address fields of the compact record.
const uint32_t kLocationAddressFields[] = {5, 6, 7, 8, 9, 10, 13, 14};
// The least bytes a counted element of the full record takes: an extra
// field (kind and two empty texts), a category name (an empty text).
const int32_t kExtraFieldBytes = 12;
const int32_t kCategoryBytes = 4;

typedef tq7ApiImpl::CListImpl<tq7Api::IString, tq7ApiImpl::TStringImpl> TStringList;

// A null or empty text counts as blank, as does one made up of spaces, tabs and line ends.
bool IsBlank(const tq7Api::IString& text) {
  const char16_t* units = text.GetBuffer();
  for (int i = 0; units && i < text.GetLength(); ++i) {
    if (units[i] != u' ' && units[i] != u'\t' && units[i] != u'\r' && units[i] != u'\n') return false;
  }
  return true;
}

tq7Api::TString Trimmed(const tq7Api::IString& text) {
  const char16_t* units = text.GetBuffer();
  // A null buffer gets length 0, so neither loop touches it and the result is an empty text.
  int begin = 0, end = units ? text.GetLength() : 0;
  auto space = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  while (begin < end && space(units[begin])) ++begin;
  while (end > begin && space(units[end - 1])) --end;
  return end > begin ? tq7Api::TString(units + begin, end - begin) : tq7Api::TString();
}

tq7Api::TString Ascii(const char* text) { return tq7Api::TString(text); }

tq7Api::TString Joined(const tq7Api::TString& a, const char16_t* separator, const tq7Api::TString& b) {
  tq7Api::TString out(a);
  out.Append(tq7Api::TString(separator));
  out.Append(b);
  return out;
}

void WriteLabelAndValueList(ByteBuffer& buffer, const tq7Api::IContactInfo& contacts, bool withLabels) {
  const int n = contacts.Count();
  buffer.WriteInt(int32_t(n));
  for (int i = 0; i < n; ++i) {
    buffer.WriteInt(contacts.GetType(i));
    // Labels are in the full record but not in the compact one, and nothing in the bytes tells
    // which form was used; a reader has to know it.
    if (withLabels) buffer.WriteString(contacts.GetLabel(i));
    buffer.WriteString(contacts.GetValue(i));
  }
}

// Reads a count and refuses one the bytes left cannot hold.
bool ReadCount(ByteBufferInput& in, int32_t elementBytes, int32_t& count) {
  if (!in.ReadInt(count)) return false;
  // 100 extra fields need at least 1200 bytes, so that count is refused when only 400 are left.
  // The product is taken in 64 bits, since a large count times 12 would overflow 32.
  if (count < 0 || int64_t(count) * elementBytes > in.Left()) {
    Log::Instance().Write(kLogError, kTag, "DataSerializer::deserialize; count %d does not fit the %d bytes left",
                          int(count), int(in.Left()));
    return false;
  }
  return true;
}

}  // namespace

void CommonUiLandmarkTexts::OneLineAddress(const tq7Api::ILandmark& landmark, tq7Api::TString& out) {
  CTQ7CommonUiUtil::Get()->FormatLandmarkAddress(out, landmark);
}

void CommonUiLandmarkTexts::Label(const tq7Api::ILandmark& landmark, tq7Api::TString& primary,
                                  tq7Api::TString& secondary) {
  tq7Api::TString address;
  OneLineAddress(landmark, address);
  // A landmark with a name shows the name first and the address second; without one the address
  // moves up and the second line is empty.
  if (!IsBlank(landmark.GetName())) {
    primary = Trimmed(landmark.GetName());
    // (The address falls back on the name: then there is no second line.)
    secondary = address.Compare(landmark.GetName()) == 0 ? tq7Api::TString() : address;
  } else {
    primary = address;
    secondary = tq7Api::TString();
  }
}

void CommonUiLandmarkTexts::Details(const tq7Api::ILandmark& landmark, tq7Api::TString& title,
                                    std::vector<tq7Api::TString>& lines) {
  TStringList details;
  CTQ7CommonUiUtil::Get()->FormatLandmarkDetails(title, details, landmark);
  lines.clear();
  // The texts are copied out because the list they sit in ends with this method.
  for (int i = 0; i < details.Count(); ++i) lines.push_back(tq7Api::TString(*details.GetAt(i)));
}

void CommonUiLandmarkTexts::MessageLines(const tq7Api::ILandmark& landmark, std::vector<tq7Api::TString>& lines) {
  tq7Api::TString primary, secondary;
  Label(landmark, primary, secondary);
  lines.clear();
  // Empty lines are left out, so a position in the list does not tell which kind of line it holds.
  if (primary.GetLength() > 0) lines.push_back(primary);
  if (secondary.GetLength() > 0) lines.push_back(secondary);
  const tq7Api::ICoordinates& c = landmark.GetQualifiedCoordinates().GetCoordinates();
  if (c.IsValid()) {
    CTQ7CommonUiUtil* util = CTQ7CommonUiUtil::Get();
    const tq7PWString ns = util->GetHemisphereText(true, c.GetLatitude());
    const tq7PWString ew = util->GetHemisphereText(false, c.GetLongitude());
    char number[64];
    // Six decimals and a trailing space: 52.5 and 13.4 give "52.500000 " and ", 13.400000 ", each
    // followed by its hemisphere text, all joined in one line.
    snprintf(number, sizeof number, "%2.6f ", c.GetLatitude());
    tq7Api::TString line = Ascii(number);
    line.Append(tq7Api::TString(ns.GetString() ? ns.GetString() : u""));
    snprintf(number, sizeof number, ", %2.6f ", c.GetLongitude());
    line.Append(Ascii(number));
    line.Append(tq7Api::TString(ew.GetString() ? ew.GetString() : u""));
    lines.push_back(line);
  }
  const tq7Api::IContactInfo& contacts = landmark.GetContactInfo();
  const tq7Api::IString* phone = nullptr;
  const tq7Api::IString* web = nullptr;
  // The loop does not stop at a match, so the last entry of type 0 and the last of type 2 are the
  // ones shown.
  for (int i = 0; i < contacts.Count(); ++i) {
    if (contacts.GetType(i) == 0) phone = &contacts.GetValue(i);
    if (contacts.GetType(i) == 2) web = &contacts.GetValue(i);
  }
  if (phone && !IsBlank(*phone)) lines.push_back(tq7Api::TString(*phone));
  if (web && !IsBlank(*web)) lines.push_back(tq7Api::TString(*web));
}

void DataSerializer::serialize(ByteBuffer& buffer, const tq7Api::ILandmark& landmark, int32_t flags,
                               const tq7Api::IString* textA, const tq7Api::IString* textB, ILandmarkTexts& texts) {
  static const tq7Api::TString kEmpty;
  buffer.WriteInt(landmark.GetId());
  buffer.WriteInt(landmark.GetStoreId());
  // The store id goes in a second time with its bytes reversed; deserialize() steps over this copy
  // with SkipSwapped().
  buffer.WriteIntSwapped(landmark.GetStoreId());
  const tq7Api::ICoordinates& c = landmark.GetQualifiedCoordinates().GetCoordinates();
  buffer.WriteDouble(c.GetLatitude());
  buffer.WriteDouble(c.GetLongitude());
  buffer.WriteDouble(c.GetAltitude());
  tq7Api::TString primary, secondary;
  texts.Label(landmark, primary, secondary);
  // The name's place holds the first label line, which is the address when the landmark has no
  // name.
  buffer.WriteString(primary);
  const tq7Api::IAddressInfo& address = landmark.GetAddressInfo();
  // The table sets the order as well as the choice of fields. deserialize() walks the same table,
  // so a change there alters the format for both.
  for (uint32_t field : kFullAddressFields) buffer.WriteString(address.GetField(field));
  WriteLabelAndValueList(buffer, landmark.GetContactInfo(), true);
  buffer.WriteString(landmark.GetDescription());
  TStringList categories;
  landmark.GetExtraTexts(categories);
  buffer.WriteInt(categories.Count());
  for (int i = 0; i < categories.Count(); ++i) buffer.WriteString(*categories.GetAt(i));
  const int32_t iconId = int32_t(landmark.GetIcon().GetId());
  buffer.WriteInt(iconId);
  // The second icon id is optional. With kNoSecondIcon set, everything after this point stands
  // four bytes earlier.
  if ((flags & kNoSecondIcon) == 0) buffer.WriteIcon(iconId);
  // A missing text is written as an empty one, so its four count bytes are there in any case and
  // the later fields keep their order.
  buffer.WriteString(textA ? *textA : kEmpty);
  buffer.WriteString(textB ? *textB : kEmpty);
  buffer.WriteString(primary);
  buffer.WriteString(Joined(primary, u", ", secondary));
  tq7Api::TString title;
  std::vector<tq7Api::TString> lines;
  texts.Details(landmark, title, lines);
  // Only the detail lines go in; the title is dropped here, while serializeLocation() writes the
  // title and drops the lines.
  buffer.WriteInt(int32_t(lines.size()));
  for (const tq7Api::TString& line : lines) buffer.WriteString(line);
  buffer.WriteString(secondary);
}

void DataSerializer::serializeLocation(ByteBuffer& buffer, const tq7Api::ILandmark& landmark, ILandmarkTexts& texts) {
  const tq7Api::ICoordinates& c = landmark.GetQualifiedCoordinates().GetCoordinates();
  buffer.WriteDouble(c.GetLatitude());
  buffer.WriteDouble(c.GetLongitude());
  tq7Api::TString title;
  std::vector<tq7Api::TString> lines;
  texts.Details(landmark, title, lines);
  buffer.WriteString(title);
  const tq7Api::IAddressInfo& address = landmark.GetAddressInfo();
  // Eight address fields without a count in front, so the reader has to know both their number and
  // their order.
  for (uint32_t field : kLocationAddressFields) buffer.WriteString(address.GetField(field));
  tq7Api::TString line;
  texts.OneLineAddress(landmark, line);
  buffer.WriteString(line);
  WriteLabelAndValueList(buffer, landmark.GetContactInfo(), false);
}

// Values go into the landmark as they are read. When the record breaks off, the result is false,
// but whatever was set up to that point remains set.
bool DataSerializer::deserialize(ByteBufferInput& in, tq7Api::ILandmark& landmark, int32_t& idA, int32_t& idB,
                                 tq7Api::Icon::Service* icons) {
  Log& log = Log::Instance();
  log.Write(kLogInfo, kTag, "DataSerializer::deserialize(ByteBufferInput&, ILandmark&) - Start (Buffer size = %d)",
            int(in.Left()));
  // The steps sit in a lambda so that each early return still reaches the closing log line with
  // the final offset.
  bool ok = [&]() {
    if (!in.ReadInt(idA) || !in.ReadInt(idB) || !in.SkipSwapped()) return false;
    double latitude = 0, longitude = 0, altitude = 0;
    // All three numbers are read before any is used, so a record cut off here does not change the
    // position.
    if (!in.ReadDouble(latitude) || !in.ReadDouble(longitude) || !in.ReadDouble(altitude)) return false;
    tq7ApiImpl::TQualifiedCoordinates coordinates(latitude, longitude, altitude);
    landmark.SetQualifiedCoordinates(coordinates);
    tq7Api::TString text;
    if (!in.ReadString(text)) return false;
    landmark.SetName(text);
    for (uint32_t field : kFullAddressFields) {
      tq7Api::TString value;
      if (!in.ReadString(value)) return false;
      landmark.GetAddressInfo().SetField(field, value);
    }
    int32_t count = 0;
    if (!ReadCount(in, kExtraFieldBytes, count)) return false;
    for (int32_t i = 0; i < count; ++i) {
      int32_t kind = 0;
      tq7Api::TString label, value;
      if (!in.ReadInt(kind) || !in.ReadString(label) || !in.ReadString(value)) return false;
      // The record holds the label before the value, whereas AddField() takes the value first.
      landmark.GetContactInfo().AddField(kind, value, label);
    }
    tq7Api::TString description;
    if (!in.ReadString(description)) return false;
    landmark.SetDescription(description);
    if (!ReadCount(in, kCategoryBytes, count)) return false;
    TStringList categories;
    // The flag ends the loop without returning, so that the names read before a break are still
    // stored before the method gives up.
    bool complete = true;
    for (int32_t i = 0; i < count && complete; ++i) {
      tq7Api::TString name;
      complete = in.ReadString(name);
      if (complete) categories.Add(name);
    }
    landmark.SetExtraTexts(categories);
    if (!complete) return false;
    int32_t iconId = -1;
    if (!in.ReadInt(iconId)) return false;
    // -1 stands for no icon and leaves the landmark's icon as it is.
    if (iconId != -1) {
      tq7Api::IIcon* icon = nullptr;
      // An icon that cannot be had, or whose id is 0xFFFFFFFF, which is -1 as an unsigned number,
      // is only logged; the rest of the record is still read and can succeed.
      if (icons && icons->GetIcon(icon, uint32_t(iconId)) == 0 && icon && icon->GetId() != 0xFFFFFFFFu) {
        landmark.SetIcon(*icon);
      } else {
        log.Write(kLogError, kTag, "DataSerializer::deserialize; unable to get icon with ID: %d", int(iconId));
      }
      // Released on both paths, also when an icon was obtained but rejected for its id.
      if (icon) icon->Release();
    }
    tq7Api::TString skipped;
    // Two more texts must be present, but their content is dropped. Bytes after them are not read,
    // and do not make the result false.
    return in.ReadString(skipped) && in.ReadString(skipped);
  }();
  log.Write(kLogInfo, kTag, "DataSerializer::deserialize(ByteBufferInput&, ILandmark&) - Stop (Buffer offset = %d)",
            int(in.Consumed()));
  return ok;
}

}  // namespace TQ7
