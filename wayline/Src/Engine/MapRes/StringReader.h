// Map strings: the string decoder block (languages, character table,
// dictionary), CStringReader with its decoding helper and the language list.
#pragma once
#include "Engine/MapRes/Huffman.h"
#include "Platform/LanguageCode.h"
#include "Platform/TQ7MemMgr.h"

// The map's languages: entries 0 and 1 are special, 2.. the languages in
// display-name order.
class CMapLanguagesList : public tq7Alloc {
 public:
  struct TRecord {
    TLanguageCode code;
    const wchar* display = nullptr;
    const wchar* second = nullptr;
  };
  CMapLanguagesList() {}
  ~CMapLanguagesList();
  CMapLanguagesList(const CMapLanguagesList&) = delete;
  CMapLanguagesList& operator=(const CMapLanguagesList&) = delete;

  // Parses the section at p (S, L, F, A, codes, names); false when it is
  // malformed or runs past end. Advances p over the section.
  bool Load(const uint8*& p, const uint8* end);
  uint32 Count() const { return m_count + 2; }
  const wchar* GetDisplayName(uint32 entry) const;
  TLanguageCode GetCode(uint32 entry) const;
  // 1-based record in file order (null for 0 or above L).
  const TRecord* GetRecord(uint32 number) const;
  uint32 GetLanguageCount() const { return m_count; }
  uint32 GetNamesPerString() const { return m_namesPerString; }
  uint32 GetFlaggedCount() const { return m_flaggedCount; }
  const uint8* GetFlagged() const { return m_flagged; }
  // The list operations of the interface that this list does not support.
  int32 Insert(const wchar*, uint32) { return -4; }

 private:
  uint32 m_count = 0, m_namesPerString = 0, m_flaggedCapacity = 0, m_flaggedCount = 0;
  TRecord* m_pRecords = nullptr;   // file order
  uint32* m_pSorted = nullptr;     // entry k >= 2 -> record index
  wchar* m_pNames = nullptr;
  uint8* m_flagged = nullptr;
};

class CStringReaderHelper : public tq7Alloc {
 public:
  ~CStringReaderHelper();
  bool LoadHuffmann(const uint8*& p, const uint8* end);
  bool LoadDictionary(const uint8*& p, const uint8* end);
  // One word sequence appended at out[len]; false when it is malformed or
  // longer than maxLength characters.
  bool DecodeWord(TQ7BitReader& bits, wchar* out, uint32& len, uint32 maxLength) const;
  uint32 DictBits() const { return m_dictBits; }
  uint32 WordCount() const { return m_words; }
  bool IsLoaded() const { return m_chars.IsLoaded() && m_pStarts != nullptr; }

 private:
  CHuffman m_chars;
  uint32 m_words = 0, m_dictBits = 1, m_textUnits = 0;
  uint32* m_pStarts = nullptr;
  wchar* m_pText = nullptr;
};

class IStringReader {
 public:
  virtual ~IStringReader() {}
};

class CStringReader : public IStringReader, public tq7Alloc {
 public:
  enum { kMaskBytes = 12 };
  CStringReader(const char* block, const uint32 size);
  ~CStringReader() override;

  bool IsLoaded() const { return m_loaded; }
  // Best name for wanted (its voice form with voice) into out (capacity in
  // characters).
  bool DecodeString(const uint8* data, uint32 size, const TLanguageCode& wanted, wchar* out, uint32 capacity,
                    bool voice, uint8 country);
  // Every name, zero-terminated one after another, into the work buffer.
  bool DecodeAllNames(const uint8* data, uint32 size, const TLanguageCode& wanted, wchar** out, uint8* count,
                      uint8** mask);
  // Like DecodeString, into the work buffer.
  bool DecodeToBuffer(const uint8* data, uint32 size, const TLanguageCode& wanted, wchar** out, bool voice,
                      uint8 country);
  CMapLanguagesList* GetLanguages() { return &m_languages; }
  // The map language the language operations below compare against.
  void SetMapLanguage(const TLanguageCode& code) { m_current = code; }
  // The 1-based record among those set in mask (all when null; mask[11]
  // holds the main language) that suits the map language best; 0 when none
  // scores 3 or more and the main language is in Latin script.
  uint32 GetBestLanguage(int32 scriptOverride, const uint8* mask) const;
  // How well record j suits the map language with record i as the main one.
  int32 GetLanguageScore(uint32 i, uint32 j) const;
  // 3/2: record j has the map language's language and script (i = j / not);
  // 0: records i and j differ in language; else 1 when the map script is
  // record i's.
  int32 CompareLanguages(uint32 i, uint32 j) const;
  // Whether record j's script differs from the map language's.
  bool DiffersInScript(uint32 i, uint32 j) const;

  uint16 GetMaxEncodedSize() const { return m_maxEncoded; }
  uint16 GetMaxDecodedLength() const { return m_maxDecoded; }
  uint32 GetDecoderVersion() const { return m_version; }
  uint8* GetReadBuffer() const { return m_pBuffer; }
  uint32 GetReadBufferSize() const { return m_bufferSize; }
  const CStringReaderHelper& GetHelper() const { return m_helper; }

 private:
  enum EMode { kBest, kAll };
  bool Decode(const uint8* data, uint32 size, const TLanguageCode& wanted, EMode mode, bool voice, uint8 country,
              wchar* out, uint32 capacity, uint8* count);
  bool EnsureWorkBuffer();
  int32 Score(const TLanguageCode& wanted, uint32 record) const;
  // The score of record among the names of a text whose main name is in
  // record mainRecord (0: no main language).
  int32 Score(const TLanguageCode& wanted, uint32 record, uint32 mainRecord) const;
  // The map language, or record i's code when the map language is unknown.
  TLanguageCode Reference(uint32 i) const;
  void AppendTag(wchar* out, uint32& at, const char* open, uint32 record, uint8 country, const char* close) const;

  uint16 m_maxEncoded = 0, m_maxDecoded = 0;
  uint32 m_version = 0;
  uint32 m_langBits = 0, m_countBits = 0;
  CMapLanguagesList m_languages;
  CStringReaderHelper m_helper;
  uint8* m_pBuffer = nullptr;
  uint32 m_bufferSize = 0;
  wchar* m_pOffBuffer = nullptr;
  uint32 m_offUnits = 0;
  uint8 m_mask[kMaskBytes] = {};
  TLanguageCode m_current;
  bool m_loaded = false;
};
