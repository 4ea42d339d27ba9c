// CLink: one drawable road link: its points in map units, name references,
// house-number record position, one-way and style flags and the indexes of
// its extreme coordinates. Links of a tile live in the tile's arena; route
// links own their point buffer (flag 0x40).
#pragma once
#include "Engine/MapRes/LinkRecord.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

class CRoaTileData;
class CMapController;
class tq7PBlockAlloc;

enum : uint8 {
  kLF_Visible = 0x01,
  kLF_OneWayForward = 0x02,   // only in the direction of the points
  kLF_OneWayBackward = 0x04,  // only against it
  kLF_Tunnel = 0x08,
  kLF_Style = 0x10,
  kLF_NamesLabelled = 0x20,
  kLF_OwnsPoints = 0x40,
  kLF_Reversed = 0x80,
};
enum : uint16 {
  kLX_HiddenAfterLabel = 0x0001,
  kLX_HouseNumbersLabelled = 0x0002,
  kLX_Master = 0x0004,
  kLX_Reversed = 0x0008,
};

// One name of a link: its type (1..9 route numbers, -1 a plain name).
struct TLinkName {
  int32 type;
  const wchar* text;
};
struct TLinkNameList {
  TLinkName* items = nullptr;
  uint32 count = 0;
};

class CLink {
 public:
  CLink() {}
  ~CLink();
  CLink(const CLink&) = delete;
  CLink& operator=(const CLink&) = delete;
  // Arena links are set up in place and never destroyed one by one.
  void Reset();

  // Keeps the first count points of the buffer given by SetMidVerticesBuffer
  // and stores id as the record position.
  bool Create(const int32 id, const int32 count);
  // count zeroed points of the link's own (0: none).
  bool SetMidVerticesBuffer(int32 count);

  uint16 GetNumPoints() const { return m_uiNumPoints; }
  const vec2i& GetPoint(int32 nPosID) const;
  vec2i* GetPoints() const { return m_pPoints; }
  bool CanGetForwardPos(int32 nPosID) const;
  int32 GetForwardPos(int32 nPosID) const;
  vec2i GetForwardVector(int32 nPosID) const;
  void ComputeExtremeIndexes();
  recti GetBoundingBox() const;
  // Distance from p to the nearest segment (camera units when scaled, i.e.
  // the points times 32), its foot and segment; 0x7fffffff with < 2 points.
  int32 NearestPoint(const vec2i& p, bool scaled, vec2i& foot, int32& segment) const;
  // Visible when the box passes the controller's rectangle test.
  bool TestVisibility(const CMapController& controller);

  // Names, read and parsed once into the tile's arena.
  bool FillValidNames(CRoaTileData* tile);
  const TLinkNameList* GetNames() const { return m_pNames; }
  void ForgetNames() { m_pNames = nullptr; }
  // Parses a name text into a list in the arena; routeNumbersCut: the base
  // values ask for route numbers cut to their middle part.
  static bool ParseNames(const wchar* text, bool routeNumbersCut, tq7PBlockAlloc* arena, TLinkNameList& list);

  // The house number at foot (on segment) for a pick at point.
  bool GetLinkHouseNo(CRoaTileData* tile, const vec2i point, const vec2i foot, const int32 segment, char* text,
                      uint32 size, int32& side) const;
  // The number of a side's range nearest the position p (0..100 along the
  // link); -1 when the side has no numbers.
  static int32 PickHouseNumber(const TQ7LinkCodec::TLinkAddress& a, int32 side, int32 p);

  uint8 m_country = 0;
  uint8 m_flags = 0;
  uint16 m_uiNumPoints = 0;
  uint32 m_nameOffset = kNone;
  uint32 m_adminOffset = kNone;
  uint32 m_addressPosition = kNone;
  int32 m_recordPosition = -1;
  vec2i* m_pPoints = nullptr;
  TLinkNameList* m_pNames = nullptr;
  uint16 m_extremes[4] = {0, 0, 0, 0};
  uint32 m_reserved = 0;
  uint8 m_nameFlag = 0;
  uint8 m_arrowBits = 0;
  uint16 m_extFlags = 0;

  enum : uint32 { kNone = 0xFFFFFFFFu };
  enum { kNameRoom = 1024 };  // characters of a name text read for parsing
};
