// Decoding of a tile's link records into the records the road-network
// reader hands out: the routing record of a link (its ends' connected links,
// manoeuvres, speeds and a position near it) and its drawing record (shape,
// names, lanes, signs, address). Both decode from bytes already read, through
// the shared link-record codec, and never read past the bytes given.
#pragma once
#include "Engine/MapRes/LinkRecord.h"
#include "Platform/Imaging/Vector.h"
#include "SearchSys/inc/Common/AddressRecord.h"
#include "SearchSys/inc/Common/LinkRecords.h"

class CMapBaseValues;
class CHuffman;

// Options of the drawing-record readers.
enum TReadLinkFlags : uint16 {
  kRLT_POINTS = 0x0002,
  kRLT_LANES_SIGNS = 0x0010,
  kRLT_ADDRESS = 0x0020,
  kRLT_NAME = 0x0040,
  kRLT_ADMIN = 0x0080,
  kRLT_REFS = 0x0200,
  kRLT_VOICE = 0x0800,
  kRLT_TEXTS = 0x1000,
};

// The tile a record belongs to.
struct TQ7RecordTile {
  uint32 id = 0, column = 0, row = 0, level = 0;
  TQ7LinkCodec::TFrame frame;  // map units, y northwards
  int32 mapLeft = 0, mapTop = 0;  // the map's west and north edges

  // rect as a tile's data gives it (top = north edge), mapRect the map's.
  static TQ7RecordTile Of(uint32 id, const recti& rect, const recti& mapRect);
  // The tile on the same level dc columns and dr rows away (not range-checked).
  uint32 Neighbour(int32 dc, int32 dr) const;
  // Neighbour by a reference's low nibble (bit 0 column + 1, bit 1 column - 1,
  // bit 2 row + 1, bit 3 row - 1), or by its extended form (bit 0 set;
  // column offset bits 2-4, negative with bit 1; row offset bits 6-8,
  // negative with bit 5).
  uint32 NibbleNeighbour(uint32 v) const;
  uint32 ExtendedNeighbour(uint32 v) const;
};

// Why a record was refused.
enum TLinkRecordFault : uint8 {
  kLRF_None = 0,
  kLRF_Bytes,            // the record runs past the bytes read for it
  kLRF_Connected,        // more than 60 connected links (value: the sum)
  kLRF_Cdm,              // more than 30 manoeuvre entries (value: the count)
  kLRF_Dtm,              // more than 8 time entries in one manoeuvre (value: the count)
  kLRF_Lanes,            // more lanes than the map allows (value: the count)
  kLRF_Signs,            // more signs than the map allows (value: the count)
  kLRF_InvertedAlone,    // a master stored reversed without slaves
  kLRF_MasterPosition,   // a slave's master would lie before the block (value: the delta)
  kLRF_MasterIsSlave,    // a slave's master record is itself a slave
  kLRF_MasterSlaveless,  // a slave's master record says it has no slaves
  kLRF_SlaveRange,       // a slave's points lie past its master's shape
  kLRF_Points,           // more shape points than the map allows
  kLRF_Components,       // more components than the map allows (value: the count)
  kLRF_MasterRead,       // a slave's master record could not be read (value: its offset)
};
struct TLinkDecodeStatus {
  TLinkRecordFault fault = kLRF_None;
  uint32 value = 0;
  uint32 size = 0;  // bytes the record took
  bool inMaster = false;  // the fault lies in a slave's master record
};

enum { kLINK_MAX_CONNECTED = 60, kLINK_MAX_CDM = 30, kLINK_MAX_DTM = 8 };

// Decodes the routing record of the link record at record (size bytes) of
// tile. False with status.fault set when it is refused; out is then partly
// filled. The parent-link level is the map's finest upper level.
bool TQ7DecodeLinkRoute(const uint8* record, uint32 size, const CMapBaseValues* mbv, const TQ7RecordTile& tile,
                        TLinkRoutingData* out, TLinkDecodeStatus& status);

// Where a slave record's master lies: the bytes of the record at a link
// offset of the same block (null when they cannot be read).
class ILinkRecordSource {
 public:
  virtual ~ILinkRecordSource() {}
  virtual const uint8* RecordAt(uint32 offset, uint32& size) = 0;
};

// What the drawing decoder leaves for the texts to be fetched with.
struct TLinkTextRefs {
  int64 nameOffset = -1;  // relative to the string tile's string block; -1 none
  uint32 adminReference = 0xFFFFFFFFu;
  int32 speedValue = -1;  // the master's speed value (forward km/h / 5 in bits 0-4)
  uint32 signTexts[kLINK_MAX_SIGNS] = {};
};

// Decodes the drawing record of the link record at offset (record points at
// its size bytes) into link: points in the map-relative frame (x east of the
// map's west edge, y south of its north edge), attributes, lanes and signs
// (with kRLT_LANES_SIGNS), the address (with kRLT_ADDRESS, through formats);
// a slave takes its points and names from its master through masters.
bool TQ7DecodeLinkDraw(const uint8* record, uint32 size, uint32 offset, const CMapBaseValues* mbv,
                       const CHuffman* table, const TQ7RecordTile& tile, uint16 flags, ILinkRecordSource* masters,
                       TLinkAllData* link, TLocAddressRecord* address, IAddressFormats* formats, TLinkTextRefs& texts,
                       TLinkDecodeStatus& status);

// One part of a tile's upper-level data in the installed-map list: the
// level-U tile, the base its record offsets count from, the base of its
// composed records, and a word these readers do not use.
struct TUFHeaderRec {
  uint32 tileId = 0xFFFFFFFFu;
  uint32 recordBase = 0;
  uint32 composedBase = 0;
  uint32 reserved = 0;
};

// Decodes the upper-level record of upper level `level` at record (size
// bytes) of the part's tile partTile: composed offset (into dwLinkOffset,
// with the part's composed base), continued (nUFDiscardable 0x40) and
// composed (nUFComposed 0x80) flags, attributes, parent link and position
// flags, length, manoeuvre flags and links, connected links ((link << 2) |
// level), speeds, transitions and both end positions.
bool TQ7DecodeUpperLevelRoute(const uint8* record, uint32 size, const CMapBaseValues* mbv, uint8 level,
                              const TUFHeaderRec& part, const TQ7RecordTile& partTile, TLinkRoutingData* out,
                              TLinkDecodeStatus& status);

// Decodes a composed record of the level-U tile ufTile: the component links
// in path order into components (room for the map's largest component
// count). Their number, or 0xFFFFFFFF when the record is refused (a count
// above the largest, or bytes that run out); status.size = bytes used.
uint32 TQ7DecodeComposed(const uint8* record, uint32 size, const CMapBaseValues* mbv, const TQ7RecordTile& ufTile,
                         int64* components, TLinkDecodeStatus& status);
