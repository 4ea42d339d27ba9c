// The level control of the Trellis search: one of six parameter sets by the
// straight-line distance of the leg, the settle limit, and per search
// direction the road levels it still expands. As a direction settles enough
// links of its least important level and of the levels above, it gives that
// level up, ending on the upper-level network.
#pragma once
#include "Platform/TQ7Types.h"

class IRoadNetworkReader;
class TWayPoint;
struct TRoutePreferences;

// Links settled by one direction: counters 0-4 low levels 0-4, 5-7 upper
// levels 255, 254, 253, 8 the total.
struct TDirectionLevels {
  enum { kCounters = 9, kTotal = 8 };
  uint32 arrCounts[kCounters];
  int16 nLowBound;    // highest low level still expanded; -1 upper levels only
  int16 nUpperBound;  // deepest upper level (255 - level) still expanded
  int16 nSwitchMark;
};

struct TLevelSwitchRule {
  uint32 nFromCount;
  uint32 nCumulativeCount;
  uint32 nToCount;
};

struct TLevelSwitchParams {
  enum { kGroups = 8, kRows = 4 };
  uint32 nDistanceLimitKm;
  uint32 nSettleLimit;
  TLevelSwitchRule arrGroups[kGroups][kRows];
};

class CRoutingLevelSwitch {
 public:
  enum { kParamSets = 6, kLevelTop = 255, kLevelLowest = 253 };
  enum : uint8 { kScaledTransport = 2 };
  CRoutingLevelSwitch() {}
  ~CRoutingLevelSwitch() {}

  // The upper-level count L is the reader's; transport 2 of the preferences
  // is scaled mode. True.
  bool Init(const TWayPoint& start, const TWayPoint& destination, const TRoutePreferences& prefs,
            IRoadNetworkReader* reader);
  // The same with the transport value and L given.
  bool Init(const TWayPoint& start, const TWayPoint& destination, int32 transport, uint8 upperLevels,
            IRoadNetworkReader* reader);
  bool ChooseParams(const TWayPoint& start, const TWayPoint& destination);
  uint32 GetSettleLimit() const { return m_Params.nSettleLimit; }
  // Narrows the bounds of one record (backward first, then in turn).
  void AdvanceLevels();
  bool IsSwitchDue(const TDirectionLevels& rec, uint32 fromLevel, uint32 toLevel) const;
  uint8 IsUFEnabled() const { return m_bUFEnabled; }
  bool IsScaled() const { return m_bScaled != 0; }

  // The search's per-settled-link bookkeeping: counters of the link's level
  // in its direction, the total, and AdvanceLevels every 128th link.
  void CountSettled(bool forward, uint8 level);
  // False when a link of this level may not be expanded in that direction
  // (never in scaled mode).
  bool IsRefused(bool forward, uint8 level) const;

  TDirectionLevels& Record(bool forward) { return forward ? m_Forward : m_Backward; }
  const TDirectionLevels& Record(bool forward) const { return forward ? m_Forward : m_Backward; }
  const TLevelSwitchParams& GetParams() const { return m_Params; }
  uint32 GetSettleCount() const { return m_nSettleCount; }
  uint32 GetStraightKm() const { return m_nKm; }

  static const TLevelSwitchParams kLevelSwitchParams[kParamSets];
  // Counter index of a level (0-4 or 253-255), -1 for any other.
  static int32 CounterOf(uint32 level);

 private:
  void Switch(TDirectionLevels& rec, uint32 target);
  IRoadNetworkReader* m_pReader = nullptr;
  TDirectionLevels m_Forward{};
  TDirectionLevels m_Backward{};
  TLevelSwitchParams m_Params{};
  uint8 m_bNextBackward = 1;
  uint32 m_nSettleCount = 0;
  uint8 m_bUFEnabled = 1;
  uint8 m_bScaled = 0;
  uint32 m_nKm = 0;
};
