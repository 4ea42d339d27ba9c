// The speech front end's resource files: abbreviation tables (".ast") and
// phonetic translation tables (".pst"). A file starts with a header listing
// named entries; each entry points at one table, loaded on first request
// and kept by the parser.
#pragma once
#include <memory>
#include <vector>

#include "Platform/DString.h"
#include "Platform/Streams/Compression.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

namespace TQ7 {
namespace TTS {
// Phonetic alphabets (also the alphabet byte of a phonetic file header).
enum TFormat : uint8 { FORMAT_XSAMPA = 2, FORMAT_UNSUPPORTED3 = 3, FORMAT_LHP = 4 };
}  // namespace TTS
}  // namespace TQ7

class CGenericResourceFile : public tq7Alloc {
 public:
  struct TTableEntry {
    char name[12];
    uint32 offset;
    uint32 size;  // records (plain file) or compressed bytes
  };

  class CGenericResourceFileHeader : public tq7Alloc {
   public:
    virtual ~CGenericResourceFileHeader() {}
    virtual uint32 GetHeaderSize() const = 0;
    virtual void Print(tq7PWString& out) const = 0;

    uint32 magic = 0;
    uint8 versionMajor = 0;
    uint8 versionMinor = 0;
    uint8 compressed = 0;
    uint8 entryCount = 0;
    uint8 tableCount = 0;
    std::vector<TTableEntry> entries;
  };

  template <typename R>
  class TTranslationTable : public tq7Alloc {
   public:
    virtual ~TTranslationTable() {}
    virtual void Print(tq7PWString&) const {}
    uint32 GetRecordsCount() const { return uint32(records.size()); }
    const R& GetRecord(uint32 index) const;

    std::vector<tq7PAString> ids;
    std::vector<R> records;
  };

  explicit CGenericResourceFile(const wchar* path);
  virtual ~CGenericResourceFile();

  bool ReadHeader();
  bool IsOpen() { return m_stream.IsOpen(); }
  tq7PStream& GetStream() { return m_stream; }
  std::shared_ptr<CGenericResourceFileHeader> GetHeader() const { return m_header; }
  bool IsCompressed() const { return m_compressed; }

  // The raw bytes of a table: the inflated data of a compressed file, else
  // nothing (plain tables are read from the stream). False on any failure.
  bool InflateTable(uint32 offset, uint32 size, std::vector<uint8>& out);

 protected:
  virtual uint32 Magic() const = 0;
  virtual CGenericResourceFileHeader* NewHeader() const = 0;
  // Reads the format bytes between the compressed flag and the entry count.
  virtual bool ReadFormatBytes(CGenericResourceFileHeader&) { return true; }

  tq7PWString m_path;
  tq7PBinFile m_stream;
  tq7PZStream m_inflater = nullptr;
  std::shared_ptr<CGenericResourceFileHeader> m_header;
  bool m_compressed = false;
};

template <typename R>
const R& CGenericResourceFile::TTranslationTable<R>::GetRecord(uint32 index) const {
  // Never destroyed: its strings would go back to the memory manager after
  // it has gone at exit.
  static const R* none = new R();
  if (index >= records.size()) return *none;
  return records[index];
}

class CPSTFile : public CGenericResourceFile {
 public:
  enum : uint32 { kMagic = 0x54535024u };
  struct TRecord {
    tq7PWString key;
    tq7PAString value;
  };
  class TPSTFileHeader : public CGenericResourceFileHeader {
   public:
    uint32 GetHeaderSize() const override { return 10 + 20 * uint32(entryCount); }
    void Print(tq7PWString& out) const override;
    uint8 format = 0;
  };
  class TPSTTranslationTable : public TTranslationTable<TRecord> {
   public:
    void Print(tq7PWString& out) const override;
  };
  explicit CPSTFile(const wchar* path) : CGenericResourceFile(path) {}

 protected:
  uint32 Magic() const override { return kMagic; }
  CGenericResourceFileHeader* NewHeader() const override { return new TPSTFileHeader; }
  bool ReadFormatBytes(CGenericResourceFileHeader& h) override;
};

class CASTFile : public CGenericResourceFile {
 public:
  enum : uint32 { kMagic = 0x52424124u };
  struct TRecord {
    tq7PWString abbreviation;
    tq7PWString expansion;
    uint8 position = 0;  // '#' any word, 'P' first word only, 'F' not the first
  };
  class TASTFileHeader : public CGenericResourceFileHeader {
   public:
    uint32 GetHeaderSize() const override { return 9 + 20 * uint32(entryCount); }
    void Print(tq7PWString& out) const override;
  };
  class TASTTranslationTable : public TTranslationTable<TRecord> {
   public:
    void Print(tq7PWString& out) const override;
  };
  explicit CASTFile(const wchar* path) : CGenericResourceFile(path) {}

 protected:
  uint32 Magic() const override { return kMagic; }
  CGenericResourceFileHeader* NewHeader() const override { return new TASTFileHeader; }
};

class CGenericResourceFileParser : public tq7Alloc {
 public:
  explicit CGenericResourceFileParser(const wchar* path);
  virtual ~CGenericResourceFileParser() {}
  virtual void PrintHeader(tq7PWString& out) = 0;

 protected:
  // Finds the entry named `name` (ASCII case ignored); false when none or
  // when its offset or size is 0.
  static bool FindEntry(const CGenericResourceFile::CGenericResourceFileHeader& header, const char* name,
                        CGenericResourceFile::TTableEntry& entry);
  static void CollectIds(const CGenericResourceFile::CGenericResourceFileHeader& header, uint32 offset,
                         std::vector<tq7PAString>& ids);
  static bool HasId(const std::vector<tq7PAString>& ids, const char* name);

  tq7PWString path;
};

class CPSTFileParser : public CGenericResourceFileParser {
 public:
  explicit CPSTFileParser(const wchar* p) : CGenericResourceFileParser(p) {}
  ~CPSTFileParser() override;
  bool Open(TQ7::TTS::TFormat format);
  std::shared_ptr<CPSTFile> GetFile() const { return file; }
  bool GetTable(const char* id, std::shared_ptr<CPSTFile::TPSTTranslationTable>& table);
  void PrintHeader(tq7PWString& out) override;

 private:
  bool Load(const CGenericResourceFile::TTableEntry& entry, CPSTFile::TPSTTranslationTable& table);
  std::shared_ptr<CPSTFile> file;
  std::vector<std::shared_ptr<CPSTFile::TPSTTranslationTable>> loadedTables;
};

class CASTFileParser : public CGenericResourceFileParser {
 public:
  explicit CASTFileParser(const wchar* p) : CGenericResourceFileParser(p) {}
  ~CASTFileParser() override;
  bool Open();
  std::shared_ptr<CASTFile> GetFile() const { return file; }
  // A 3-letter id names the country table "COUNTRY-" + id.
  bool GetTable(const char* id, std::shared_ptr<CASTFile::TASTTranslationTable>& table);
  void PrintHeader(tq7PWString& out) override;

 private:
  bool Load(const CGenericResourceFile::TTableEntry& entry, bool country, CASTFile::TASTTranslationTable& table);
  std::shared_ptr<CASTFile> file;
  std::vector<std::shared_ptr<CASTFile::TASTTranslationTable>> loadedTables;
};
