// The cache files of the online marker overlays in the online data folder and
// the stores behind them: the overlay init data (icons and descriptions by
// code) in memory or in its init file ("oinf"), the writer of that file, the
// tile and list cache writers ("otil", "olst") and the per-country update
// times ("oupd"). Every file is little-endian, starts with a four-letter magic
// and format version 1, and carries the magic "fail" until it is complete.
#pragma once
#include <memory>

#include "Platform/DString.h"
#include "Platform/Files/BuffBinFile.h"
#include "Platform/Internet/BinMemOutputStream.h"
#include "Platform/LanguageCode.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/ThreadSync.h"
#include "Platform/stl/tree.h"
#include "Platform/stl/vector.h"

typedef std::shared_ptr<tq7PWString> TSharedPath;

// Posts the online data storage's clean-up to the timer (delay 0), so that it
// runs after the failing write has returned.
void RequestStorageCleanUp();

// One icon's bytes. Types: 1 vector image, 2 PNG, 3 JPEG, 4 built-in POI
// category icon (the data word holds the category code, nothing is owned).
// A base of what must not be copied.
class NonCopyable {
 protected:
  NonCopyable() = default;
  ~NonCopyable() = default;

 public:
  NonCopyable(const NonCopyable&) = delete;
  NonCopyable& operator=(const NonCopyable&) = delete;
};

class IconRawData : public NonCopyable, public tq7Alloc {
 public:
  enum EType : uint32 { kNone = 0, kCvg = 1, kPng = 2, kJpeg = 3, kPoiCategory = 4 };
  IconRawData() = default;
  virtual ~IconRawData();
  uint32 GetType() const { return m_type; }
  uint32 GetSize() const { return m_Size; }
  const uint8* GetData() const { return m_Data; }

  // The icon type of a server format number: 3 PNG, 4 vector image, 5 JPEG;
  // 0 for any other number.
  static uint32 TypeOfServerFormat(uint32 serverFormat);

 protected:
  uint32 m_type = kNone;
  uint32 m_Size = 0;
  uint8* m_Data = nullptr;
};

class IconRawDataWriteApi : public IconRawData {
 public:
  void SetType(uint32 type) { m_type = type; }
  // Allocates the data once; false when already allocated or out of memory.
  bool Allocate(uint32 size);
  uint8* GetWritableData() { return m_Data; }
};

// An icon of the engine's icon database: kind 4 with the database id in
// place of bytes; it owns nothing but itself.
class IconRawDataDB : public IconRawData {
 public:
  IconRawDataDB() { m_type = kPoiCategory; }
  ~IconRawDataDB() override { m_Data = nullptr; }
  void SetIconId(uint32 id) {
    m_type = kPoiCategory;
    m_iconId = id;
  }
  uint32 GetIconId() const { return m_iconId; }

 private:
  uint32 m_iconId = 0;
};

typedef std::shared_ptr<IconRawData> TSharedIcon;
typedef std::shared_ptr<tq7PWString> TSharedText;

// The init data of one overlay: icons and descriptions by code.
class OverlayInit : public tq7Alloc {
 public:
  virtual ~OverlayInit() {}
  virtual uint16 GetOverlayId() = 0;
  virtual uint32 GetVersion() = 0;
  // The description in the best language; empty when the code has none.
  virtual TSharedText GetDescription(uint16 code) = 0;
  // Empty when the code has none or it cannot be read.
  virtual TSharedIcon GetIcon(uint16 code) = 0;
};

// Icons and descriptions of a tile reply's init section.
class OverlayInitMemoryStorage : public OverlayInit {
 public:
  uint16 GetOverlayId() override { return m_overlayId; }
  uint32 GetVersion() override { return m_version; }
  TSharedText GetDescription(uint16 code) override;
  TSharedIcon GetIcon(uint16 code) override;
  // A code already present keeps its first value; true once the value was
  // made.
  bool AddDescription(uint16 code, const tq7PAString& utf8Text);
  bool AddIcon(uint16 code, uint32 serverFormat, const tq7std::vector<uint8>& data);
  bool AddIcon(uint16 code, uint32 serverFormat, const uint8* data, uint32 size);

 private:
  tq7std::map<uint16, TSharedText> m_descriptions;
  tq7std::map<uint16, TSharedIcon> m_icons;
  uint32 m_version = 0;
  uint16 m_overlayId = 0;
};

struct OverlayInitHeader {
  enum { kSize = 26 };
  uint32 magic;
  uint16 overlayId;
  uint32 formatVersion;
  uint32 version;
  uint32 iconsTocOffset;
  uint16 iconsCount;
  uint32 descriptionsTocOffset;
  uint16 descriptionsCount;
};

// The overlay init file, read lazily: only the two tables of contents are
// held; each record is read when asked for.
class OverlayInitFileStorage : public OverlayInit {
 public:
  struct TTocEntry {
    uint16 code;
    uint32 offset;
    uint32 size;
  };

  explicit OverlayInitFileStorage(TSharedPath path);
  ~OverlayInitFileStorage() override;
  uint16 GetOverlayId() override { return m_Header.overlayId; }
  uint32 GetVersion() override { return m_Header.version; }
  // In the current language of the engine's strings.
  TSharedText GetDescription(uint16 code) override;
  TSharedIcon GetIcon(uint16 code) override;
  // The description in the translation that matches language best (ties
  // keep the earlier one).
  TSharedText GetDescription(uint16 code, const TLanguageCode& language);

  bool Load();
  // Closes the file, empties the tables and restores the preset header.
  void Reset();

 private:
  const TTocEntry* Find(const tq7std::vector<TTocEntry>& toc, uint16 code) const;
  bool ReadToc(uint32 offset, uint16 count, tq7std::vector<TTocEntry>& toc);
  TSharedText ReadDescription(const TTocEntry& entry, const TLanguageCode& language);

  tq7std::vector<TTocEntry> m_descriptionsToc;
  tq7std::vector<TTocEntry> m_iconsToc;
  TSharedPath m_path;
  tq7PBuffBinFile m_File;
  OverlayInitHeader m_Header;
  uint64 m_fileSize = 0;
};

// Writes the overlay init file while the init reply is decoded.
class OverlayInitFileWriter : public tq7Alloc {
 public:
  enum : uint16 { kNoCode = 0xFFFF };
  OverlayInitFileWriter(uint16 overlayId, TSharedPath path);
  ~OverlayInitFileWriter();
  OverlayInitFileWriter(const OverlayInitFileWriter&) = delete;
  OverlayInitFileWriter& operator=(const OverlayInitFileWriter&) = delete;

  bool Begin();
  // Icon codes strictly ascending.
  bool AddIcon(uint16 code, uint8 serverFormat, const tq7std::vector<uint8>& data);
  bool AddIcon(uint16 code, uint8 serverFormat, const uint8* data, uint32 size);
  // One call per translation; codes never decreasing.
  bool AddDescriptionText(uint16 code, const tq7PAString& language, const tq7PAString& utf8Text);
  void SetVersion(uint32 version) { m_Header.version = version; }
  bool Finish();

 private:
  struct OverlayDescriptionBuilder {
    struct TPair {
      TLanguageCode language;
      uint32 textPosition;
    };
    tq7std::vector<TPair> m_CodeToDataOffset;
    tq7PBinMem m_texts;
    void Clear();
    // The description record: the pair count, each pair's language and
    // text offset, then the texts; false when the file takes less.
    bool WriteTo(tq7PBuffBinFile& file);
  };
  bool CloseDescription();
  bool AppendToc(tq7PBinMem& toc, uint16 code, uint32 offset);

  tq7PBinMem m_DescriptionsTocData;
  tq7PBinMem m_IconsTocData;
  TSharedPath m_path;
  tq7PBuffBinFile m_File;
  OverlayInitHeader m_Header;
  uint16 m_openDescription = kNoCode;
  uint32 m_descriptionStart = 0;
  OverlayDescriptionBuilder m_builder;
  uint16 m_lastIcon = kNoCode;
};

// The cached body of one overlay tile: a 22-byte header, then the tile reply
// as received.
// The 22-byte header of a tile cache file (little-endian): magic "otil"
// ("fail" while written), format version 1, overlay id (16 bits), tile id,
// the tile's data version and its expiry in whole seconds of the engine
// clock; the tile reply's bytes follow.
struct OverlayTileFileHeader {
  enum : uint32 { kSize = 22 };
  uint32 magic = 0;
  uint32 formatVersion = 1;
  uint16 overlayId = 0;
  uint32 tileId = 0;
  uint32 version = 0;
  uint32 expirationTime = 0;
  // Reads the fields of the first kSize bytes; false when fewer are given.
  bool Read(const uint8* bytes, uint32 size);
  // A finished file of format 1.
  bool IsComplete() const;
};

class OverlayTileFileWriter : public tq7Alloc {
 public:
  enum { kHeaderSize = OverlayTileFileHeader::kSize };
  OverlayTileFileWriter(uint16 overlayId, uint32 tileId, TSharedPath path);
  OverlayTileFileWriter(const OverlayTileFileWriter&) = delete;
  OverlayTileFileWriter& operator=(const OverlayTileFileWriter&) = delete;
  bool Begin();
  bool Write(const void* data, uint32 size);
  void SetTileId(uint32 tileId) { m_header.tileId = tileId; }
  void SetVersion(uint32 version) { m_header.version = version; }
  void SetExpirationTime(uint32 seconds) { m_header.expirationTime = seconds; }
  const OverlayTileFileHeader& GetHeader() const { return m_header; }
  bool Finish();

 private:
  TSharedPath m_path;
  tq7PBuffBinFile m_File;
  OverlayTileFileHeader m_header;
};

// The cached overlay list: an 8-byte header, then the list reply as received.
class OverlayListFileWriter : public tq7Alloc {
 public:
  enum { kHeaderSize = 8 };
  explicit OverlayListFileWriter(TSharedPath path);
  OverlayListFileWriter(const OverlayListFileWriter&) = delete;
  OverlayListFileWriter& operator=(const OverlayListFileWriter&) = delete;
  bool Begin();
  bool Write(const void* data, uint32 size);
  bool Finish();

 private:
  TSharedPath m_path;
  tq7PBuffBinFile m_File;
  uint32 m_magic;
  uint32 m_formatVersion = 1;
};

// The last update time per country of an overlay's per-country downloads,
// kept in the overlay's update file.
class OverlayUpdateInfoStorage : public tq7Alloc {
 public:
  // Made empty and loaded from path; empty when the load fails.
  static std::shared_ptr<OverlayUpdateInfoStorage> Create(TSharedPath path);
  bool Load(TSharedPath path);
  // Writes the file when the store changed since the last save.
  bool Save();
  // Kept when the country is new or the time later than the stored one.
  void SetTimestamp(uint16 country, uint32 time);
  uint32 GetTimestamp(uint16 country, uint32 defaultTime);
  // The file body of the store's entries (top-level message).
  bool Encode(tq7PBinMemOutputStream& out);

 private:
  tq7PCriticalSection m_lock;
  tq7std::map<uint16, uint32> m_IsoToTimestamp;
  TSharedPath m_path;
  uint8 m_changed = 0;
};

// The magic letters as the little-endian word of the files.
constexpr uint32 OverlayMagic(const char (&s)[5]) {
  return uint32(uint8(s[0])) | uint32(uint8(s[1])) << 8 | uint32(uint8(s[2])) << 16 | uint32(uint8(s[3])) << 24;
}
