// The spoken-turn builder: made on the stack for one run, it turns the
// guidance state into word lists (sound ids) of the next manoeuvre, of the
// one after it and of the distance to it, decides which announcement is due
// (far, medium, now, follow the road, route start) and plays it.
#pragma once
#include "Platform/DString.h"
#include "Platform/TQ7Types.h"

struct CLaneDetailsRecord;
struct CSignDetailRecord;
class IRoadNetworkReader;
struct TLanguageCode;
namespace tq7Api {
namespace Audio {
class IPrompt;
}
}  // namespace tq7Api

// What a run reads of the guidance state.
struct TSpeakState {
  double speedKmh = 0.0;
  int32 dist = 0;            // raw distance to the next manoeuvre, metres
  int32 gap = TQ7INT_MAX;    // raw gap to the following one
  int32 nextKind = 0, followingKind = 0;
  uint8 roadClass = 4;       // current road, 0 highest
  uint8 roadClassAfter = 4;  // after the manoeuvre
  uint8 nextFirstCount = 0, followingFirstCount = 0;
  int32 nextSegmentExit = TQ7INT_MAX;  // exit number of the next segment
  int32 followingExit1 = TQ7INT_MAX, followingExit2 = TQ7INT_MAX;
  bool nextRoadFlag1 = false, nextRoadFlag2 = false;
  bool fastRoadB = false, wideSpacing = false;
  bool ramp = false, followingRamp = false;  // of the next and the following manoeuvre
  bool farGiven = false, mediumGiven = false;
  bool specialMapKind = false;
  bool textToSpeech = false;
  int32 waypoints = 0;    // of the routing engine
  int32 unitSystem = 0;   // 0 metric, 1 miles and yards, 2 miles and feet
  bool romanian = false;  // the prompt's language matches "ron" above 3
  int32 laneAdvice = -1;
  int32 voiceSettingKind = 0;  // the services manager's voice setting
  // Read by the announcement timing.
  uint8 nextSecondCount = 0, followingSecondCount = 0;
  bool signalLost = false;
  bool exitLane = false, fastRoadA = false;
  bool laneFlag1 = false;
  int32 distA = 0, distB = 0, distD = TQ7INT_MAX;
  bool german = false;          // the prompt's language matches "deu" above 3
  bool routeAttribute = false;  // the routing engine's route attribute flag (notice B)
  int32 productCode = 0;
  uint64 nowMs = 0;
  const CSignDetailRecord* signpost = nullptr;
  const uint32* roadNumberIds = nullptr;  // identifiers of the next turn's road numbers
  int32 roadNumberCount = 0;
  const tq7PWString* routeNumbers = nullptr;  // tab-separated route numbers of the road ahead
  // Distance texts of the follow-the-road announcement (text-to-speech).
  IRoadNetworkReader* reader = nullptr;
  const TLanguageCode* language = nullptr;
};

// What survives from one run to the next: the engine's announcement fields,
// read and written by a run.
struct TSpeakMemory {
  enum { kNow = 0, kMedium = 1, kFar = 2, kLaneFlag2 = 3, kFollowRoad = 5 };
  uint8 given[6] = {0, 0, 0, 0, 0, 0};
  uint8 thenGiven = 0;
  int32 routeStart = 1;
  uint64 routeStartMs = 0, lastPromptMs = 0;
  int32 announceState = 0;
  uint8 noticeA = 0, noticeAPending = 0;  // attribute bit and pending flag
  uint8 noticeB = 0, noticeBPending = 0;
  uint8 noticeBCheck = 0;
};

class CSpeakTurns {
 public:
  enum { kMaxWords = 10 };
  // A word list of at most 10 ids; appends past the end are dropped.
  struct TWords {
    int32 ids[kMaxWords];
    int32 count = 0;
    TWords() { Clear(); }
    void Clear() {
      for (int32& i : ids) i = -1;
      count = 0;
    }
    bool Append(int32 id) {
      if (count >= kMaxWords) return false;
      ids[count++] = id;
      return true;
    }
  };

  enum { kMaxSentences = 20 };
  explicit CSpeakTurns(const TSpeakState& state, TSpeakMemory* memory = nullptr) : m_s(state), m_pMem(memory) {}

  // The whole decision; plays at most one prompt (needs the prompt and the
  // memory).
  void Run();

  void ComputeDistances();
  void BuildTurnWords();
  void BuildNextTurnWords();
  void BuildConnectorWords();
  // The distance words of metres; the error of the spoken distance (2000
  // without words, 50 for the hundreds words).
  int32 BuildDistanceWords(int32 metres, TWords& out) const;
  // The four builders in their order.
  void BuildWords() {
    ComputeDistances();
    BuildTurnWords();
    BuildNextTurnWords();
    BuildConnectorWords();
  }

  // Sign texts, spoken through the prompt's speech player.
  void SetPrompt(tq7Api::Audio::IPrompt* prompt) { m_pPrompt = prompt; }
  // A piece marked "P", "S" or "R" with two language codes in brackets
  // that the player can speak.
  bool CanSpeakMarkedText(const tq7PWString& piece) const;
  // The spoken and displayed forms of a sign text (plain piece, U+0008,
  // phonetic piece); both empty when neither piece can be spoken.
  void ChooseForms(const tq7PWString& text, tq7PWString& spoken, tq7PWString& shown) const;
  // The forms of the last exit sign (kind 4) of the signpost.
  void GetExitSignText(const CSignDetailRecord& sign, tq7PWString& spoken, tq7PWString& shown) const;
  // Route numbers separated by tabs: 134, 121 and the numbers, each "R"
  // number followed by 134; a speakable number of another mark ends them.
  void AddRouteNumberSpeech(const tq7PWString& routeNumbers);
  // The road number and direction of the next turn's signpost, or else the
  // route numbers of the road ahead.
  void AddSignpostSpeech();
  // format with its one "%s" replaced by arg ("%%" is a percent sign);
  // false, out empty, for any other conversion or a second "%s".
  static bool FormatOne(const tq7PWString& format, const tq7PWString& arg, tq7PWString& out);

  // The two turn-kind sets of the turn counts and the lane advice.
  static bool InSetA(int32 kind) {
    return kind == 25 || kind == 26 || kind == 29 || kind == 33 || kind == 38 || kind == 39 || kind == 46 ||
           kind == 48;
  }
  static bool InSetB(int32 kind) {
    return kind == 24 || kind == 27 || kind == 28 || kind == 30 || kind == 32 || kind == 34 || kind == 47 ||
           kind == 49;
  }
  // The lane advice sound of a lane list for a turn kind; -1 without advice.
  static int32 GetLaneAdviceSound(const CLaneDetailsRecord& lanes, int32 turnType);

  TWords m_aTurnWords, m_aNextTurnWords, m_aNextExitWord, m_aDistanceWords, m_aGapWords;
  tq7PWString m_strSpeech, m_strDisplay;
  int32 m_nDist = 0, m_nGap = 0, m_nNowDist = 0, m_nNearDist = 0, m_nGapLimit = 0, m_nGapUpperLimit = 0;
  bool m_bExitKind = false, m_bNextExitOrdinal = false, m_bNextExitKind = false, m_bNextOrdinalWords = false,
       m_bRampKind = false, m_bNextRampKind = false, m_bKeepSideWord = false, m_bWaypointKind = false;
  int32 m_nFarDist = 700, m_nFarDistFast = 1000, m_nFarDistTop = 2000;
  int32 m_nNearMax = 500, m_nNearMin = 300, m_nExitDist = 550, m_nImmediateDist = 80;
  int32 m_nNowSpeedBase = 40;  // km/h
  int32 m_nDistanceError = 2000;
  int32 m_nLaneAdvice = -1;
  int32 m_nSecondsSinceLastPrompt = TQ7INT_MAX;
  bool m_bSpecialMapKind = false, m_bNoticeDue = false, m_bNoticeAfter = false, m_bRouteStartNear = false,
       m_bDistanceQueued = false, m_bNowStarted = false;

 private:
  void AppendOrdinalOr(TWords& words, int32 value, int32 low, int32 high, int32 otherwise);
  // Empties the prompt and forgets the started instruction.
  void ClearPrompt();
  bool PromptEmpty() const;
  void Add(int32 id);
  void AddWords(const TWords& words);
  // The first word, then 23 and the others when there are more.
  void AddChained(const TWords& words);
  // A notice pending with its attribute bit set.
  bool NoticeWaiting() const;
  int32 FarDistance() const;
  int32 NowSpeedTerm() const;
  void UpdateAnnouncementFlags();
  void FarAnnouncement(int32 farDist);
  void MediumAnnouncement();
  void NowAnnouncement();
  // Takes an announcement back: its given flag cleared, the prompt emptied.
  void Withdraw(int32 given);
  void FollowRoadAnnouncement(int32 farDist);
  void AddTurnWords();
  void AddOrdinalThenWords();
  void AddThenWords();
  TSpeakState m_s;
  TSpeakMemory* m_pMem = nullptr;
  tq7Api::Audio::IPrompt* m_pPrompt = nullptr;
};
