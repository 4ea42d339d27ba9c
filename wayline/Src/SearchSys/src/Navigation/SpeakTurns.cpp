// Word builders of the spoken-turn builder: working distances, the turn
// words of the next manoeuvre, the then words of the following one, the
// connectors, the distance words, and the lane advice.
#include "SearchSys/inc/Navigation/SpeakTurns.h"

#include <cmath>
#include <cstdlib>

#include "SearchSys/inc/Routing/PathArrays.h"

namespace {
// The cast truncates towards zero, so half is added away from zero: 2.5 gives 3 and -2.5 gives -3.
int32 Round(double v) { return int32(v < 0 ? v - 0.5 : v + 0.5); }

// The side groups of the keep-side word.
bool InSideGroup(int32 kind) {
  return kind == 24 || kind == 27 || kind == 28 || kind == 32 || kind == 34 || kind == 47 || kind == 49;
}
// These kinds get word 95 in BuildConnectorWords() where the side group gets 94. No kind is in
// both groups.
bool InMirrorGroup(int32 kind) {
  return kind == 25 || kind == 26 || kind == 29 || kind == 33 || kind == 38 || kind == 46 || kind == 48;
}

// The word of an exit's count: 0 "the exit", 1 to 6 ordinals 39 to 44.
int32 ExitCountWord(int32 count, int32 kind) {
  // Negative counts and those above 6 fall back to a word without a number, chosen by kind.
  return count == 0 ? 37 : count >= 1 && count <= 6 ? 38 + count : kind == 38 ? 93 : 92;
}

// The single word of a kind: turn words and then words differ only for
// kinds 46 and 47. -1: none.
int32 SingleWord(int32 kind, bool then) {
  switch (kind) {
    case 24: return 92;
    case 25: return 93;
    case 26: return 91;
    case 27: return 90;
    case 28: return 88;
    case 29: return 89;
    case 32:
    case 33: return 61;
    case 41: return 85;
    case 42: return 98;
    case 43: return 99;
    case 46: return then ? 93 : 97;
    case 47: return then ? 92 : 96;
    default: return -1;
  }
}
}  // namespace

// low is the value that stands for the first exit, so counts from 0 and from 1 share the words:
// value 2 gives 40 with low 0, but 39 with low 1.
void CSpeakTurns::AppendOrdinalOr(TWords& words, int32 value, int32 low, int32 high, int32 otherwise) {
  // Ordinals 38 to 44 stand for the 1st to the 7th.
  words.Append(value >= low && value <= high ? 38 + value - low : otherwise);
}

// Loads the working distances afresh from the input. It has to run before the word builders, which
// shorten them and may replace the near distance.
void CSpeakTurns::ComputeDistances() {
  m_nDist = m_s.dist;
  m_nGap = m_s.gap;
  // The near distance is what is covered in 20 seconds: 90 km/h is 25 m/s, so 500 m. The minimum
  // is applied last and wins over the maximum.
  int32 near = Round(m_s.speedKmh / 3.6 * 20.0);
  if (near > m_nNearMax) near = m_nNearMax;
  if (near < m_nNearMin) near = m_nNearMin;
  m_nNearDist = near;
  m_nNowDist = m_nImmediateDist - 10;
  // An upper limit of 0 leaves no room between the limits, so the keep-side word cannot arise
  // unless a case below raises it.
  m_nGapUpperLimit = 0;
  m_nGapLimit = 250;
  if (m_s.gap >= 251 && (m_s.fastRoadB || m_s.nextKind == 34 || m_s.nextKind == 38)) {
    m_nGapLimit = 350;
    m_nGapUpperLimit = m_nFarDistFast;
  }
  // Road class 0 overrides the limits chosen above.
  if (m_s.roadClass == 0) {
    m_nGapLimit = 1000;
    m_nGapUpperLimit = m_nFarDistTop;
  }
  if (m_s.wideSpacing && m_s.roadClass < 3 && m_nGapLimit < 500) m_nGapLimit = 500;
}

// Chooses the words for the next manoeuvre and, for some kinds, shortens m_nDist. The result may
// go below zero here; BuildConnectorWords() sets it back to 0.
void CSpeakTurns::BuildTurnWords() {
  const int32 kind = m_s.nextKind;
  switch (kind) {
    case 22:
      m_bWaypointKind = true;
      m_aTurnWords.Append(m_s.waypoints < 2 ? 4 : m_s.textToSpeech ? 115 : 4);
      break;
    case 30:
    case 39:
      AppendOrdinalOr(m_aTurnWords, m_s.nextFirstCount, 0, 6, kind == 30 ? 92 : 93);
      break;
    case 34:
    case 38: {
      // The deduction depends on the road that follows. Onto class 0 without nextRoadFlag1, a
      // distance of 800 becomes 500; with the flag it becomes 750.
      if (m_s.specialMapKind) {
        m_nDist -= 20;
      } else if (m_s.roadClassAfter == 1) {
        m_nDist -= m_s.nextRoadFlag1 ? 50 : 150;
      } else if (m_s.roadClassAfter == 0) {
        m_nDist -= m_s.nextRoadFlag1 ? 50 : 300;
      } else {
        m_nDist -= 50;
      }
      if (!(m_s.farGiven && m_s.roadClass != 0)) m_nNearDist = m_nExitDist;
      m_bExitKind = true;
      // Exit sign texts of a text-to-speech voice come with the sign-text
      // builder; without them the count is spoken.
      m_aTurnWords.Append(ExitCountWord(m_s.nextFirstCount, kind));
      break;
    }
    case 40: {
      m_aTurnWords.Append(62);
      // For kind 40 the exit word goes into the next-turn words already here, and
      // BuildNextTurnWords() skips its own exit step for this kind. Exit 3 gives word 40.
      int32 e = m_s.nextSegmentExit;
      if (e >= 1 && e <= 7) {
        m_aNextTurnWords.Append(37 + e);
        m_bNextExitOrdinal = true;
      } else if (e != TQ7INT_MAX) {
        if (m_s.followingKind == 30) m_aNextTurnWords.Append(92);
        if (m_s.followingKind == 39) m_aNextTurnWords.Append(93);
      }
      break;
    }
    case 48:
    case 49:
      m_bRampKind = true;
      if (!m_s.specialMapKind) {
        // The ramp input splits the cases: off a ramp only class 0 or nextRoadFlag1 changes the
        // distances, while on a ramp there is always a deduction.
        if (!m_s.ramp && (m_s.roadClassAfter == 0 || m_s.nextRoadFlag1)) {
          m_nNearDist = 500;
          m_nDist -= 150;
        }
        if (m_s.ramp) {
          if (m_s.roadClassAfter == 0 && !m_s.nextRoadFlag1) {
            m_nDist -= m_s.nextRoadFlag2 ? 600 : 300;
            m_nNearDist = 700;
          } else {
            m_nDist -= 50;
          }
        }
      } else if (m_s.ramp) {
        m_nDist -= 20;
      }
      m_aTurnWords.Append(kind == 48 ? 87 : 86);
      break;
    default: {
      int32 w = SingleWord(kind, false);
      if (w >= 0) m_aTurnWords.Append(w);
    }
  }
}

// Has to follow BuildTurnWords(), since it reads m_bWaypointKind and appends to the same next-turn
// list.
void CSpeakTurns::BuildNextTurnWords() {
  const int32 e = m_s.nextSegmentExit;
  // No exit number (2147483647) counts as none here as for kind 40.
  if (e > 0 && e != TQ7INT_MAX && m_s.nextKind != 40) {
    if (e <= 7) {
      m_aNextTurnWords.Append(37 + e);
      m_bNextExitOrdinal = true;
    } else if (m_s.followingKind == 30) {
      m_aNextTurnWords.Append(92);
    } else if (m_s.followingKind == 39) {
      m_aNextTurnWords.Append(93);
    }
    // Keeps the 30 and 39 case below from adding a second exit word.
    m_bNextOrdinalWords = true;
  }
  const int32 kind = m_s.followingKind;
  switch (kind) {
    case 21:
    case 22: {
      int32 n = m_s.waypoints;
      // Word 5 needs a waypoint left after the one announced. With two waypoints it is chosen
      // unless the next manoeuvre is itself a waypoint, which raises the need to three.
      m_aNextTurnWords.Append(((n >= 2 && !m_bWaypointKind) || (n >= 3 && m_bWaypointKind)) ? 5 : 6);
      break;
    }
    case 30:
    case 39:
      if (m_s.nextKind == 40 || m_bNextOrdinalWords) break;
      m_bNextOrdinalWords = true;
      AppendOrdinalOr(m_aNextTurnWords, m_s.followingExit1, 1, 7, kind == 30 ? 92 : 93);
      break;
    case 34:
    case 38: {
      m_bNextExitKind = true;
      m_nGap -= 50;
      m_aNextTurnWords.Append(ExitCountWord(m_s.followingFirstCount, kind));
      break;
    }
    case 40: {
      m_aNextTurnWords.Append(62);
      int32 x = m_s.followingExit2;
      // Kept in its own list, apart from word 62. Exit 2 gives 39, and anything outside 1 to 7
      // gives 27.
      m_aNextExitWord.Clear();
      m_aNextExitWord.Append(x >= 1 && x <= 7 ? 37 + x : 27);
      break;
    }
    case 48:
    case 49:
      m_bNextRampKind = true;
      if (m_s.followingRamp) m_nGap -= 50;
      m_aNextTurnWords.Append(kind == 48 ? 87 : 86);
      break;
    default: {
      int32 w = SingleWord(kind, true);
      if (w >= 0) m_aNextTurnWords.Append(w);
    }
  }
}

// Runs after both turn-word builders: it rewrites their last word, repairs distances they made
// negative and builds the distance words.
void CSpeakTurns::BuildConnectorWords() {
  const int32 kind = m_s.followingKind;
  if (m_s.laneAdvice == -1 && m_s.roadClass < 2 && m_s.fastRoadB && m_nGapLimit < m_nGap &&
      m_nGap < m_nGapUpperLimit && (InSideGroup(kind) || InMirrorGroup(kind)) && m_aNextTurnWords.count > 0) {
    m_aNextTurnWords.ids[m_aNextTurnWords.count - 1] = InSideGroup(kind) ? 94 : 95;
    // Puts the limit just above the gap: a gap of 300 against a limit of 250 makes the limit 301.
    m_nGapLimit = m_nGap + 1;
    m_bKeepSideWord = true;
  }
  if (m_nDist < 0) m_nDist = 0;
  // A gap made negative by the deductions becomes half the original: 40 less 50 is -10, and then
  // 20.
  if (m_nGap < 0) m_nGap = m_s.gap / 2;
  if (m_aTurnWords.ids[0] == 96 || m_aTurnWords.ids[0] == 97) m_aNextTurnWords.ids[0] = -1;
  // Uses the input distance, not m_nDist with its deductions.
  m_nDistanceError = BuildDistanceWords(m_s.dist, m_aDistanceWords);
}

// Picks the spoken distance nearest to d metres and returns how far off it may be. 2000 means that
// no words fit, and out is then empty. Short distances return a flat 50.
int32 CSpeakTurns::BuildDistanceWords(int32 d, TWords& out) const {
  out.Clear();
  const int32 u = m_s.unitSystem;
  int32 value = 0, unit = 100;
  bool shortForm = false, miles = false;
  if (u == 0) {
    shortForm = d <= 950;
    value = d;
  } else {
    miles = true;
    int32 y = Round(d * 1.0936);
    // Unit system 2 tries feet first and falls to yards: 300 m is 984 feet, over 950, so 328 yards
    // are spoken.
    if (u == 2) {
      int32 f = Round(d * 3.2808);
      if (f <= 950) shortForm = true, value = f, unit = 108;
    }
    if (!shortForm && y <= 950) shortForm = true, value = y, unit = 104;
  }
  if (!shortForm) {
    // Only distances over 950 in the short unit arrive here, so n is at least 1. In metric, 2300
    // gives n = 2, words 68 and 102, and an error of 300.
    int32 n = miles ? Round(d * 0.0006214) : Round(d / 1000.0);
    if (n > 5) return 2000;
    int32 error = miles ? int32(std::fabs(d - 1609.3 * n)) : std::abs(d - 1000 * n);
    if (n == 1) {
      out.Append(miles ? 67 : 66);
    } else if (n >= 2) {
      out.Append(n + 66);
      out.Append(miles ? 106 : 102);
    }
    return error;
  }
  if (value < 75) return 2000;
  static const struct {
    int32 upTo, word;
  } kNumbers[] = {{124, 73}, {174, 74}, {224, 75}, {274, 76}, {349, 77}, {449, 78},
                  {549, 79}, {649, 80}, {749, 81}, {849, 82}, {950, 83}};
  // The last entry equals the short-form limit of 950, so a word is always found.
  for (const auto& k : kNumbers)
    if (value <= k.upTo) {
      out.Append(k.word);
      break;
    }
  out.Append(unit + (m_s.romanian ? 1 : 0));
  return 50;
}

// Turns the followed lanes into one sound id, or -1 when there are no lanes or none is followed.
int32 CSpeakTurns::GetLaneAdviceSound(const CLaneDetailsRecord& lanes, int32 turnType) {
  const int32 n = int32(lanes.m_arrItems.size());
  if (n == 0) return -1;
  const bool side = lanes.m_nTrafficSide != 0;
  int32 k = 0, chosen = -1;
  for (int32 i = 0; i < n; ++i) {
    if (!lanes.m_arrItems[uint32(i)].m_bFollowed) continue;
    ++k;
    // With a traffic side other than 0 the first followed lane stays chosen, otherwise the last
    // one does.
    if (chosen < 0 || !side) chosen = i;
  }
  if (chosen < 0) return -1;
  const int32 L = chosen, R = n - 1 - chosen;
  bool a = CSpeakTurns::InSetA(turnType), b = CSpeakTurns::InSetB(turnType);
  // When the lanes on either side of the chosen one differ by two or more, the turn type is
  // ignored and the nearer edge decides. Otherwise the turn type decides, and failing that the
  // traffic side.
  if (std::abs(R - L) >= 2) {
    a = b = false;
  } else if (!a && !b) {
    b = !side;
    a = !b;
  }
  if (R == L && L >= 4) return k == 1 ? 48 : 51;
  int32 candidate = (a || L < R) ? (L < 4 ? L + 52 : k == 1 ? 46 : 49) : 45;
  // Counting from the high-index edge wins when it is nearer or b is set. Of five lanes with only
  // index 3 followed, L is 3 and R is 1, giving 57. The middle of three lanes, with a turn type in
  // neither set, gives 57 for traffic side 0 and 53 otherwise.
  if (R >= 0 && (R < L || b)) return R > 3 ? (k == 1 ? 47 : 50) : R + 56;
  return candidate;
}
