// A writer of language files (".langz") for tests: header fields, then one
// zlib stream of the offsets and the UTF-16 character block. Every field can
// be overridden to make a broken file.
#pragma once
#include <zlib.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Engine/StringRes/LanguageFile.h"

namespace wayline_test {

using TQ7::TTS::kEngineStringCheck;
using TQ7::TTS::kEngineStringCount;

inline void Put32(std::vector<uint8>& out, uint32 v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8(v >> (8 * i)));
}
inline void Put16(std::vector<uint8>& out, uint16 v) {
  out.push_back(uint8(v));
  out.push_back(uint8(v >> 8));
}
inline uint32 Pack(const char* letters) {
  uint32 v = 0;
  for (int i = 0; letters[i]; ++i) v |= uint32(uint8(letters[i])) << (8 * i);
  return v;
}

// A language file of `strings` (entry i holds strings[i]); every field can
// be overridden to make a broken file.
struct LangWriter {
  std::string signature = "TQ7-LANG";
  uint8 major = 1, minor = 4;
  int32 engineCount = kEngineStringCount;
  uint32 engineCheck = kEngineStringCheck;
  int32 uiCount = 0;
  uint32 uiCheck = 77;
  const char* language = "eng";
  const char* region = "";
  const char* scriptCode = "";
  std::u16string name = u"English";
  static constexpr int32 kNameSize = 1 << 20;
  int32 nameLength = kNameSize;  // the name size + 1 unless changed
  std::vector<std::u16string> strings;
  // Changes applied to the unpacked table / its counts.
  bool dropLastTerminator = false;
  uint32 extraEntries = 0;
  int64 entryCountOverride = -1, charCountAOverride = -1;
  std::vector<std::pair<uint32, uint32>> offsetOverrides;
  bool corruptStream = false;

  std::vector<uint8> Build() const {
    std::vector<uint8> out(signature.begin(), signature.end());
    out.push_back(major);
    out.push_back(minor);
    Put32(out, uint32(engineCount));
    Put32(out, engineCheck);
    Put32(out, uint32(uiCount));
    Put32(out, uiCheck);
    Put32(out, Pack(language));
    Put32(out, Pack(region));
    Put32(out, Pack(scriptCode));
    Put32(out, 0);
    Put16(out, uint16(nameLength != kNameSize ? nameLength : int32(name.size() + 1)));
    for (wchar c : name) Put16(out, c);
    Put16(out, 0);
    std::vector<uint32> offsets;
    std::u16string chars;
    for (const auto& s : strings) {
      offsets.push_back(uint32(chars.size()));
      chars += s;
      chars.push_back(0);
    }
    for (uint32 i = 0; i < extraEntries; ++i) offsets.push_back(0);
    for (auto& o : offsetOverrides) offsets[o.first] = o.second;
    if (dropLastTerminator) chars.back() = u'x';
    std::vector<uint8> table;
    for (uint32 o : offsets) Put32(table, o);
    for (wchar c : chars) Put16(table, c);
    const uint32 a = uint32(chars.size()) / 2;
    const uint32 b = uint32(chars.size()) - a;
    Put32(out, entryCountOverride >= 0 ? uint32(entryCountOverride) : uint32(offsets.size()));
    Put32(out, charCountAOverride >= 0 ? uint32(charCountAOverride) : a);
    Put32(out, b);
    uLongf packedSize = compressBound(uLong(table.size()));
    std::vector<uint8> packed(packedSize);
    if (compress(packed.data(), &packedSize, table.data(), uLong(table.size())) != Z_OK) return {};
    packed.resize(packedSize);
    if (corruptStream) packed[packed.size() / 2] ^= 0x55;
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
  }
};

// A file of the engine strings and `uiCount` interface strings: entry i
// reads "<tag> <i>".
inline LangWriter Numbered(const char* language, const std::u16string& name, int32 uiCount, const char* tag) {
  LangWriter w;
  w.language = language;
  w.name = name;
  w.uiCount = uiCount;
  for (int32 i = 0; i < kEngineStringCount + uiCount; ++i) {
    const std::string text = std::string(tag) + " " + std::to_string(i);
    w.strings.push_back(std::u16string(text.begin(), text.end()));
  }
  return w;
}

inline void WriteFile(const std::string& path, const std::vector<uint8>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace wayline_test
