// The icon database files and the loaders through which icons become
// images.
//
// An icon database is a record database with one table "icons", keyed by
// the packed icon id. Its table header carries 22 bytes of its own: the
// magic "quiblo", version 1, a reserved word, the next record index and the
// resource id. A record is a format byte (0 BMP, 1 JPEG, 2 PNG, 4 TGA,
// 5 CVG), a uint32 size and that many bytes of a whole image file.
//
// Resource 0 is the read-only file shipped with the data; every other
// resource is a writable file of icons imported at run time. Writable files
// are changed through a working file and committed after every change, so a
// failed write keeps the previous content.
#pragma once
#include "Platform/Periphery/ApiString.h"
#include "Icon/IconHandles.h"
#include "Platform/Database/db_table.h"
#include "Platform/Imaging/Offscreen.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/stl/deque.h"

namespace tq7Api {
namespace Icon {

// Reads icon images of one loader type.
class ILoader : public tq7Alloc {
 public:
  virtual ~ILoader() {}
  // Fills image (its width, height and depth already set) with the icon; 0.
  virtual int32 Load(tq7POffscreen& image, const BaseIconImpl& icon) = 0;
  // Loads into work at colour's size and 32 bits per pixel, then splits it
  // into colour and mask.
  virtual int32 LoadWithMask(tq7POffscreen& work, tq7POffscreen& colour, tq7POffscreen& mask,
                             const BaseIconImpl& icon);
  // The icon's own size, where it has one.
  virtual int32 GetSize(TSize& size, const IIcon& icon) = 0;
};

// Icons read from the image file their handle names.
class CommonIconLoader : public ILoader {
 public:
  int32 Load(tq7POffscreen& image, const BaseIconImpl& icon) override;
  int32 GetSize(TSize& size, const IIcon& icon) override;
};

namespace DB {

enum : uint32 { gReadOnlyResId = 0, kFirstWritableResId = 10, kUserHeaderSize = 22 };
enum : uint32 { kFormatBmp = 0, kFormatJpeg = 1, kFormatPng = 2, kFormatTga = 4, kFormatCvg = 5 };

class RecordBase : public dbrecord {};

// A record as read for decoding: format, size and the bytes.
class ReadRecord : public RecordBase {
 public:
  bool read(tq7PStream& stream) override;
  bool write(tq7PStream&) override { return false; }
  uint8 GetFormat() const { return uint8(m_format); }
  uint32 GetSize() const { return m_size; }
  tq7PBinMem& GetData() { return m_data; }

 private:
  uint32 m_format = 0;
  uint32 m_size = 0;
  tq7PBinMem m_data;
};

// A record written from size bytes of a source stream at its position.
class WriteRecord : public RecordBase {
 public:
  WriteRecord(uint32 format, tq7PStream& source, uint32 size) : m_format(format), m_pSource(&source), m_size(size) {}
  bool read(tq7PStream&) override { return false; }
  bool write(tq7PStream& stream) override;

 private:
  uint32 m_format;
  tq7PStream* m_pSource;
  uint32 m_size;
  tq7PBinMem m_data;
};

class Table : public dbTable15 {
 public:
  enum : uint32 { kMaxIndex = 262144, kSpareDiskSpace = 102400 };
  explicit Table(uint32 resNumber) : m_resId(resNumber & 0xFFFu) {}

  uint32 GetHeaderExtSize() override { return kUserHeaderSize; }
  int WriteHeaderExt(tq7PStream& stream) override;
  int ReadHeaderExt(tq7PStream& stream) override;
  dbrecord* GetCopyRecord() override { return &m_record; }

  // The new icon id, -12 when the resource is full, -1 when the insertion
  // fails (the index is used up all the same).
  int32 AddRecord(tq7PStream& source, uint32 size, uint32 format);
  // The file's bytes as a record; -11 when the file cannot be read.
  int32 AddRecordFromFile(const tq7PWString& path, uint32 format);
  uint32 GetResId() const { return m_resId; }
  uint32 GetNextIndex() const { return m_nextIndex; }
  uint32 GetRecordCount() const { return Header().recordCount; }

 private:
  uint32 m_nextIndex = 0;
  uint32 m_resId;
  DB::ReadRecord m_record;
};

// One open icon database file.
class Resource : public dbDatabase, public tq7Alloc {
 public:
  explicit Resource(uint32 resNumber) : table(resNumber), m_writable(resNumber != gReadOnlyResId) {}
  ~Resource() override;

  // 0; -36 for a read-only file that is missing or does not open; -6 when
  // a writable file cannot be made.
  int32 Open(const tq7PWString& path);
  // The stream of the record's image bytes, or null with result set: -7
  // closed file, -11 no such record, -6 unreadable record.
  tq7PStream* ReadRecordData(uint32 id, uint32& format, int32& result);
  // Imports an image file; the new id or a negative code.
  int32 ImportIconFile(const tq7PWString& path, int keepOriginal);
  uint32 GetResId() const { return table.GetResId(); }
  bool IsFileOpen() const { return is_open() && table.IsOpen(); }
  bool Holds(uint32 id);
  // Commits the table and the file; false on failure.
  bool Commit();

  Table table;
  ReadRecord record;

 private:
  bool m_writable;
};

// The icon-database loader: the read-only resource first, then the
// writable ones in ascending resource id.
class Service : public ILoader {
 public:
  Service() = default;
  ~Service() override;
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  int32 OpenReadOnlyResource(const tq7PWString& path);
  // The new resource's id, or 0xFFFFFFFF.
  uint32 RegisterResource(const tq7PWString& path);
  int32 VerifyIcon(uint32 id);
  int32 GetIconCount();
  int32 GetIconIdAt(int32 position);
  int32 AddIcon(const IString& path, uint32 resId);
  int32 RemoveIcon(uint32 id);

  int32 Load(tq7POffscreen& image, const BaseIconImpl& icon) override;
  int32 GetSize(TSize& size, const IIcon& icon) override;

  uint32 GetResourceCount() const { return m_Resources.size(); }

 private:
  bool ReadOnlyOpen() const;
  Resource* FindByResId(uint32 resId) const;
  Resource* FindHolder(uint32 id) const;

  tq7std::deque<Resource*> m_Resources;
  bool m_allocFailed = false;
  uint32 m_nextResId = kFirstWritableResId;
};

}  // namespace DB
}  // namespace Icon
}  // namespace tq7Api
