// File bundles: many named sections in one read-only file, found by a hash
// of their name through an in-memory table of contents. Section readers are
// read-only streams sharing the bundle's buffered file.
//
// Layout (little-endian): 64 leading bytes; "BD"; uint16 section count N;
// uint16 reserved; uint64 end offset (just past the last section's data);
// N entries {uint32 name hash, uint64 section offset} ascending by hash.
// A section: uint32 name length L, L name bytes, then its data up to the
// next entry's offset (the end offset for the last entry).
#pragma once
#include "Platform/DString.h"
#include "Platform/Files/BuffBinFile.h"

// One file shared by a bundle and its readers through a reference count;
// the last holder destroys the file.
class TSharedFile {
 public:
  TSharedFile() : m_pRefCount(nullptr), m_pFile(nullptr) {}
  // Takes the file with a count of 1; null when the counter cannot be made
  // (the file is then destroyed).
  static bool Make(TSharedFile& out, tq7PBuffBinFile* file);
  TSharedFile(const TSharedFile& other);
  TSharedFile& operator=(const TSharedFile& other);
  ~TSharedFile() { Release(); }
  void Release();
  tq7PBuffBinFile* GetFile() const { return m_pFile; }
  int32 GetCount() const { return m_pRefCount ? *m_pRefCount : 0; }

 private:
  int32* m_pRefCount;
  tq7PBuffBinFile* m_pFile;
};

class CFileReader : public tq7PStream {
 public:
  CFileReader(const TSharedFile& file, int64 start, int64 size);
  ~CFileReader() override;

  void Close() override;
  uint64 GetSize() override;
  uint32 SetSize(uint64 size) override;
  // Origin 2 counts the offset backwards from the section's end.
  uint32 Seek(int64 offset, int origin) override;
  uint32 SeekToBegin() override { return Seek(0, 0); }
  uint32 SeekToEnd() override { return Seek(0, 2); }
  uint64 GetPosition() override;
  uint32 Skip(int64 offset) override { return Seek(offset, 1); }
  uint32 Read(void* buffer, uint32 count) override;
  uint32 Write(const void* buffer, uint32 count) override;
  uint32 ReadString(char* buffer, uint32 capacity) override;
  uint32 ReadString(wchar* buffer, uint32 capacity) override;
  using tq7PStream::ReadString;
  uint32 WriteString(const char* text) override;
  uint32 WriteString(const wchar* text) override;
  uint32 WriteString(const tq7PAString& text) override;
  uint32 WriteString(const tq7PWString& text) override;
  uint32 CopyTo(tq7PStream& destination, uint64 sourcePos, uint64 destinationPos,
                uint32 count) override;
  uint32 CopyFrom(tq7PStream& source, uint64 sourcePos, uint64 destinationPos,
                  uint32 count) override;
  bool IsOpen() override;
  int GetStreamType() override { return TQ7_STREAM_SECTION; }

  int64 GetStart() const { return m_start; }

 private:
  bool HasFile();

  TSharedFile m_sharedFile;
  int64 m_start;
  int64 m_size;
  int64 m_current;
};

class CFileBundle : public tq7Alloc {
 public:
  enum { kHeaderOffset = 64, kEntrySize = 12, kBufferSize = 0x4000 };

  CFileBundle();
  virtual ~CFileBundle();
  CFileBundle(const CFileBundle&) = delete;
  CFileBundle& operator=(const CFileBundle&) = delete;

  uint32 Open(const wchar* path);
  void Close();
  bool IsOpen();
  // A new reader (the caller's) of the section of that name, or null. Of
  // entries with the same hash, the one whose stored name is name.
  CFileReader* FindSection(const char* name);
  // A new reader of the entry's section; null for an entry whose name or
  // data lie outside its place in the file.
  CFileReader* OpenSection(uint32 index);
  tq7PAString GetSectionName(uint32 index);
  uint16 GetSectionCount() const { return m_count; }
  const wchar* GetPath() const { return m_path.GetString(); }
  tq7PBuffBinFile* GetFile() const { return m_pSharedFile ? m_pSharedFile->GetFile() : nullptr; }

  // h = h x 31 + c over the name's bytes taken as signed.
  static uint32 HashName(const char* name);

 private:
  struct TEntry {
    uint32 hash;
    uint64 offset;
  };
  bool IsUsable();
  // The section's byte range [offset, end) and its name length; false when
  // the entry is inconsistent with the file.
  bool GetSectionRange(uint32 index, uint64& offset, uint64& end, uint32& nameLength);
  void ReleaseFile();

  TEntry* m_toc;
  uint16 m_count;
  uint16 m_reserved;
  TSharedFile* m_pSharedFile;
  tq7PWString m_path;
  uint64 m_endOffset;
};
