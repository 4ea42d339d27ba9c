/*
 * Keeps whole image files as database records and turns them back into pixels of the size and
 * depth the caller's bitmap already has. An import runs from Service through Resource to Table,
 * which makes the icon id, and ends in a commit. Loading reads the record into the Resource's one
 * buffer, decodes it by its format byte and lets FitInto match the result to the destination.
 * FindByResId relies on the ascending order that RegisterResource keeps, while FindHolder asks the
 * tables in turn. OpenReadOnlyResource has to succeed before icons can be loaded, counted,
 * verified or removed.
 */
#include "Icon/IconDatabase.h"

#include <cstring>

#include "Engine/Navigation/IconImageLoader.h"
#include "Platform/CVG/CVGRenderer.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/ImageFiles/ImageFiles.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"

namespace tq7Api {
namespace Icon {

namespace {

const wchar kTableName[] = u"icons";
// Six letters without a closing zero, so it is written and compared by length. ReadHeaderExt
// refuses a table whose magic differs.
const char kMagic[6] = {'q', 'u', 'i', 'b', 'l', 'o'};
const uint32 kTableCacheBudget = 15;
const int32 kStretchMode = 2;

// An all-ones size is taken to mean that there is no such file; an empty file counts as existing.
bool FileExists(const tq7PWString& path) { return tq7PFiles::GetFileSize(path.GetString()) != ~uint64(0); }

// A decoded image at the destination's form, fitted onto the destination:
// taken over when the sizes match, else stretched onto all of it.
int32 FitInto(tq7POffscreen& image, tq7POffscreen& decoded) {
  // The depth is settled before the sizes are compared, because the swap below hands image the
  // decoded pixels exactly as they are.
  if (decoded.GetColorDepth() != image.GetColorDepth()) {
    // Decoded at another depth (the JPEG reader gives no 16-bit images).
    tq7POffscreen converted;
    const recti all(0, 0, decoded.GetWidth(), decoded.GetHeight());
    if (!converted.CopyFrom(decoded, tq7POffscreen::ptMemory, image.GetColorDepth(), false, &all, image.GetColorType(),
                            image.GetAlignment()))
      return -1;
    decoded.Swap(converted);
  }
  if (decoded.GetWidth() == image.GetWidth() && decoded.GetHeight() == image.GetHeight()) {
    image.Swap(decoded);
    return 0;
  }
  // Width and height are scaled independently, so a 100 x 50 picture fills a 32 x 32 destination
  // and loses its proportions.
  return image.Stretch(0, 0, image.GetWidth(), image.GetHeight(), decoded, 0, 0, decoded.GetWidth(),
                       decoded.GetHeight(), kStretchMode)
             ? 0
             : -1;
}

// Whether the extension after the last '.' is ext (lower case), in any case.
bool HasExtension(const tq7PWString& path, const char16_t* ext) {
  // "Map.CVG" has its last dot at 3, so "CVG" is lowered to "cvg" and compared whole. Only A to Z
  // are lowered, by adding 32.
  const int32 dot = path.ReverseFind(u'.');
  if (dot < 0) return false;
  std::u16string lower;
  for (const wchar* c = path.GetString() + dot + 1; *c; ++c) lower += (*c >= u'A' && *c <= u'Z') ? wchar(*c + 32) : *c;
  return lower == ext;
}

// The natural size of CVG data: its nominal size, read where the bytes lie,
// rounded half away from zero.
bool CvgSize(const tq7PBinMem& data, TSize& size) {
  float w = 0, h = 0;
  // On failure size keeps whatever the caller had in it.
  if (!GetCVGSize(data, w, h)) return false;
  size.width = TQ7ROUND(w);
  size.height = TQ7ROUND(h);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Loaders

int32 ILoader::LoadWithMask(tq7POffscreen& work, tq7POffscreen& colour, tq7POffscreen& mask, const BaseIconImpl& icon) {
  // Load takes the wanted size and depth from the bitmap it is given, so work has to be created
  // first. It needs 32 bits per pixel because the mask is split from its alpha.
  if (!work.Create(colour.GetWidth(), colour.GetHeight(), 32, tq7POffscreen::clrTypeRGB, 4)) return -14;
  const int32 r = Load(work, icon);
  if (r != 0) return r;
  return work.SplitAlpha(colour, mask, false, false) ? 0 : -1;
}

int32 CommonIconLoader::Load(tq7POffscreen& image, const BaseIconImpl& icon) {
  // The checked cast also looks into a container, so a held file icon is found; an icon of another
  // kind ends in -11.
  const IconFileImpl* file = IIconBase::ToIconFileImpl(&icon);
  if (!file) return -11;
  tq7POffscreen decoded;
  // The decoder is asked for the destination's own depth and colour type, which spares FitInto a
  // conversion where the decoder can comply.
  if (!decoded.LoadImage(file->GetPath().GetString(), tq7POffscreen::ptMemory, image.GetColorDepth(),
                         image.GetColorType(), image.GetAlignment())) {
    return -11;
  }
  return FitInto(image, decoded);
}

int32 CommonIconLoader::GetSize(TSize& size, const IIcon& icon) {
  const IconFileImpl* file = IIconBase::ToIconFileImpl(&icon);
  if (!file) return -11;
  tq7POffscreen decoded;
  // The whole picture is decoded just to learn its dimensions, so this costs about as much as
  // loading it.
  if (!decoded.LoadImage(file->GetPath().GetString(), tq7POffscreen::ptMemory, 32, tq7POffscreen::clrTypeRGB, 4))
    return -11;
  size.width = decoded.GetWidth();
  size.height = decoded.GetHeight();
  return 0;
}

namespace DB {

// ---------------------------------------------------------------------------
// Records

bool ReadRecord::read(tq7PStream& stream) {
  // The record starts with five bytes, one for the format and four for the size; the image bytes
  // follow directly.
  uint8 format = 0;
  if (!stream.ReadUInt8(&format) || !stream.ReadUInt32(&m_size)) return false;
  m_format = format;
  // The size comes from the file: it must be there to read.
  const uint64 at = stream.GetPosition(), total = stream.GetSize();
  // The first test keeps total - at from wrapping below zero, and subtracting instead of adding
  // m_size to the position avoids an overflow.
  if (at > total || m_size > total - at) return false;
  // The buffer is reused from record to record, so it is emptied before the new bytes are copied
  // in.
  m_data.SetSize(0);
  m_data.SeekToBegin();
  if (m_size && !m_data.CopyFrom(stream, at, 0, m_size)) return false;
  if (m_data.GetSize() != m_size) return false;
  // Decoders that take the stream start at its current position, so it is rewound after filling.
  m_data.SeekToBegin();
  return true;
}

bool WriteRecord::write(tq7PStream& stream) {
  // The format is stored as a single byte, matching what ReadRecord::read expects.
  if (!stream.WriteUInt8(uint8(m_format)) || !stream.WriteUInt32(m_size)) return false;
  m_data.SetSize(0);
  m_data.SeekToBegin();
  // Copying begins at the source's current position, so callers must place the source at the first
  // image byte; both import paths rewind it beforehand.
  if (m_size && !m_data.CopyFrom(*m_pSource, m_pSource->GetPosition(), 0, m_size)) return false;
  if (m_data.GetSize() != m_size) return false;
  // An empty record is complete after its five header bytes.
  return m_size == 0 || stream.Write(m_data.GetData(), m_size) == m_size;
}

// ---------------------------------------------------------------------------
// Table

int Table::WriteHeaderExt(tq7PStream& s) {
  // Six bytes of magic and four 4-byte fields make the 22 bytes that GetHeaderExtSize reports. A
  // field added here has to be added to kUserHeaderSize and to ReadHeaderExt in the same order.
  return s.Write(kMagic, 6) == 6 && s.WriteInt32(1) && s.WriteInt32(0) && s.WriteUInt32(m_nextIndex) &&
                 s.WriteUInt32(m_resId)
             ? 1
             : 0;
}

int Table::ReadHeaderExt(tq7PStream& s) {
  char magic[6];
  int32 version = 0, reserved = 0;
  uint32 next = 0, resId = 0;
  if (s.Read(magic, 6) != 6 || std::memcmp(magic, kMagic, 6) != 0) return 0;
  if (!s.ReadInt32(&version) || version != 1 || !s.ReadInt32(&reserved)) return 0;
  if (!s.ReadUInt32(&next) || !s.ReadUInt32(&resId)) return 0;
  // Both members are set only once every field has been read, so a refused header leaves them
  // alone. The stored resource id replaces the number given to the constructor.
  m_nextIndex = next;
  m_resId = resId;
  return 1;
}

int32 Table::AddRecord(tq7PStream& source, uint32 size, uint32 format) {
  // kMaxIndex is 2 to the power of 18, so an accepted index fits the low 18 bits and cannot spill
  // into the resource number.
  if (m_nextIndex >= kMaxIndex) return -12;
  // Resource 10 with index 3 gives 10 * 262144 + 3 = 2621443. Resource numbers up to 0xFFF keep
  // the id non-negative, so it cannot be mistaken for an error code.
  const int32 id = int32(m_resId << 18 | m_nextIndex);
  // The index advances before the insertion, so an id is not offered twice even if Insert fails.
  ++m_nextIndex;
  WriteRecord record(format, source, size);
  if (!Insert(id, record, size + kSpareDiskSpace, 0)) return -1;
  return id;
}

int32 Table::AddRecordFromFile(const tq7PWString& path, uint32 format) {
  tq7PBinFile file(path.GetString(), 2);
  if (!file.IsOpen()) return -11;
  const uint64 size = file.GetSize();
  // The limit is tested on the 64-bit size, before the cast to uint32 below could cut it.
  if (size > tq7PBinMem::kMaxBytes) return -11;
  file.SeekToBegin();
  return AddRecord(file, uint32(size), format);
}

// ---------------------------------------------------------------------------
// Resource

Resource::~Resource() {
  // The table lives inside the database file, so it is closed first.
  table.Close();
  Close(m_writable);
}

int32 Resource::Open(const tq7PWString& path) {
  // Only a writable resource hands this working path to OpenFile; the read-only one passes null.
  const std::u16string work = std::u16string(path.GetString()) + u".tmp";
  if (FileExists(path)) {
    if (OpenFile(path.GetString(), m_writable ? work.c_str() : nullptr, !m_writable, 0, 0) &&
        table.Open(*this, kTableName, kTableCacheBudget, false)) {
      return 0;
    }
    // Either step may have failed, so both the table and the file are closed before a new file is
    // made or the error is returned.
    table.Close();
    Close(false);
  }
  if (!m_writable) return -36;
  // A writable file that is missing or does not open is made anew.
  if (!Create(path.GetString(), work.c_str(), 0) ||
      !table.Create(*this, kTableName, kTableCacheBudget, true, false, 0, 0, false) || !Commit()) {
    table.Close();
    Close(false);
    return -6;
  }
  return 0;
}

// The table goes first so that its pending changes are in the database when the file is flushed;
// if it fails, the file is not flushed.
bool Resource::Commit() { return table.Flush() && Flush(false, true); }

bool Resource::Holds(uint32 id) {
  if (!IsFileOpen()) return false;
  return !table.Find(int32(id)).empty();
}

tq7PStream* Resource::ReadRecordData(uint32 id, uint32& format, int32& result) {
  if (!IsFileOpen()) {
    result = -7;
    return nullptr;
  }
  Table::iterator it = table.Find(int32(id));
  if (it.empty()) {
    result = -11;
    return nullptr;
  }
  // The bytes land in the member record, and the returned stream is that record's buffer. It
  // belongs to the Resource and holds this icon only until the next read from the same Resource.
  if (!table.ReadRecord(it, record, 0)) {
    result = -6;
    return nullptr;
  }
  format = record.GetFormat();
  result = 0;
  return &record.GetData();
}

int32 Resource::ImportIconFile(const tq7PWString& path, int keepOriginal) {
  if (!IsFileOpen()) return -7;
  // The file's own bytes, or the picture fitted into 256 x 256 and encoded
  // again; a file no image decoder takes is kept when it is a vector image.
  tq7POffscreen fitted;
  CIconImageLoader loader(&fitted);
  int32 result = -4;
  bool stored = false;
  if (loader.Load(path.GetString(), uint32(keepOriginal)) == 1) {
    tq7PBinMem& data = loader.GetData();
    data.SeekToBegin();
    // The data belongs to the loader, so the record has to be written before Release is called.
    result = table.AddRecord(data, loader.GetLength(), loader.GetKind());
    stored = true;
  }
  loader.Release();
  if (!stored) {
    // The extension decides only here, after the image loader has declined the file. Anything but
    // a .cvg file is refused with -4.
    if (!HasExtension(path, u"cvg")) return -4;
    result = table.AddRecordFromFile(path, kFormatCvg);
  }
  // An inserted record counts as imported only once it is committed; otherwise the caller gets -6
  // instead of the new id.
  if (result >= 0 && !Commit()) return -6;
  return result;
}

// ---------------------------------------------------------------------------
// Service

Service::~Service() {
  // The service owns its resources, and deleting each one closes its table and file.
  while (!m_Resources.empty()) {
    delete m_Resources.back();
    m_Resources.pop_back();
  }
}

bool Service::ReadOnlyOpen() const {
  if (m_Resources.empty()) return false;
  Resource* first = m_Resources[0];
  // The read-only resource is expected in front, so looking at the first entry is enough.
  return first->GetResId() == gReadOnlyResId && first->IsFileOpen();
}

Resource* Service::FindByResId(uint32 resId) const {
  // A binary search over half-open bounds. With ids 0, 10 and 11, looking for 11 tries position 1,
  // moves lo to 2 and finds it there. An unsorted list would make it miss resources.
  uint32 lo = 0, hi = m_Resources.size();
  while (lo < hi) {
    const uint32 mid = (lo + hi) / 2;
    const uint32 at = m_Resources[mid]->GetResId();
    if (at == resId) return m_Resources[mid];
    if (at < resId)
      lo = mid + 1;
    else
      hi = mid;
  }
  return nullptr;
}

Resource* Service::FindHolder(uint32 id) const {
  // The tables themselves are asked, not the resource bits of the id; if two hold the same id, the
  // earlier resource wins.
  for (uint32 i = 0; i < m_Resources.size(); ++i)
    if (m_Resources[i]->Holds(id)) return m_Resources[i];
  return nullptr;
}

int32 Service::OpenReadOnlyResource(const tq7PWString& path) {
  if (ReadOnlyOpen()) return -10;
  Resource* resource = new Resource(gReadOnlyResId);
  if (!resource) return -14;
  // It is listed before it is opened, so a failed Open has to take it out again before deleting
  // it.
  if (!m_Resources.push_front(resource)) {
    m_allocFailed = true;
    delete resource;
    return -14;
  }
  const int32 r = resource->Open(path);
  if (r != 0) {
    m_Resources.pop_front();
    delete resource;
    return r;
  }
  // Open may have replaced the id by the one in the file's header, so it is compared once more.
  if (m_Resources[0]->GetResId() != gReadOnlyResId)
    TQ7_LOG(TQ7_LOG_ERROR, "%s", "m_Resources.back()->GetResId() == gReadOnlyResId");
  return 0;
}

uint32 Service::RegisterResource(const tq7PWString& path) {
  // The number is used up even when opening fails. An existing file brings its own id from its
  // header, so the result can differ from this number.
  Resource* resource = new Resource(m_nextResId++);
  if (!resource) return 0xFFFFFFFFu;
  if (resource->Open(path) != 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "%s", "Error open RW Icon database");
    delete resource;
    return 0xFFFFFFFFu;
  }
  if (!m_Resources.push_back(resource)) {
    m_allocFailed = true;
    delete resource;
    return 0xFFFFFFFFu;
  }
  // Into place: before the first resource whose id is not lower.
  for (uint32 i = m_Resources.size() - 1; i > 0 && m_Resources[i - 1]->GetResId() > resource->GetResId(); --i) {
    // With 0, 10, 12 and a new 11 at the end, one exchange gives 0, 10, 11, 12. An equal id stays
    // in front of the new one.
    m_Resources[i] = m_Resources[i - 1];
    m_Resources[i - 1] = resource;
  }
  return resource->GetResId();
}

int32 Service::VerifyIcon(uint32 id) {
  if (!ReadOnlyOpen()) return -7;
  // Dropping the 18 index bits and masking off the loader type leaves the resource number: 2621443
  // gives 10. Only that resource is asked.
  Resource* resource = FindByResId((id >> 18) & 0xFFFu);
  if (!resource || !resource->Holds(id)) return -11;
  return 0;
}

int32 Service::GetIconCount() {
  if (!ReadOnlyOpen()) return -7;
  // The counts come from the files: their sum is kept within the result.
  uint64 count = 0;
  for (uint32 i = 0; i < m_Resources.size(); ++i) count += m_Resources[i]->table.GetRecordCount();
  return count > 0x7FFFFFFFu ? int32(0x7FFFFFFF) : int32(count);
}

int32 Service::GetIconIdAt(int32 position) {
  if (!ReadOnlyOpen() || position < 0) return -1;
  uint64 before = 0;
  for (uint32 i = 0; i < m_Resources.size(); ++i) {
    Table& table = m_Resources[i]->table;
    const uint64 count = table.GetRecordCount();
    // Positions run on through the resources. With 5 and 3 icons, position 6 falls in the second
    // table at rank 1, one step past its first record.
    if (uint64(position) < before + count) {
      Table::iterator it = table.Begin();
      for (uint64 rank = uint64(position) - before; rank && !it.empty(); --rank) it.Next();
      // The iterator may end before the header's record count is reached, which gives -1.
      return it.empty() ? -1 : it.key();
    }
    before += count;
  }
  return -1;
}

int32 Service::AddIcon(const IString& path, uint32 resId) {
  Resource* resource = FindByResId(resId);
  if (!resource) return -15;
  tq7PWString copy(path.GetBuffer(), path.GetLength());
  // An empty copy of a non-empty path means that the string could not be allocated.
  if (path.GetLength() && copy.IsEmpty()) return -14;
  return resource->ImportIconFile(copy, 0);
}

int32 Service::RemoveIcon(uint32 id) {
  if (!ReadOnlyOpen()) return -6;
  Resource* resource = FindHolder(id);
  if (!resource) return -11;
  // Icons of the read-only resource can be found but not removed.
  if (resource->GetResId() == gReadOnlyResId) return -4;
  Table::iterator it = resource->table.Find(int32(id));
  // Erasing leaves m_nextIndex alone, so later imports into this table go on with higher indices.
  if (it.empty() || !resource->table.Erase(it)) return -6;
  it.Release();
  return resource->Commit() ? 0 : -6;
}

int32 Service::Load(tq7POffscreen& image, const BaseIconImpl& icon) {
  if (!ReadOnlyOpen()) return -6;
  Resource* resource = FindHolder(icon.GetId());
  if (!resource) return -11;
  uint32 format = 0;
  int32 result = 0;
  tq7PStream* data = resource->ReadRecordData(icon.GetId(), format, result);
  if (!data) return result;
  // The same buffer that data points to, for the decoders that want memory and a length instead of
  // a stream.
  tq7PBinMem& bytes = resource->record.GetData();
  tq7POffscreen decoded;
  bool ok = false;
  const int32 depth = image.GetColorDepth(), type = image.GetColorType(), align = image.GetAlignment();
  switch (format) {
    case kFormatBmp:
      // Kind 0 holds the bytes of a BMP or of a GIF file.
      if (bytes.GetSize() >= 4 && std::memcmp(bytes.GetData(), "GIF8", 4) == 0)
        ok = LoadGIFFromMemory(static_cast<const uint8*>(bytes.GetData()), uint32(bytes.GetSize()), decoded,
                               tq7POffscreen::ptMemory, depth, type, align);
      else
        ok = LoadBMP(*data, decoded, tq7POffscreen::ptMemory, depth, type, align);
      break;
    case kFormatJpeg:
      // A 16-bit destination is decoded at 32 bits, and FitInto then converts it down.
      ok = LoadJPGFromMemory(bytes.GetData(), uint32(bytes.GetSize()), decoded, tq7POffscreen::ptMemory,
                             depth == 16 ? 32 : depth, type, align);
      break;
    case kFormatPng:
      ok = tq7LoadPNGFromMemory(bytes.GetData(), uint32(bytes.GetSize()), decoded, tq7POffscreen::ptMemory, depth,
                                type, align);
      break;
    case kFormatCvg: {
      // Vector images are drawn at 32 bits per pixel, then converted.
      const float size[2] = {float(image.GetWidth()), float(image.GetHeight())};
      CCVGMgr cvg;
      // At 32 bits the drawing goes straight into image at its full size, so FitInto is not
      // needed.
      if (depth == 32) return cvg.RenderCVG(image, *data, size) ? 0 : -6;
      if (!decoded.Create(image.GetWidth(), image.GetHeight(), 32, type, align) || !cvg.RenderCVG(decoded, *data, size))
        return -6;
      ok = true;
      break;
    }
    default:
      // Any other format byte, kFormatTga included, is answered with -4.
      return -4;
  }
  if (!ok) return -6;
  return FitInto(image, decoded);
}

int32 Service::GetSize(TSize& size, const IIcon& icon) {
  Resource* resource = FindHolder(icon.GetId());
  if (!resource) return -11;
  uint32 format = 0;
  int32 result = 0;
  if (!resource->ReadRecordData(icon.GetId(), format, result)) return -11;
  // Only vector records report a size here; a stored raster picture gives -4.
  if (format != kFormatCvg) return -4;
  return CvgSize(resource->record.GetData(), size) ? 0 : -11;
}

}  // namespace DB
}  // namespace Icon
}  // namespace tq7Api
