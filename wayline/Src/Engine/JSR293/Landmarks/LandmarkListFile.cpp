/*
 * Stores landmark lists in a binary stream and reads them back. A list is a count followed by its
 * records, and the fields carry no tags, so WriteRecord and ReadRecord must keep the same order
 * and widths. Texts pass through WriteText and ReadText as a byte count and 16-bit units. The file
 * functions add opening, and for writing a temporary file, around the stream functions.
 */
#include "Engine/JSR293/Landmarks/LandmarkListFile.h"

#include <string>
#include <vector>

#include "Platform/Files/FileUtils.h"
#include "Platform/Logger.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/Streams/FileStream.h"

namespace {

bool WriteText(tq7PStream& s, const tq7Api::IString& text) {
  uint32 n = uint32(text.GetLength() < 0 ? 0 : text.GetLength());
  if (n > CLandmarkListFile::kMaxStringUnits) {
    TQ7_LOG(TQ7_LOG_WARNING, "Landmark list: a text of %u units cut to %u", unsigned(n),
            unsigned(CLandmarkListFile::kMaxStringUnits));
    n = CLandmarkListFile::kMaxStringUnits;
  }
  // The prefix holds bytes in 16 bits, so kMaxStringUnits must not exceed 32767. "Home" is stored
  // as 8 and then eight bytes, an empty text as the zero alone.
  if (!s.WriteUInt16(uint16(n * 2))) return false;
  return n == 0 || s.Write(text.GetBuffer(), n * 2) == n * 2;
}

bool WriteCoordinates(tq7PStream& s, const tq7Api::ICoordinates& c) {
  return s.WriteDouble(c.GetLatitude()) && s.WriteDouble(c.GetLongitude()) && s.WriteDouble(c.GetAltitude());
}

bool WriteRecord(tq7PStream& s, const CJSRLandmark& l) {
  const tq7Api::IQualifiedCoordinates& c = l.GetQualifiedCoordinates();
  tq7ApiImpl::TRectangleGeographicArea area;
  // Only the bounding rectangle is stored, so an area of another shape comes back from ReadRecord
  // as a rectangle.
  l.GetArea().GetBoundingRectangle(area);
  if (!s.WriteInt32(l.GetId()) || !s.WriteInt32(l.GetStoreId()) || !WriteCoordinates(s, c.GetCoordinates()) ||
      !s.WriteDouble(c.GetHorizontalAccuracy()) || !s.WriteDouble(c.GetVerticalAccuracy()) ||
      !WriteCoordinates(s, area.TopLeft()) || !WriteCoordinates(s, area.BottomRight()) ||
      !s.WriteUInt32(uint32(l.GetIconId())))
    return false;
  for (uint32 i = 0; i < tq7Api::IAddressInfo::kFieldCount; ++i)
    if (!WriteText(s, l.GetAddressInfo().GetField(i))) return false;
  if (!WriteText(s, l.GetName()) || !WriteText(s, l.GetDescription()) || !WriteText(s, l.GetAdditionalText()) ||
      !s.WriteInt64(l.GetTimeValue()))
    return false;
  const tq7Api::IContactInfo& contacts = l.GetContactInfo();
  if (!s.WriteInt32(int32(contacts.Count()))) return false;
  for (int i = 0; i < contacts.Count(); ++i) {
    // The kind is kept in one byte (kinds in use are 0 to 2).
    if (!s.WriteInt8(int8(contacts.GetType(i))) || !WriteText(s, contacts.GetValue(i)) ||
        !WriteText(s, contacts.GetLabel(i)))
      return false;
  }
  const auto& texts = l.GetExtraTextList();
  if (!s.WriteInt32(int32(texts.GetCount()))) return false;
  for (uint32 i = 0; i < texts.GetCount(); ++i)
    if (!WriteText(s, *texts.GetAt(i))) return false;
  return true;
}

// 0, -6 (short read or an odd byte count) or -14.
int32 ReadText(tq7PStream& s, tq7ApiImpl::TStringImpl& out) {
  uint16 bytes = 0;
  if (!s.ReadUInt16(&bytes) || bytes % 2) return -6;
  std::vector<wchar> units;
  try {
    // An even 16-bit byte count asks for at most 32767 units, whatever the stream holds.
    units.resize(bytes / 2u);
  } catch (...) {
    return -14;
  }
  if (bytes && s.Read(units.data(), bytes) != bytes) return -6;
  out.SetN(units.data(), uint32(units.size()));
  return 0;
}

bool ReadCoordinates(tq7PStream& s, double v[3]) {
  return s.ReadDouble(&v[0]) && s.ReadDouble(&v[1]) && s.ReadDouble(&v[2]);
}

// Fills l while reading, so after a failure l may hold part of a record. ReadLandmarkList appends
// it only after a result of 0.
int32 ReadRecord(tq7PStream& s, CJSRLandmark& l) {
  uint32 id = 0;
  int32 storeId = 0;
  double p[3], acc[2], nw[3], se[3];
  uint32 icon = 0;
  if (!s.ReadUInt32(&id) || !s.ReadInt32(&storeId) || !ReadCoordinates(s, p) || !s.ReadDouble(&acc[0]) ||
      !s.ReadDouble(&acc[1]) || !ReadCoordinates(s, nw) || !ReadCoordinates(s, se) || !s.ReadUInt32(&icon))
    return -6;
  l.SetId(int32(id));
  l.SetStoreId(storeId);
  tq7ApiImpl::TQualifiedCoordinates c(p[0], p[1], p[2]);
  c.SetHorizontalAccuracy(acc[0]);
  c.SetVerticalAccuracy(acc[1]);
  l.InvalidateCoordinates();
  l.SetQualifiedCoordinates(c);
  tq7ApiImpl::TRectangleGeographicArea area(nw[0], nw[1], se[0], se[1]);
  // The constructor takes just latitude and longitude of the two corners, so their altitudes are
  // set afterwards.
  area.TopLeft().SetAltitude(nw[2]);
  area.BottomRight().SetAltitude(se[2]);
  l.SetArea(area);
  l.SetIconId(icon);
  // Reused for one field after another: each value must reach its setter before the next ReadText
  // replaces it.
  tq7ApiImpl::TStringImpl text;
  for (uint32 i = 0; i < tq7Api::IAddressInfo::kFieldCount; ++i) {
    if (int32 r = ReadText(s, text)) return r;
    l.GetAddressInfo().SetField(i, text);
  }
  if (int32 r = ReadText(s, text)) return r;
  l.SetName(text);
  if (int32 r = ReadText(s, text)) return r;
  l.SetDescription(text);
  if (int32 r = ReadText(s, text)) return r;
  l.SetAdditionalText(text);
  int64 time = 0;
  int32 count = 0;
  if (!s.ReadInt64(&time) || !s.ReadInt32(&count)) return -6;
  l.SetTimeValue(time);
  // The stored contact fields replace those l held before instead of adding to them.
  l.GetContactInfo().Clear();
  // A zero or negative count reads nothing. No memory is reserved from the count, and one that is
  // too large ends with -6 when the data runs out.
  for (int32 i = 0; i < count; ++i) {
    int8 kind = 0;
    tq7ApiImpl::TStringImpl label;
    if (!s.ReadInt8(&kind)) return -6;
    if (int32 r = ReadText(s, text)) return r;
    if (int32 r = ReadText(s, label)) return r;
    if (int32 r = l.GetContactInfo().AddField(kind, text, label)) return r;
  }
  if (!s.ReadInt32(&count)) return -6;
  auto& texts = l.GetExtraTextList();
  texts.Clear();
  for (int32 i = 0; i < count; ++i) {
    if (int32 r = ReadText(s, text)) return r;
    if (texts.Add(text) != 0) return -14;
  }
  return 0;
}

}  // namespace

// The count goes out first, so after a failure the stream holds fewer records than it announces
// and must be discarded. The cast below is unchecked: each entry has to be a CJSRLandmark.
bool CLandmarkListFile::WriteLandmarkList(tq7PStream& stream, const tq7Api::IList<tq7Api::ILandmark>& landmarks) {
  if (!stream.WriteInt32(int32(landmarks.GetCount()))) return false;
  for (uint32 i = 0; i < landmarks.GetCount(); ++i) {
    const tq7Api::ILandmark* l = landmarks.GetAt(i);
    if (!l || !WriteRecord(stream, static_cast<const CJSRLandmark&>(*l))) return false;
  }
  return true;
}

// Writes to the path with ".tmp" added and moves the result over path only after writing and
// flushing succeeded, so a failed write leaves an earlier list as it was.
int32 CLandmarkListFile::WriteLandmarkListFile(const wchar* path, const tq7Api::IList<tq7Api::ILandmark>& landmarks,
                                               bool overwrite) {
  if (!path || !*path) return -6;
  // A size of all ones is taken to mean that there is no file; any other size gives -5.
  if (!overwrite && tq7PFiles::GetFileSize(path) != ~uint64(0)) return -5;
  std::u16string name(path);
  name += u".tmp";
  tq7PWString temp(name.c_str());
  bool ok;
  {
    tq7PBinFile file;
    ok = file.Open(temp.GetString(), 3, 0, 0) && WriteLandmarkList(file, landmarks) && file.Flush();
    // Closed before the move below, which works on the file by its name.
    file.Close();
  }
  if (ok) ok = tq7PFiles::MoveFile(temp.GetString(), path, true);
  if (!ok) {
    tq7PFiles::DeleteFile(temp.GetString());
    return CStaticData::TakeLastErrorCode();
  }
  return 0;
}

// Landmarks appended before a failure stay in the list, so a caller that needs all or nothing must
// drop them itself.
int32 CLandmarkListFile::ReadLandmarkList(tq7Api::ILandmarkOutList& landmarks, tq7PStream& stream) {
  int32 count = 0;
  if (!stream.ReadInt32(&count)) return -6;
  for (int32 i = 0; i < count; ++i) {
    CJSRLandmark l;
    if (int32 r = ReadRecord(stream, l)) return r;
    int32 added = landmarks.Append(l);
    // A negative answer is passed on as the error, zero becomes -14, and only a positive one
    // counts as added.
    if (added < 0) return added;
    if (added == 0) return -14;
  }
  return 0;
}

int32 CLandmarkListFile::ReadLandmarkListFile(tq7Api::ILandmarkOutList& landmarks, const wchar* path) {
  tq7PBinFile file;
  // A path that is empty of a file to open gives 0 with the list untouched, so a list not saved
  // yet reads as having no landmarks.
  if (!path || !file.Open(path, 2, 0, 0)) return 0;
  return ReadLandmarkList(landmarks, file);
}
