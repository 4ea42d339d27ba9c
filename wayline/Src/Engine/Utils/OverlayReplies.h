// The replies of the online overlay service and their resumable decoders:
// the overlay list (one group-0 message per entry), the init data of one
// overlay, the marker tiles of one tile (also the body of a cached tile file)
// and the tiles of a set of countries. Each repeated element is decoded in
// place into one buffer of the reply, which the element's complete step
// hands to the reply's sink; the next element reuses the buffer.
#pragma once
#include "Platform/DString.h"
#include "Platform/Internet/StructureDecoder.h"
#include "Platform/LanguageCode.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

#include <memory>

class OverlayTileFileWriter;
class OverlayInitMemoryStorage;
class OverlayInit;
class PreviewUrlTemplate;
namespace tq7Api {
class IMarker;
template <typename I>
class IList;
}  // namespace tq7Api

namespace OverlayReplies {

// The largest text and the largest icon one field may carry; a field beyond
// them sets the decoder's error.
enum : uint32 { kMaxTextBytes = 65536, kMaxIconBytes = 1048576 };

// A text that refuses to grow beyond kMaxTextBytes.
class TText : public LengthDelimitedString {
 public:
  uint32 Write(const void* data, uint32 size) override {
    if (size > kMaxTextBytes - GetDataLength()) return 0;
    return LengthDelimitedString::Write(data, size);
  }
};

// Bytes that refuse to grow beyond max.
template <uint32 Max>
class TCappedBytes : public LengthDelimitedVector<uint8> {
 public:
  void Begin(uint64 totalLength) override {
    if (totalLength <= Max) LengthDelimitedVector<uint8>::Begin(totalLength);
  }
  uint32 Write(const void* data, uint32 size) override {
    if (size > Max - this->size()) return 0;
    return LengthDelimitedVector<uint8>::Write(data, size);
  }
};
typedef TCappedBytes<kMaxIconBytes> TIconBytes;

// Elements of a packed list, at most Max of them.
template <typename T, uint32 Max>
class TCappedList : public LengthDelimitedVector<T> {
 public:
  uint32 Write(const void* data, uint32 size) override {
    if (size / sizeof(T) > Max - this->size()) return 0;
    return LengthDelimitedVector<T>::Write(data, size);
  }
};

// The base-36 number of a three-letter country code packed into a word
// (first letter in the lowest byte) over "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ":
// a zero byte counts 36, any other byte outside the alphabet 0.
uint16 PackIso3(uint32 packedCode);

// A translation of a list entry's or a marker's name. Its complete step
// writes the text into *nameTranslation when the target is empty or the
// translation scores above the best so far.
struct TNameTranslation {
  TText language;
  TText text;
  uint8 isDefault = 0;
  LengthDelimitedString* nameTranslation = nullptr;
  TLanguageCode preferredLanguage;
  int32 bestScore = 0;

  void BindFields(AbstractStructureDecoder& d);
  void OnStructureBegin(uint8& state);
  void OnStructureComplete(uint8& state);
  // The score of a translation's language: with no preferred language (the
  // reserved code qaa) 12 for the default translation and 0 otherwise.
  static int32 Score(const TLanguageCode& preferred, const char* language, uint8 isDefault);
};

// The language and text of one description translation.
struct TTextPair {
  LengthDelimitedString language;
  LengthDelimitedString text;
};

template <typename Id>
struct TDescription;

// Where a description or icon element goes when it completes.
template <typename Id>
struct TInitDataSink {
  virtual ~TInitDataSink() {}
  virtual void OnDescription(const TDescription<Id>& description) = 0;
  virtual void OnIcon(Id id, uint8 format, const TIconBytes& data) = 0;
};

// The init reply's elements (16-bit ids) hand on every translation and every
// icon; those of a tiles reply's init section (32-bit ids) keep the first
// translation only and drop descriptions without one and icons without bytes.
template <typename Id>
constexpr bool kTilesForm = sizeof(Id) == 4;

template <typename Id>
struct TDescription {
  struct Translation {
    TText language;
    TText text;
    TDescription* owner = nullptr;
    void BindFields(AbstractStructureDecoder& d) {
      d.BindBytes(1, &language);
      d.BindBytes(2, &text);
    }
    void OnStructureBegin(uint8&) {
      language.Clear();
      text.Clear();
    }
    void OnStructureComplete(uint8&) {
      if (!owner) return;
      if (kTilesForm<Id> && owner->translations.size()) return;
      TTextPair pair;
      pair.language = language;
      pair.text = text;
      owner->translations.push_back(pair);
    }
  };
  Id id = 0;
  tq7std::vector<TTextPair> translations;
  Translation translation;
  TInitDataSink<Id>* sink = nullptr;

  TDescription() { translation.owner = this; }
  TDescription(const TDescription&) = delete;
  TDescription& operator=(const TDescription&) = delete;
  void BindFields(AbstractStructureDecoder& d) {
    d.BindVarInt(1, &id);
    d.BindStruct(2, &translation);
  }
  void OnStructureBegin(uint8&) { translations.clear(); }
  void OnStructureComplete(uint8&) {
    if (kTilesForm<Id> && translations.empty()) return;
    if (sink) sink->OnDescription(*this);
  }
};

template <typename Id>
struct TIcon {
  Id id = 0;
  uint8 format = 0xFF;
  TIconBytes data;
  TInitDataSink<Id>* sink = nullptr;
  void BindFields(AbstractStructureDecoder& d) {
    d.BindVarInt(1, &id);
    d.BindVarInt(2, &format);
    d.BindBytes(3, &data);
  }
  void OnStructureBegin(uint8&) { data.clear(); }
  void OnStructureComplete(uint8&) {
    if (kTilesForm<Id> && data.empty()) return;
    if (sink) sink->OnIcon(id, format, data);
  }
};

template <typename Id>
struct TAllDescriptions {
  typedef TDescription<Id> Description;
  Description description;
  void BindFields(AbstractStructureDecoder& d) { d.BindStruct(1, &description); }
};

template <typename Id>
struct TAllIcons {
  typedef TIcon<Id> Icon;
  Icon icon;
  void BindFields(AbstractStructureDecoder& d) { d.BindStruct(1, &icon); }
};

}  // namespace OverlayReplies

// The init data of one overlay: its data version, the descriptions (every
// translation handed on) and the icons (also those without bytes).
struct TOverlayInitResponse {
  struct ISink : OverlayReplies::TInitDataSink<uint16> {
    virtual void OnComplete(TOverlayInitResponse& reply) = 0;
  };
  typedef OverlayReplies::TAllDescriptions<uint16> TAllDescriptions;
  typedef OverlayReplies::TAllIcons<uint16> TAllIcons;

  uint32 initVersion = 0;
  TAllDescriptions descriptions;
  TAllIcons icons;
  ISink* sink = nullptr;
  bool completed = false;

  explicit TOverlayInitResponse(ISink* s = nullptr) { SetSink(s); }
  TOverlayInitResponse(const TOverlayInitResponse&) = delete;
  TOverlayInitResponse& operator=(const TOverlayInitResponse&) = delete;
  void SetSink(ISink* s);
  void BindFields(AbstractStructureDecoder& d);
  void OnStructureComplete(uint8& state);
};

// The markers of one tile (or of the countries of a per-country download) in
// sections per country, with the icons and descriptions local to the reply.
struct TOverlayTilesResponse {
  struct TSize {
    uint32 width = 0;
    uint32 height = 0;
  };
  struct CountrySection {
    struct CountryItems {
      // One marker.
      struct Item {
        uint64 id = 0;
        int32 latitude = -1;
        int32 longitude = -1;
        uint8 iconSource = 255;
        uint32 iconId = 0xFFFFFFFFu;
        OverlayReplies::TCappedBytes<OverlayReplies::kMaxTextBytes> reservedBytes6;
        uint32 reserved7 = 0xFFFFFFFFu;
        uint32 reserved8 = 0xFFFFFFFFu;
        OverlayReplies::TText name;
        OverlayReplies::TText previewUrl;
        OverlayReplies::TCappedList<double, OverlayReplies::kMaxTextBytes / 8> values;
        uint32 width = 0;
        uint32 height = 0;
        uint16 shortValue = 0;
        OverlayReplies::TNameTranslation translation;
        TOverlayTilesResponse* reply = nullptr;

        Item() = default;
        Item(const Item&) = delete;
        Item& operator=(const Item&) = delete;
        void BindFields(AbstractStructureDecoder& d);
        void OnStructureBegin(uint8& state);
        void OnStructureComplete(uint8& state);
      };
      Item item;
      void BindFields(AbstractStructureDecoder& d) { d.BindStruct(1, &item); }
    };
    OverlayReplies::TText iso;
    CountryItems items;
    void BindFields(AbstractStructureDecoder& d) {
      d.BindBytes(1, &iso);
      d.BindStruct(2, &items);
    }
    void OnStructureBegin(uint8&) { iso.Clear(); }
  };
  struct TInitSection {
    typedef OverlayReplies::TAllDescriptions<uint32> TAllDescriptions;
    typedef OverlayReplies::TAllIcons<uint32> TAllIcons;
    TAllDescriptions descriptions;
    TAllIcons icons;
    void BindFields(AbstractStructureDecoder& d) {
      d.BindStruct(1, &descriptions);
      d.BindStruct(2, &icons);
    }
  };
  typedef CountrySection::CountryItems::Item Item;

  struct ISink : OverlayReplies::TInitDataSink<uint32> {
    virtual void OnItem(TOverlayTilesResponse& reply, Item& item) = 0;
    virtual void OnComplete(TOverlayTilesResponse& reply) = 0;
  };

  uint32 tileId = 0;
  uint32 initVersion = 0;
  uint32 updateTime = 0;
  uint32 lifeTimeSeconds = 0;
  TInitSection initSection;
  CountrySection countrySection;
  // Set by the client before decoding: the expiry time (microseconds) when
  // known, where the reply is stored (PrepareStorage), the overlay's init
  // data, the preview template of markers without their own address, the
  // overlay's default marker size, the list the built markers go to and the
  // language of names.
  int64* m_ExpirationTimestamp = nullptr;
  std::shared_ptr<OverlayTileFileWriter> m_TileWriter;
  std::shared_ptr<OverlayInitMemoryStorage> m_LocalStorage;
  std::shared_ptr<OverlayInit> m_OverlayInit;
  std::shared_ptr<PreviewUrlTemplate> previewUrlTemplate;
  TSize defaultSize;
  tq7Api::IList<tq7Api::IMarker*>* markerSink = nullptr;
  TLanguageCode preferredLanguage;
  ISink* sink = nullptr;
  bool completed = false;
  // The tile file or the reply's own store could not be made or finished.
  bool writeFailed = false;

  explicit TOverlayTilesResponse(ISink* s = nullptr);
  TOverlayTilesResponse(const TOverlayTilesResponse&) = delete;
  TOverlayTilesResponse& operator=(const TOverlayTilesResponse&) = delete;
  void SetSink(ISink* s);
  // The tile file the reply is written to (none for a cached tile read back)
  // and the store of the icons and descriptions of its init section.
  void PrepareStorage(std::shared_ptr<OverlayTileFileWriter> writer,
                      std::shared_ptr<OverlayInitMemoryStorage> localStorage);
  void BindFields(AbstractStructureDecoder& d);
  void OnStructureComplete(uint8& state);
};

// The tiles of a set of countries: the header values and the countries'
// codes; the body itself is stored by the client as received.
struct TMultipleOverlayTilesResponse {
  // A message consumed unparsed, without a complete step.
  typedef FakeLengthDelimited TSkipStructure;
  struct CountryItems {
    OverlayReplies::TText iso;
    TSkipStructure skipped;
    TMultipleOverlayTilesResponse* reply = nullptr;
    void BindFields(AbstractStructureDecoder& d) {
      d.BindBytes(1, &iso);
      d.BindBytes(2, &skipped);
    }
    void OnStructureBegin(uint8&) { iso.Clear(); }
    void OnStructureComplete(uint8& state);
  };
  uint32 tileId = 0;
  uint32 initVersion = 0;
  uint32 updateTime = 0;
  uint32 reserved4 = 0;
  TSkipStructure skipped;
  CountryItems countries;
  OverlayReplies::TCappedList<uint16, 65536> countryCodes;
  bool decoded = false;

  TMultipleOverlayTilesResponse() { countries.reply = this; }
  TMultipleOverlayTilesResponse(const TMultipleOverlayTilesResponse&) = delete;
  TMultipleOverlayTilesResponse& operator=(const TMultipleOverlayTilesResponse&) = delete;
  void BindFields(AbstractStructureDecoder& d);
  void OnStructureComplete(uint8&) { decoded = true; }
};

// One entry of the overlay list (each a group-0 message of its own): the
// description of one overlay the service offers (the overlay client's
// OverlaysOffboard::OverlayInfo).
struct TOverlayInfoRecord {
  uint16 id = 0xFFFF;
  OverlayReplies::TText name;
  uint8 iconFormat = 0xFF;
  OverlayReplies::TIconBytes iconData;
  uint8 byte5 = 0;
  uint8 flag7 = 0;
  uint8 byte8 = 0;
  uint8 byte9 = 0;
  uint16 word10 = 0;
  OverlayReplies::TText text11;
  uint8 optionalByte12 = 0xFF;
  uint32 number13 = 0;
  uint32 number14 = 0;  // default marker width
  uint32 number15 = 0;  // default marker height
  OverlayReplies::TText text16;
  OverlayReplies::TText translatedName;
  uint8 optionalByte18 = 0xFF;
  uint8 optionalByte19 = 0xFF;
  uint32 initVersion = 0;
  OverlayReplies::TCappedList<uint16, 65536> words21;
  // The countries as packed three-letter codes (first letter in the lowest
  // byte) from their base-36 numbers; true.
  bool GetCountries(tq7std::vector<uint32>& out) const;
};

struct DecoderOverlayInfo : TOverlayInfoRecord {
  struct ISink {
    virtual ~ISink() {}
    virtual void OnEntry(DecoderOverlayInfo& entry) = 0;
  };
  typedef OverlayReplies::TNameTranslation Translation;

  Translation translation;
  // The language the list loader asks names in.
  TLanguageCode preferredLanguage;
  ISink* sink = nullptr;
  uint32 entries = 0;  // completed entries

  explicit DecoderOverlayInfo(ISink* s = nullptr) : sink(s) {}
  DecoderOverlayInfo(const DecoderOverlayInfo&) = delete;
  DecoderOverlayInfo& operator=(const DecoderOverlayInfo&) = delete;
  void BindFields(AbstractStructureDecoder& d);
  void OnStructureBegin(uint8& state);
  void OnStructureComplete(uint8& state);
};
