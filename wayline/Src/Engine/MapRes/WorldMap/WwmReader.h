// The world-wide map database "WWM.mmd": the low-detail map of the whole
// earth (country borders, lands, waters, cities with multilingual names,
// per-square textures), read square by square on demand. A database is a
// u32 version and a 700-byte header of 175 u32 words; the layers keep, per
// level, a presence bitmap, a square-size table and the square blocks.
// A detailed map may bring a secondary database, attached from a stream.
//
// Everything is read through a one-page (1024-byte) cache and one buffer
// that only grows. The reader has no lock: one thread at a time.
#pragma once
#include <set>
#include <vector>

#include "Engine/MapRes/WorldMap/SquareData.h"
#include "Platform/LanguageCode.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/Streams/MemStream.h"

class CTQ7WwmReader {
 public:
  enum : uint32 { kHeaderWords = 175, kPage = 1024, kBufferLimit = 200000, kNameUnits = 200, kMaxStringBytes = 400 };
  enum TLayer : uint32 { kNodes = 1, kBorders = 2, kLands = 3, kWaters = 4, kTextures = 5, kFlaggedWaters = 10 };
  struct TPoint {
    int32 x, y;
  };
  struct TNode {
    uint32 country, x, y, population, flag, nameOffset;
  };

  CTQ7WwmReader();
  ~CTQ7WwmReader();
  CTQ7WwmReader(const CTQ7WwmReader&) = delete;
  CTQ7WwmReader& operator=(const CTQ7WwmReader&) = delete;

  bool Open(const wchar* path);
  // Attaches the secondary database (copied); null or empty forgets it.
  bool OpenSecondaryStream(tq7PStream* stream);
  // Only forgetting the secondary is asked of a path: null gives 1.
  bool OpenSecondary(const wchar* path) { return path ? false : OpenSecondaryStream(nullptr); }
  void Close();
  bool IsOpen() const { return m_main.stream != nullptr; }
  int32 GetError() const { return m_nError; }
  void ReportError(bool reset);
  static void GetErrorText(int32 code, tq7PAString& text);
  static bool IsVersionSupported(uint32 version);

  uint32 Header(uint32 word, bool mainDatabase = true) const;
  int32 GetSquareSize(uint32 level) const { return int32(Header(3 + (level > 2 ? 2 : level), m_pCurrent == &m_main)); }
  uint32 SquaresPerRow(uint32 level) const;

  // One entry per record of the square's block; a square without data
  // appends nothing and succeeds. mainDatabase false reads the secondary
  // (the current one stays when there is none).
  bool ReadBorders(CSquareData::TAreas& list, uint32 square, uint32 level, bool mainDatabase);
  bool ReadLands(CSquareData::TLands& list, uint32 square, uint32 level, bool mainDatabase);
  bool ReadWaters(CSquareData::TAreas& list, uint32 square, uint32 level, bool mainDatabase);
  bool ReadFlaggedWaters(CSquareData::TAreas& list, uint32 square, uint32 level, bool mainDatabase);
  // The nodes of one level-0 square of the main database.
  bool ReadSquareNodes(CSquareData::TNodes& list, uint32 square, uint32& count);
  // Level 0 as ReadSquareNodes; levels 1 and 2: every level-0 square under it.
  bool ReadNodes(CSquareData::TNodes& list, uint32 square, uint32 level);
  // The nodes of country 0 of every level-0 square, each with its display
  // name in the preferred language.
  bool ReadGlobeNodes(CSquareData::TNodes& list);
  // The raw texture block, valid until the next read; null with size 0 for
  // a square without texture, null with 0xFFFFFFFF on failure.
  const uint8* ReadTextureSquare(uint32 level, uint32 square, uint32& size);

  // The name in the best language into out (kNameUnits units); offset
  // 0xFFFFFFFF or a database without names gives the empty text.
  bool ReadMultilanguageString(uint32 nameOffset, wchar* out, bool mainDatabase, bool displayForm);

  // The city search (main database). Its model gives the result set and
  // the request's answers.
  struct TSearchItem {
    tq7PWString text;
    double latitude, longitude;
    uint32 value, code, icon;
  };
  class ISearchModel {
   public:
    // Null: the model has no result set.
    virtual std::vector<TSearchItem>* GetResults() = 0;
    virtual bool WholeWord() = 0;
    virtual int32 GetRadius() = 0;
    // A name result of this country (covered by an installed map) is left out.
    virtual bool SkipCoveredCountry(uint32 country) = 0;
    // The current map lists the country: nearby results of it are left out.
    virtual bool IsCurrentMapCountry(uint32 country) = 0;
    virtual void GetCountryName(uint32 country, tq7PWString& name) = 0;

   protected:
    ~ISearchModel() {}
  };
  // What the pick needs of the scene: its camera and screen density.
  class IPickView {
   public:
    virtual bool ToScreen(const vec2i& p, vec2& screen) = 0;
    virtual bool ToMap(const vec2& screen, vec2i& p) = 0;
    virtual float ScreenDpi() = 0;
    // The scene has current map information (its country list is the
    // model's IsCurrentMapCountry).
    virtual bool HasCurrentMapInfo() = 0;

   protected:
    ~IPickView() {}
  };
  enum : uint32 { kMaxPairs = 25000, kCityIcon = 6028 };
  static constexpr int32 kInvalidX = int32(0x80000001);
  bool FindLocationsByName(const tq7PWString& text, ISearchModel& model);
  bool FindLocationsNear(const vec2i& point, ISearchModel& model);
  // The city nearest to the picked position {latitude, longitude} within
  // the pick radius around its screen point; country -1 any country (but
  // the current map's unless anyCountry), 0 none, else only that one. Not
  // found: the country's name (country >= 1) or the empty name, at an
  // invalid position.
  bool PickLocation(const double position[2], TSearchItem& result, bool anyCountry, int32 country, ISearchModel& model,
                    IPickView& view);
  // A node's absolute position from its offset and square-relative position.
  bool GetNodePosition(uint32 nodeOffset, int32 dx, int32 dy, int32& x, int32& y);
  uint32 GetSquareIndexAt(float x, float y) const;
  // 1 substring, 2 or 3 letters in order or not (CJK only), 254 a partial
  // word with whole-word matching, 255 no match. Texts folded for search.
  static uint8 ClassifyNameMatch(const wchar* typed, const wchar* name, bool wholeWord, bool cjk);
  // Among the variants beginning with the typed text, the best language's;
  // out unchanged when none matches.
  bool ReadMultilanguageStringMatching(uint32 nameOffset, const tq7PWString& typed, wchar* out);
  uint32 PairCount() const { return uint32(m_Pairs.size()); }

  class TCursor;
  typedef TCursor& TCursorRef;
  // One node record (square-relative position, population, flag, name).
  static bool DecodeNode(TCursorRef c, TNode& n);

  TLanguageCode m_PreferredLanguage;
  uint8 m_CountryCache[255];

 private:
  struct TDatabase {
    uint32 header[kHeaderWords] = {};
    uint32 version = 0;
    tq7PStream* stream = nullptr;
    uint64 size = 0;
    std::vector<TLanguageCode> languages;
  };
  struct TVariant {
    uint32 language;
    uint32 offset;
  };

  bool ReadHeader(TDatabase& db);
  void AdjustSecondaryHeader();
  bool ReadLanguages(TDatabase& db);
  void SelectDatabase(bool mainDatabase);
  void ResetTableCache();
  // Bytes of the current database from offset, clamped at its end; the
  // number copied.
  uint32 ReadBytes(void* to, uint64 offset, uint32 size);
  bool ReadFrom(tq7PStream* stream, uint64 size, void* to, uint64 offset, uint32 n, uint32& got);
  bool LoadTables(uint32 layer, uint32 level, uint32 tableWord, uint32 bitmapWord, uint32 count);
  bool ReadSquareBase(uint32 offset, uint32 count);
  // False when the square has no block; fault set when its block is broken.
  bool FindSquareBlock(uint32 square, uint32 dataOffset, uint64& offset, uint32& size, bool& fault);
  // The south-west corner and side of a square in map units; false when its
  // rectangle leaves the 32-bit range.
  bool SquareCorner(uint32 square, uint32 level, int64& x0, int64& y0, int64& side) const;
  template <typename List>
  bool ReadAreaLayer(List& list, uint32 layer, uint32 square, uint32 level, bool mainDatabase);
  // Level-0 squares that may hold nodes (the node tables loaded).
  uint32 NodeSquares();
  bool ReadBlock(uint32 layer, uint32 square, uint32 level, const uint8*& block, uint32& size);
  bool InitMultilanguageStringHeader(uint32 nameOffset);
  uint32 ChooseLanguageOffset() const;
  // The language of a name variant numbered number (from 1) in a database's
  // languages; "qaa" for 0 and for a number the list does not have.
  static const TLanguageCode& VariantLanguage(const std::vector<TLanguageCode>& languages, uint32 number);
  bool ReadString(uint32 offset, wchar* out, bool mainDatabase, bool displayForm);
  bool Read_StringsOff_NodePositonOff_Pairs();
  bool FindFirstNameMatch(const wchar* text, int32& index);
  bool ScanNameMatches(const wchar* text, int32 start, int32 step, std::set<uint32>& visited,
                       ISearchModel& model);
  bool SquareRankToIndex(uint32 rank, uint32& square) const;
  bool ReadNodeAt(uint32 nodeOffset, TNode& n);
  bool AddItem(ISearchModel& model, const wchar* text, uint32 nodeOffset, const TNode& n, uint32 value, uint32 code);

  TDatabase m_main, m_second;
  TDatabase* m_pCurrent = &m_main;
  tq7PBinFile m_File;
  tq7PBinMem* m_pSecondStream = nullptr;
  std::vector<uint8> m_Strings;  // the main database's string data
  int32 m_nError = 0;

  // The square-size table and presence bitmap last read, and their key.
  uint32 m_nTableKey = 0xFFFFFFFFu;
  std::vector<uint32> m_Sizes;
  std::vector<uint8> m_Bitmap;

  // The one-page cache.
  tq7PStream* m_pPageStream = nullptr;
  uint64 m_nPageStart = 0;
  uint32 m_nPageBytes = 0;
  uint8 m_Page[kPage];

  std::vector<uint8> m_Buffer;  // the all-purpose buffer
  std::vector<TVariant> m_Variants;
  std::vector<std::pair<uint32, uint32>> m_Pairs;  // {string offset, node offset}
};
