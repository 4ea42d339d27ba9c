/*
 * Reads table files, plain or zlib-compressed, into lists of records. Open on a parser probes the
 * path, then ReadHeader checks the header and lists the entries; GetTable answers from the tables
 * already loaded or finds the entry by name and passes it to Load. Load runs ReadRecords, which
 * pulls records through a RecordSource, and then has CollectIds note the names that lead to the
 * table. The tables of a file share one stream and one inflater, so a read must seek first and
 * assume no position left by an earlier call.
 */
#include "TTS/ResourceFile.h"

#include <cstring>

#include "Platform/Files/FileUtils.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/System.h"

namespace {

// Sequential reader of table records: length-prefixed strings from the file
// stream, or NUL-terminated strings from inflated bytes. Never reads past
// the data it was given.
class RecordSource {
 public:
  // The stream or byte vector is borrowed and must outlive the reader. end is an absolute stream
  // position.
  RecordSource(tq7PStream& s, uint64 end) : m_stream(&s), m_end(end) {}
  explicit RecordSource(const std::vector<uint8>& data) : m_data(&data) {}

  // For a stream this is false at all times: there the caller counts records instead.
  bool AtEnd() const { return m_data && m_pos >= m_data->size(); }

  bool String(tq7PAString& out) {
    if (m_data) {
      const uint8* p = m_data->data();
      size_t n = m_data->size();
      // The search stops at the end of the data, so a string without its NUL fails and m_pos stays
      // put. From "ab\0c" the first call yields "ab" and moves m_pos to 3; the second finds no NUL
      // and returns false.
      const void* nul = m_pos < n ? std::memchr(p + m_pos, 0, n - m_pos) : nullptr;
      if (!nul) return false;
      size_t len = static_cast<const uint8*>(nul) - (p + m_pos);
      out.AssignN(reinterpret_cast<const char*>(p + m_pos), uint32(len));
      m_pos += len + 1;
      return true;
    }
    uint32 len = 0;
    if (m_stream->ReadUInt32(&len) != 1) return false;
    uint64 pos = m_stream->GetPosition();
    // Checked before the buffer is allocated, so a damaged length cannot ask for more than the
    // file still holds. With m_end 100 and pos 90, a len of 10 passes and 11 fails.
    if (pos > m_end || len > m_end - pos) return false;
    std::vector<char> buf(size_t(len) + 1, 0);
    if (len && m_stream->Read(buf.data(), len) != len) return false;
    out.AssignN(buf.data(), len);
    return true;
  }
  bool String(tq7PWString& out) {
    tq7PAString a;
    if (!String(a)) return false;
    if (a.IsEmpty()) {
      out = tq7PWString(u"");
    } else {
      out.AssignUTF8(a.GetString());
    }
    return true;
  }
  bool Byte(uint8& v) {
    if (m_data) {
      if (m_pos >= m_data->size()) return false;
      v = (*m_data)[m_pos++];
      return true;
    }
    return m_stream->ReadUInt8(&v) == 1;
  }

 private:
  tq7PStream* m_stream = nullptr;
  uint64 m_end = 0;
  const std::vector<uint8>* m_data = nullptr;
  size_t m_pos = 0;
};

// Largest inflated table accepted.
constexpr uint32 kMaxInflatedBytes = 64u << 20;

// Walks the records of one table. A compressed table may end with one 0xFF,
// which drops the record it interrupts; 0xFF anywhere else fails.
template <typename Table, typename ReadOne>
bool ReadRecords(CGenericResourceFile& file, const CGenericResourceFile::TTableEntry& entry, Table& table,
                 ReadOne readOne) {
  // The table may still hold records from an earlier load. ids stays empty until Load fills it
  // after a successful read.
  table.records.clear();
  table.ids.clear();
  bool ok = true;
  if (!file.IsCompressed()) {
    if (file.GetStream().Seek(entry.offset, 0) != 1) return false;
    RecordSource src(file.GetStream(), file.GetStream().GetSize());
    // In a plain file entry.size is a record count, so the only bound on bytes is the end of the
    // file.
    for (uint32 i = 0; i < entry.size && ok; ++i) {
      typename decltype(table.records)::value_type r;
      ok = readOne(src, r);
      if (ok) table.records.push_back(r);
    }
  } else {
    std::vector<uint8> data;
    if (!file.InflateTable(entry.offset, entry.size, data) || data.empty()) return false;
    // Valid UTF-8 has no 0xFF byte, so the mark cannot be confused with text. It is taken off
    // before the scan below, which then rejects one found anywhere else.
    bool ended = data.back() == 0xFF;
    if (ended) data.pop_back();
    if (std::memchr(data.data(), 0xFF, data.size())) {
      ok = false;
    } else {
      RecordSource src(data);
      while (ok && !src.AtEnd()) {
        typename decltype(table.records)::value_type r;
        // With two-string records, "a\0b\0c\0" followed by the mark gives one record: the second
        // gets "c", finds no other string and is dropped. Without the mark the same bytes fail the
        // whole table.
        if (readOne(src, r)) {
          table.records.push_back(r);
        } else if (ended) {
          break;  // the end mark cut this record
        } else {
          ok = false;
        }
      }
    }
  }
  // On an error the records read so far are thrown away, so no half-read table is left behind.
  if (!ok) table.records.clear();
  return ok;
}

// Eight characters, the count GetTable compares. With a three-letter code the name is 11 long, the
// most FindEntry takes.
const char* const kCountryPrefix = "COUNTRY-";

}  // namespace

// ---------------------------------------------------------------------------

CGenericResourceFile::CGenericResourceFile(const wchar* path) {
  TQ7_ASSERT_TEXT(path != nullptr, "pszFilePath != NULL");
  if (path) m_path.Assign(path);
}

CGenericResourceFile::~CGenericResourceFile() {
  m_stream.Close();
  ZLibStreamEnd(m_inflater);
}

// The fields must be read in file order: 4 bytes of magic, one each for the two version numbers
// and the compressed flag, any format bytes, then the two counts. Entries of 12 + 4 + 4 = 20 bytes
// follow, so a .pst header with 3 entries takes 10 + 60 = 70 bytes, as GetHeaderSize computes.
bool CGenericResourceFile::ReadHeader() {
  if (m_path.IsEmpty()) return false;
  if (!m_stream.Open(m_path.GetString(), 2, 0, 0) || m_stream.Seek(0, 0) != 1) return false;
  m_header.reset(NewHeader());
  CGenericResourceFileHeader& h = *m_header;
  if (m_stream.ReadUInt32(&h.magic) != 1 || h.magic != Magic()) return false;
  if (m_stream.ReadUInt8(&h.versionMajor) != 1 || h.versionMajor != 1) return false;
  if (m_stream.ReadUInt8(&h.versionMinor) != 1 || h.versionMinor != 5) return false;
  if (m_stream.ReadUInt8(&h.compressed) != 1 || h.compressed > 1) return false;
  // A .pst file has its alphabet byte here, a .ast file nothing. Skipping the call would shift
  // both counts of a .pst file by one byte.
  if (!ReadFormatBytes(h)) return false;
  if (m_stream.ReadUInt8(&h.entryCount) != 1) return false;
  if (m_stream.ReadUInt8(&h.tableCount) != 1) return false;
  m_compressed = h.compressed == 1;
  if (m_compressed && !ZLibStreamBegin(m_inflater, false)) return false;
  h.entries.reserve(h.entryCount);
  for (uint32 i = 0; i < h.entryCount; ++i) {
    TTableEntry e;
    if (m_stream.Read(e.name, 12) != 12 || m_stream.ReadUInt32(&e.offset) != 1 ||
        m_stream.ReadUInt32(&e.size) != 1) {
      h.entries.clear();
      return false;
    }
    h.entries.push_back(e);
  }
  return true;
}

bool CGenericResourceFile::InflateTable(uint32 offset, uint32 size, std::vector<uint8>& out) {
  out.clear();
  uint64 fileSize = m_stream.GetSize();
  // Widened to 64 bits because a 32-bit sum can wrap: 0xFFFFFFF0 + 0x20 would come out as 0x10 and
  // pass.
  if (uint64(offset) + size > fileSize) return false;
  if (m_stream.Seek(offset, 0) != 1) return false;
  std::vector<uint8> packed(size);
  if (size && m_stream.Read(packed.data(), size) != size) return false;
  // Each table is a complete zlib stream of its own, so the inflater is begun anew for each one.
  if (!ZLibStreamBegin(m_inflater, false)) return false;
  tq7PBinMem inflated;
  uint32 consumed = size;
  // The table holds the whole stream: one that stops short of its end is damaged.
  if (!ZLibStreamInflateToStream(m_inflater, packed.data(), consumed, inflated) || !ZLibStreamEnded(m_inflater))
    return false;
  if (inflated.GetSize() > kMaxInflatedBytes) return false;
  out.assign(inflated.GetData(), inflated.GetData() + inflated.GetSize());
  return true;
}

bool CPSTFile::ReadFormatBytes(CGenericResourceFileHeader& h) {
  auto& ph = static_cast<TPSTFileHeader&>(h);
  if (m_stream.ReadUInt8(&ph.format) != 1) return false;
  return ph.format >= 2 && ph.format <= 4;
}

void CPSTFile::TPSTFileHeader::Print(tq7PWString& out) const {
  const char* fmt = format == 2 ? "X-SAMPA" : format == 4 ? "LH+" : "NOT_SUPPORTED";
  tq7PAString a;
  a.Format(
      "PST file header:\n\tVersion major: %d\n\tVersion minor: %d\n\tCompressed: %s\n\tFormat: %s\n\tEntry "
      "count: %d\n\tTable count: %d\n\tTotal header size (bytes): %d\n\t",
      versionMajor, versionMinor, compressed ? "true" : "false", fmt, entryCount, tableCount,
      int32(GetHeaderSize()));
  out.AssignUTF8(a.GetString());
}

void CASTFile::TASTFileHeader::Print(tq7PWString& out) const {
  tq7PAString a;
  a.Format(
      "AST file header:\n\tVersion major: %d\n\tVersion minor: %d\n\tCompressed: %s\n\tEntry count: %d\n\tTable "
      "count: %d\n\tTotal header size (bytes): %d\n\t",
      versionMajor, versionMinor, compressed ? "true" : "false", entryCount, tableCount, int32(GetHeaderSize()));
  out.AssignUTF8(a.GetString());
}

void CPSTFile::TPSTTranslationTable::Print(tq7PWString& out) const {
  tq7PAString a;
  a.Format("Table:\n\tID count: %d\n\tRecord count: %d\n", int32(ids.size()), int32(records.size()));
  out.AssignUTF8(a.GetString());
}

void CASTFile::TASTTranslationTable::Print(tq7PWString& out) const {
  tq7PAString a;
  a.Format("Table:\n\tLang count: %d\n\tRecord count: %d\n", int32(ids.size()), int32(records.size()));
  out.AssignUTF8(a.GetString());
}

// ---------------------------------------------------------------------------

CGenericResourceFileParser::CGenericResourceFileParser(const wchar* p) {
  TQ7_ASSERT_TEXT(p != nullptr, "pszFilePath != NULL");
  if (p) path.Assign(p);
}

namespace {
// Entry names are at most 12 bytes, not always NUL-terminated.
tq7PAString EntryName(const CGenericResourceFile::TTableEntry& e) {
  return tq7PAString(e.name, uint32(strnlen(e.name, sizeof e.name)));
}
}  // namespace

bool CGenericResourceFileParser::FindEntry(const CGenericResourceFile::CGenericResourceFileHeader& header,
                                           const char* name, CGenericResourceFile::TTableEntry& entry) {
  if (std::strlen(name) > 11) return false;
  for (const auto& e : header.entries) {
    if (TQ7StrICmpA(EntryName(e).GetString(), name) == 0) {
      if (e.offset == 0 || e.size == 0) return false;
      entry = e;
      return true;
    }
  }
  return false;
}

void CGenericResourceFileParser::CollectIds(const CGenericResourceFile::CGenericResourceFileHeader& header,
                                            uint32 offset, std::vector<tq7PAString>& ids) {
  for (const auto& e : header.entries) {
    // Several names may point at one table. Recording them all lets a later request under another
    // name find it in loadedTables without reading the file again.
    if (e.offset == offset) {
      TQ7_ASSERT_TEXT(e.offset != 0, "(*it).offset != 0");
      ids.push_back(EntryName(e));
    }
  }
}

bool CGenericResourceFileParser::HasId(const std::vector<tq7PAString>& ids, const char* name) {
  for (const auto& id : ids) {
    if (TQ7StrICmpA(id.GetString(), name) == 0) return true;
  }
  return false;
}

namespace {
template <typename FileT>
bool OpenFile(const tq7PWString& path, std::shared_ptr<FileT>& file) {
  if (path.IsEmpty()) return false;
  // The probe leaves file untouched when the path cannot be opened. Past it the old file is
  // replaced, whatever ReadHeader returns.
  tq7PBinFile probe;
  if (!probe.Open(path.GetString(), 2, 0, 0)) return false;
  probe.Close();
  file = std::make_shared<FileT>(path.GetString());
  return file->ReadHeader();
}

// Parser is really the shared_ptr type of the file. It appears only through element_type, which a
// compiler cannot deduce, so callers must spell it out; the other two types are deduced.
template <typename Parser, typename TableT, typename LoadFn>
bool FindOrLoad(const std::shared_ptr<typename Parser::element_type>& file,
                std::vector<std::shared_ptr<TableT>>& loaded, const char* name, std::shared_ptr<TableT>& table,
                LoadFn load) {
  if (!file || !file->IsOpen() || !file->GetHeader()) return false;
  for (auto& t : loaded) {
    for (const auto& id : t->ids) {
      if (TQ7StrICmpA(id.GetString(), name) == 0) {
        table = t;
        return true;
      }
    }
  }
  return load(table);
}
}  // namespace

CPSTFileParser::~CPSTFileParser() {
  // GetFile hands out shared pointers, so the file object can outlive the parser; its stream is
  // closed here regardless.
  if (file) file->GetStream().Close();
  loadedTables.clear();
  file.reset();
}

bool CPSTFileParser::Open(TQ7::TTS::TFormat) { return OpenFile(path, file); }

void CPSTFileParser::PrintHeader(tq7PWString& out) {
  if (file && file->GetHeader()) file->GetHeader()->Print(out);
}

bool CPSTFileParser::Load(const CGenericResourceFile::TTableEntry& entry, CPSTFile::TPSTTranslationTable& table) {
  bool ok = ReadRecords(*file, entry, table, [](RecordSource& src, CPSTFile::TRecord& r) {
    return src.String(r.key) && src.String(r.value);
  });
  if (!ok) return false;
  CollectIds(*file->GetHeader(), entry.offset, table.ids);
  return true;
}

bool CPSTFileParser::GetTable(const char* id, std::shared_ptr<CPSTFile::TPSTTranslationTable>& table) {
  if (!id) return false;
  return FindOrLoad<std::shared_ptr<CPSTFile>>(file, loadedTables, id, table, [&](auto& t) {
    CGenericResourceFile::TTableEntry e;
    if (!FindEntry(*file->GetHeader(), id, e)) return false;
    if (!t) t = std::make_shared<CPSTFile::TPSTTranslationTable>();
    if (!Load(e, *t)) return false;
    loadedTables.push_back(t);
    return true;
  });
}

CASTFileParser::~CASTFileParser() {
  if (file) file->GetStream().Close();
  loadedTables.clear();
  file.reset();
}

bool CASTFileParser::Open() { return OpenFile(path, file); }

void CASTFileParser::PrintHeader(tq7PWString& out) {
  if (file && file->GetHeader()) file->GetHeader()->Print(out);
}

bool CASTFileParser::Load(const CGenericResourceFile::TTableEntry& entry, bool country,
                          CASTFile::TASTTranslationTable& table) {
  // Country records are two strings; the others add a position byte. The country flag must match
  // the table, or strings and position bytes get out of step. Country records keep position 0,
  // which NormalizeName does not look at.
  bool ok = ReadRecords(*file, entry, table, [country](RecordSource& src, CASTFile::TRecord& r) {
    if (!src.String(r.abbreviation) || !src.String(r.expansion)) return false;
    r.position = 0;
    return country || src.Byte(r.position);
  });
  if (!ok) return false;
  CollectIds(*file->GetHeader(), entry.offset, table.ids);
  return true;
}

bool CASTFileParser::GetTable(const char* id, std::shared_ptr<CASTFile::TASTTranslationTable>& table) {
  if (!id) return false;
  tq7PAString name;
  // Length alone selects the country form: "USA" becomes "COUNTRY-USA", while "eng-USA" has 7
  // characters and stays as it is.
  if (std::strlen(id) == 3) {
    name.Assign(kCountryPrefix);
    name.Append(id);
  } else {
    name.Assign(id);
  }
  const bool country = TQ7StrNICmpA(name.GetString(), kCountryPrefix, 8) == 0;
  return FindOrLoad<std::shared_ptr<CASTFile>>(file, loadedTables, name.GetString(), table, [&](auto& t) {
    CGenericResourceFile::TTableEntry e;
    if (!FindEntry(*file->GetHeader(), name.GetString(), e)) return false;
    if (!t) t = std::make_shared<CASTFile::TASTTranslationTable>();
    if (!Load(e, country, *t)) return false;
    loadedTables.push_back(t);
    return true;
  });
}
