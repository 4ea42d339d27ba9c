/*
 * Turns the bytes of a language file into an offset array and a character array, and answers
 * look-ups with pointers into the latter. Load runs VerifyHeader, ReadHeader and LoadTable in that
 * order, each starting where the checks before it allow; LoadTable can also be called alone by a
 * caller that has read the header itself. An empty character array stands for "no table". Returned
 * text pointers into the table last until the next Clear or load.
 */
#include "Engine/StringRes/LanguageFile.h"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "Platform/Logger.h"

namespace {

constexpr char kSignature[8] = {'T', 'Q', '7', '-', 'L', 'A', 'N', 'G'};
// Signature, two version bytes and four 32-bit values: 26 bytes.
constexpr size_t kFixedHeaderBytes = 8 + 2 + 4 * 4;
constexpr size_t kCodeBytes = 16;
const wchar kFallback[] = u"ERROR";
const wchar kEmpty[] = u"";

// Assembled byte by byte, because the header's 32-bit fields start at offset 10 and are not
// aligned; the result does not depend on the machine's byte order.
uint32 U32(const uint8* p) { return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24; }
uint16 U16(const uint8* p) { return uint16(p[0] | p[1] << 8); }

bool IsSpace(wchar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string Trim(const std::u16string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

}  // namespace

const wchar* CLanguageFile::PlaceholderText() { return kFallback; }

int32 CLanguageFile::VerifyHeader(const uint8* data, size_t size, int32 expectedUiCount,
                                  uint32 expectedUiCheck, int32* uiCount, uint32* uiCheck) {
  if (size < 8 || std::memcmp(data, kSignature, 8) != 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "TQ7-LANG signature not found");
    return 0;
  }
  if (size < kFixedHeaderBytes) {
    TQ7_LOG(TQ7_LOG_ERROR, "TQ7-LANG signature not found");
    return 0;
  }
  const int32 major = data[8], minor = data[9];
  const int32 engineCount = int32(U32(data + 10));
  const uint32 engineCheck = U32(data + 14);
  const int32 foundUiCount = int32(U32(data + 18));
  const uint32 foundUiCheck = U32(data + 22);
  // Written before the remaining checks, but after the signature and size tests: a file refused by
  // those leaves both outputs untouched, so callers should initialise them.
  if (uiCount) *uiCount = foundUiCount;
  if (uiCheck) *uiCheck = foundUiCheck;
  if (major != 1 || minor != 4) {
    TQ7_LOG(TQ7_LOG_ERROR, "Version %d.%d not supported. Must be 1.4", major, minor);
    return 0;
  }
  if (engineCount != TQ7::TTS::kEngineStringCount) {
    TQ7_LOG(TQ7_LOG_ERROR, "Expected %d strings for engine, found %d", TQ7::TTS::kEngineStringCount, engineCount);
    return 0;
  }
  if (engineCheck != TQ7::TTS::kEngineStringCheck) {
    TQ7_LOG(TQ7_LOG_ERROR, "Expected CRC=%d for engine, found %d", int32(TQ7::TTS::kEngineStringCheck),
            int32(engineCheck));
    return 0;
  }
  // An expected count of 0 accepts whatever the file holds; the check value below works the same
  // way.
  if (expectedUiCount != 0 && expectedUiCount != foundUiCount) {
    TQ7_LOG(TQ7_LOG_ERROR, "Expected %d strings for UI, found %d", expectedUiCount, foundUiCount);
    return 0;
  }
  if (expectedUiCheck != 0 && expectedUiCheck != foundUiCheck) {
    TQ7_LOG(TQ7_LOG_ERROR, "Expected CRC=%d for UI, found %d", int32(expectedUiCheck), int32(foundUiCheck));
    return 0;
  }
  return major * 256 + minor;
}

// Tests neither signature nor version, so VerifyHeader has to pass first. On failure the header
// may already be partly filled, which is why Load reads into a local one.
size_t CLanguageFile::ReadHeader(const uint8* data, size_t size, THeader& header) {
  if (size < kFixedHeaderBytes + kCodeBytes + 2) return 0;
  header.versionMajor = data[8];
  header.versionMinor = data[9];
  header.engineCount = int32(U32(data + 10));
  header.engineCheck = U32(data + 14);
  header.uiCount = int32(U32(data + 18));
  header.uiCheck = U32(data + 22);
  size_t pos = kFixedHeaderBytes;
  for (uint32& c : header.code) {
    c = U32(data + pos);
    pos += 4;
  }
  const int16 n = int16(U16(data + pos));
  pos += 2;
  // The length is signed, so stored values from 0x8000 up turn negative and fail here. At least 44
  // bytes are known to exist, so the subtraction cannot wrap.
  if (n < 1 || n > 255 || size - pos < size_t(n) * 2) return 0;
  header.name.clear();
  for (int16 i = 0; i < n; ++i) header.name.push_back(wchar(U16(data + pos + 2 * size_t(i))));
  if (header.name.back() != 0) return 0;
  // The stored length counts the terminator: "English" is stored as 8 units, 7 remain, and the
  // header takes 44 + 16 = 60 bytes.
  header.name.pop_back();
  return pos + size_t(n) * 2;
}

void CLanguageFile::Clear() {
  m_offsets.clear();
  m_chars.clear();
}

bool CLanguageFile::Load(const uint8* data, size_t size, int32 expectedUiCount, uint32 expectedUiCheck) {
  Clear();
  if (!VerifyHeader(data, size, expectedUiCount, expectedUiCheck, nullptr, nullptr)) return false;
  THeader header;
  size_t pos = ReadHeader(data, size, header);
  if (pos == 0 || size - pos < 12) {
    TQ7_LOG(TQ7_LOG_ERROR, "while uncompressing data");
    return false;
  }
  // Kept before unpacking, so if LoadTable then fails, the header describes the file just tried
  // while HasTable is false.
  m_header = header;
  const uint32 entries = U32(data + pos), a = U32(data + pos + 4), b = U32(data + pos + 8);
  pos += 12;
  return LoadTable(entries, a, b, data + pos, size - pos);
}

bool CLanguageFile::LoadTable(uint32 entryCount, uint32 countA, uint32 countB, const uint8* packed,
                              size_t packedSize) {
  Clear();
  // The sums are done in 64 bits, so counts near the 32-bit limit cannot wrap to a small size and
  // slip past the checks below.
  const uint64 entries = entryCount;
  const uint64 units = uint64(countA) + countB;
  const uint64 expected = 4 * entries + 2 * units;
  // zlib cannot expand a stream by more than about 1032 times.
  if (packedSize == 0 || units == 0 || expected > TQ7::TTS::kMaxLanguageTableBytes ||
      expected > uint64(packedSize) * 1032 + 64) {
    TQ7_LOG(TQ7_LOG_ERROR, "while uncompressing data");
    return false;
  }
  // The spare byte exposes streams that are too long. With 2 entries and 6 units, 20 bytes are
  // expected and 21 offered: one byte too many gives got = 21, and more makes uncompress fail.
  std::vector<uint8> table(size_t(expected) + 1);
  uLongf got = uLongf(table.size());
  if (uncompress(table.data(), &got, packed, uLong(packedSize)) != Z_OK || got != expected) {
    TQ7_LOG(TQ7_LOG_ERROR, "while uncompressing data");
    return false;
  }
  std::vector<uint32> offsets(static_cast<size_t>(entries));
  for (size_t i = 0; i < offsets.size(); ++i) offsets[i] = U32(table.data() + 4 * i);
  std::vector<wchar> chars(static_cast<size_t>(units));
  const uint8* c = table.data() + 4 * entries;
  for (size_t i = 0; i < chars.size(); ++i) chars[i] = wchar(U16(c + 2 * i));
  // A final 0 unit guarantees that text starting at any offset inside the block is terminated, so
  // GetString needs to check only the offset.
  if (chars.back() != 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "while uncompressing data");
    return false;
  }
  m_offsets.swap(offsets);
  m_chars.swap(chars);
  return true;
}

bool CLanguageFile::LoadFile(const char* path, int32 expectedUiCount, uint32 expectedUiCheck) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A path that cannot be opened ends here, with the old table dropped and no log line.
  if (!in.eof() && !in) {
    Clear();
    return false;
  }
  if (!Load(bytes.data(), bytes.size(), expectedUiCount, expectedUiCheck)) {
    TQ7_LOG(TQ7_LOG_ERROR, "while reading %s", path);
    return false;
  }
  return true;
}

const wchar* CLanguageFile::GetString(uint32 entry) const {
  if (m_chars.empty()) return kFallback;
  if (entry >= m_offsets.size() || m_offsets[entry] >= m_chars.size()) return kEmpty;
  return m_chars.data() + m_offsets[entry];
}

// Id 5 reads entry 1213 and id 1000001 reads entry 1. Entry 0 is out of reach here and needs
// GetString.
const wchar* CLanguageFile::GetLocalizedString(uint32 id) const {
  if (id <= 1000000u) return GetString(id + uint32(TQ7::TTS::kEngineStringCount));
  return GetString(id - 1000000u);
}

std::vector<std::u16string> CLanguageFile::ReadExcludedNames(const uint8* data, size_t size) {
  std::vector<std::u16string> names;
  std::u16string line;
  auto finish = [&names](const std::u16string& text) {
    size_t b = 0;
    while (b < text.size() && IsSpace(text[b])) ++b;
    if (text.find(u';', b) == std::u16string::npos) return;
    std::vector<std::u16string> fields;
    size_t start = b;
    // Runs one step past the last character to close the final field. Empty fields are not
    // counted: "x;|| b.langz |y" has "b.langz" as its second field after trimming.
    for (size_t i = b; i <= text.size(); ++i) {
      if (i == text.size() || text[i] == u'|') {
        if (i > start) fields.push_back(text.substr(start, i - start));
        start = i + 1;
      }
    }
    if (fields.size() >= 2) {
      std::u16string name = Trim(fields[1]);
      if (!name.empty()) names.push_back(name);
    }
  };
  size_t i = 0;
  // Skips the byte-order mark, which would otherwise become part of the first line. The loop then
  // takes whole pairs, ignoring an odd last byte.
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) i = 2;
  for (; i + 1 < size; i += 2) {
    const wchar c = wchar(U16(data + i));
    if (c == u'\r' || c == u'\n') {
      finish(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  // The last line may lack a line break. The empty lines that CR LF pairs produce are dropped by
  // finish, as they hold no ';'.
  finish(line);
  return names;
}
