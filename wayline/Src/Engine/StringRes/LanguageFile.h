// Language files (".langz"): a header naming the language and the string
// sets it was made for, then one zlib stream holding the string table
// (uint32 offsets followed by the UTF-16 character block). Every size read
// from the file is checked before use; look-ups are bounded.
#pragma once
#include <string>
#include <vector>

#include "Platform/TQ7Types.h"

namespace TQ7 {
namespace TTS {
// The engine's own string set: the count and check value every language
// file must carry. Shared by the engine and the tests' file writer.
constexpr int32 kEngineStringCount = 1208;
constexpr uint32 kEngineStringCheck = 0x2F6A41C3u;
// Unpacked tables above this size are refused.
constexpr uint64 kMaxLanguageTableBytes = 64ull << 20;
}  // namespace TTS
}  // namespace TQ7

class CLanguageFile {
 public:
  struct THeader {
    uint8 versionMajor = 0;
    uint8 versionMinor = 0;
    int32 engineCount = 0;
    uint32 engineCheck = 0;
    int32 uiCount = 0;
    uint32 uiCheck = 0;
    uint32 code[4] = {};  // language, region, script, variant (packed letters)
    std::u16string name;
  };

  // Checks the fixed header (signature to UI check value). Returns the
  // version (major * 256 + minor) or 0 after logging why. The found UI
  // count and check value are returned even when a check fails.
  static int32 VerifyHeader(const uint8* data, size_t size, int32 expectedUiCount,
                            uint32 expectedUiCheck, int32* uiCount, uint32* uiCheck);
  // Reads the whole header including the display name; returns the bytes it
  // takes, 0 for a header that is short or whose name length is not 1..255
  // or whose name is not terminated.
  static constexpr size_t kNameLengthPos = 8 + 2 + 4 * 4 + 16;
  static size_t ReadHeader(const uint8* data, size_t size, THeader& header);

  // Verifies, reads the header and unpacks the table. On failure no table
  // is kept and false is returned.
  bool Load(const uint8* data, size_t size, int32 expectedUiCount = 0, uint32 expectedUiCheck = 0);
  bool LoadFile(const char* path, int32 expectedUiCount = 0, uint32 expectedUiCheck = 0);
  // Unpacks the zlib stream that follows the counts (entry count E,
  // character counts A and B); the table must be exactly 4E + 2(A + B)
  // bytes and end in a 0 unit. Logs "while uncompressing data" on failure.
  bool LoadTable(uint32 entryCount, uint32 countA, uint32 countB, const uint8* packed, size_t packedSize);
  void Clear();

  bool HasTable() const { return !m_chars.empty(); }
  const THeader& GetHeader() const { return m_header; }
  uint32 GetEntryCount() const { return uint32(m_offsets.size()); }
  // The text of a raw table entry; "ERROR" without a table, "" for an
  // entry or offset outside the table.
  const wchar* GetString(uint32 entry) const;
  // What look-ups give while no table is loaded.
  static const wchar* PlaceholderText();
  // Ids up to 1,000,000 are user-interface strings (entry id + 1208), ids
  // from 1,000,001 engine strings (entry id - 1,000,000).
  const wchar* GetLocalizedString(uint32 id) const;

  // The file names listed in a "Languages.ini" (UTF-16LE): every line that
  // holds a ';' split at '|', its second field trimmed.
  static std::vector<std::u16string> ReadExcludedNames(const uint8* data, size_t size);

 private:
  THeader m_header;
  std::vector<uint32> m_offsets;
  std::vector<wchar> m_chars;
};
