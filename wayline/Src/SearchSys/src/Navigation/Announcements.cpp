// The timing of spoken turns: which announcement of the next manoeuvre is
// due (far, medium, now, follow the road, the route start), when the
// manoeuvre after it is chained, and in which order the words, the lane
// advice, the sign texts and the notices go into the prompt.
#include "Sound/IPrompt.h"
#include "Platform/Logger.h"
#include "SearchSys/inc/Common/HelperFunctions.h"
#include "SearchSys/inc/Navigation/SpeakTurns.h"

namespace {
// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int32 Round(double v) { return int32(v < 0 ? v - 0.5 : v + 0.5); }
// Run leaves states 2 and 3 once a prompt has been played, so this holds until the first one.
bool AnnounceStateFirst(int32 state) { return state == 2 || state == 3; }
}  // namespace

// The two flags describe the words being dropped, so they go with them. m_bNoticeDue is left alone
// and still brings its notice.
void CSpeakTurns::ClearPrompt() {
  m_pPrompt->Clear();
  m_bNowStarted = false;
  m_bNoticeAfter = false;
}

bool CSpeakTurns::PromptEmpty() const { return m_pPrompt->GetItemsCount() == 0; }

// Negative ids mean "no word" and are skipped, so callers can pass m_nLaneAdvice or an empty slot
// unchecked.
void CSpeakTurns::Add(int32 id) {
  if (id >= 0) m_pPrompt->AddSoundId(uint16(id));
}

void CSpeakTurns::AddWords(const TWords& words) {
  for (int32 i = 0; i < words.count; ++i) Add(words.ids[i]);
}

// Puts sound 23 between the first word and the rest: ids a, b, c become a, 23, b, c, and a single
// word goes alone.
void CSpeakTurns::AddChained(const TWords& words) {
  if (words.count == 0 || words.ids[0] == -1) return;
  Add(words.ids[0]);
  if (words.count < 2) return;
  Add(23);
  for (int32 i = 1; i < words.count; ++i) Add(words.ids[i]);
}

bool CSpeakTurns::NoticeWaiting() const {
  return (m_pMem->noticeAPending && m_pMem->noticeA) || (m_pMem->noticeBPending && m_pMem->noticeB);
}

// Later rules override earlier ones, so their order matters. The result 0 keeps the far
// announcement silent for a manoeuvre still ahead.
int32 CSpeakTurns::FarDistance() const {
  const double v = m_s.speedKmh;
  int32 far = v >= 80.0 || (m_s.fastRoadA && m_s.fastRoadB) ? m_nFarDist : 0;
  // Whole seconds are compared, so this starts to apply at 301 s.
  if (m_s.nowMs >= m_pMem->routeStartMs && (m_s.nowMs - m_pMem->routeStartMs) / 1000 > 300) far = m_nFarDist;
  if (v >= 130.0 || m_s.nextKind == 34 || m_s.nextKind == 38) far = m_nFarDistFast;
  if (m_s.roadClass == 0) far = m_nFarDistTop;
  return far;
}

// Metres by which the "now" announcement comes earlier at speed. At 100 km/h with m_nNowSpeedBase
// at 80 it is 25 + 2 * 20 = 65; below the base just the quarter counts.
int32 CSpeakTurns::NowSpeedTerm() const {
  const double v = m_s.speedKmh;
  int32 term = Round(v * 0.25);
  int32 over = Round(v - m_nNowSpeedBase);
  if (over >= 0) term += 2 * over;
  return term;
}

void CSpeakTurns::Run() {
  if (!m_pPrompt || !m_pMem) return;
  TSpeakMemory& mem = *m_pMem;
  // 1-4: reset, lane advice, an empty prompt, seconds since the last one.
  m_aTurnWords.Clear();
  m_aNextTurnWords.Clear();
  m_aNextExitWord.Clear();
  m_aDistanceWords.Clear();
  m_aGapWords.Clear();
  m_nLaneAdvice = m_s.laneAdvice;
  m_bSpecialMapKind = m_s.specialMapKind;
  // Stays at the maximum when no prompt was played yet or the clock stands before the last one:
  // the "under 10 s" test then fails and the "600 s or more" test passes.
  m_nSecondsSinceLastPrompt = TQ7INT_MAX;
  m_nExitDist = m_s.unitSystem != 0 && m_s.roadClass != 0 ? 550 : 700;
  m_nDistanceError = 0;
  m_pPrompt->Clear();
  if (mem.lastPromptMs != 0 && m_s.nowMs >= mem.lastPromptMs) {
    uint64 seconds = (m_s.nowMs - mem.lastPromptMs) / 1000;
    m_nSecondsSinceLastPrompt = seconds > uint64(TQ7INT_MAX) ? TQ7INT_MAX : int32(seconds);
  }
  // 5: the words.
  m_s.farGiven = mem.given[TSpeakMemory::kFar] != 0;
  m_s.mediumGiven = mem.given[TSpeakMemory::kMedium] != 0;
  // The given flags were copied just above because the words depend on what earlier runs said, not
  // on what this run is about to mark.
  BuildWords();
  if (m_s.textToSpeech && (m_s.nextKind == 34 || m_s.nextKind == 38) && m_s.signpost && m_s.mediumGiven) {
    // An exit sign is spoken in place of the exit's count.
    tq7PWString spoken, shown;
    GetExitSignText(*m_s.signpost, spoken, shown);
    const tq7PWString format = m_pPrompt->GetString(124);
    if (!spoken.IsEmpty() && FormatOne(format, spoken, m_strSpeech) && FormatOne(format, shown, m_strDisplay)) {
      m_aTurnWords.Clear();
    } else {
      // Both texts must be formatted; if one fails, both are emptied and the counted exit words
      // stay in use.
      m_strSpeech.Empty();
      m_strDisplay.Empty();
    }
  }
  // 6: what earlier runs said.
  UpdateAnnouncementFlags();
  // 7: an exit too far ahead for its count.
  if (m_bExitKind && m_nDist > m_nExitDist && !m_s.signalLost && (m_s.nextKind == 34 || m_s.nextKind == 38) &&
      m_aTurnWords.count > 0)
    m_aTurnWords.ids[0] = 37;
  // 8, 9: the announcement of the next manoeuvre.
  if (m_aTurnWords.ids[0] == -1 && m_strSpeech.IsEmpty()) {
    // Nothing to announce; notices already due are still spoken alone.
    m_pPrompt->Clear();
    // ClearPrompt is not called here, as it would also drop the m_bNoticeAfter that
    // UpdateAnnouncementFlags may have set.
    m_bNowStarted = false;
  } else {
    // Notice B is armed once for each time noticeBCheck is set. It is spoken in this run if the
    // manoeuvre is beyond m_nNearMax or the notice was already on; otherwise it waits for the
    // medium or "now" announcement.
    if (m_s.routeAttribute && mem.noticeBCheck) {
      const bool was = mem.noticeB != 0;
      mem.noticeBPending = 1;
      mem.noticeB = 1;
      if (m_s.dist > m_nNearMax || was) m_bNoticeDue = true;
      mem.noticeBCheck = 0;
    }
    // Marking both as given silences the far and medium announcements, which leaves "now" for an
    // exit lane this close.
    if (m_s.exitLane && m_nDist < m_nNearMax) mem.given[TSpeakMemory::kFar] = mem.given[TSpeakMemory::kMedium] = 1;
    ClearPrompt();
    // The three run from far to near, and a later one clears what an earlier one queued, so at
    // most one set of opening words survives.
    const int32 farDist = FarDistance();
    FarAnnouncement(farDist);
    MediumAnnouncement();
    NowAnnouncement();
    // An empty prompt alone does not mean silence: "now" often queues no word of its own and
    // relies on the turn words added below.
    if (PromptEmpty() && !m_bNowStarted) {
      if (!mem.given[TSpeakMemory::kFar]) FollowRoadAnnouncement(farDist);
    } else {
      AddTurnWords();
      if (m_s.textToSpeech &&
          (((m_s.roadClass == 0 || mem.given[TSpeakMemory::kMedium]) && !mem.given[TSpeakMemory::kNow]) ||
           mem.routeStart))
        AddSignpostSpeech();
      // This must come first: it sets the first following word to -1, which stops AddThenWords
      // from saying the same manoeuvre twice.
      AddOrdinalThenWords();
      AddThenWords();
    }
  }
  // 10: notices.
  if (m_bNoticeAfter || m_bNoticeDue) {
    // The pending mark is cleared while the notice itself stays on, so it is spoken once.
    if (mem.noticeA && mem.noticeAPending) {
      mem.noticeAPending = 0;
      Add(8);
    }
    if (mem.noticeB && mem.noticeBPending) {
      mem.noticeBPending = 0;
      Add(12);
    }
  }
  // 11: the first words of a route.
  if (AnnounceStateFirst(mem.announceState) && PromptEmpty() && !m_bNowStarted) Add(m_nDist <= 5000 ? 27 : 28);
  // 12, 13: play.
  if (m_pPrompt->GetItemsCount() >= uint32(kMaxSentences))
    TQ7_LOG(1, "m_pGpsAndNav->GetAudioPrompt()->GetItemsCount() < kMAX_NUM_SPEECH_SENTENCES");
  // A silent run leaves lastPromptMs, the state and routeStart untouched, so the time since the
  // last real prompt goes on counting.
  if (PromptEmpty()) return;
  m_pPrompt->Play();
  if (mem.announceState == 2) {
    mem.announceState = 4;
  } else if (mem.announceState == 3 || mem.announceState == 4) {
    mem.announceState = 5;
  }
  mem.routeStart = 0;
  mem.lastPromptMs = m_s.nowMs;
}

// Carries over what an earlier prompt said when it chained this manoeuvre as the following one, so
// that it is not announced again. It acts while routeStart is set and uses up thenGiven.
void CSpeakTurns::UpdateAnnouncementFlags() {
  TSpeakMemory& mem = *m_pMem;
  if (!mem.routeStart) return;
  if (mem.thenGiven) {
    const int32 limit = m_s.wideSpacing && m_s.roadClass < 3 ? 350 : 200;
    // With a gap of 250 and 180 left to the manoeuvre, the medium announcement counts as given.
    if (m_nGap > 200 && m_nDist < limit) mem.given[TSpeakMemory::kMedium] = 1;
    if (m_nSecondsSinceLastPrompt < 10 && m_s.dist > 0 && m_s.dist < m_nImmediateDist - 20 && m_nGap > 200) {
      mem.given[TSpeakMemory::kNow] = 1;
      mem.routeStart = 0;
    }
  }
  mem.thenGiven = 0;
  if ((mem.given[TSpeakMemory::kMedium] || mem.given[TSpeakMemory::kNow]) && NoticeWaiting()) m_bNoticeAfter = true;
}

// Speaks the distance once, beyond 500 or at any distance before the first prompt. The far flag
// stays set even when the words are dropped near the medium distance: with m_nNearDist at 400 and
// m_nDist at 550, this run queues nothing and the medium announcement takes over at 400.
void CSpeakTurns::FarAnnouncement(int32 farDist) {
  TSpeakMemory& mem = *m_pMem;
  if (m_nDist > farDist || !(m_nDist > 500 || AnnounceStateFirst(mem.announceState)) ||
      mem.given[TSpeakMemory::kFar] || m_nDistanceError > 100)
    return;
  mem.given[TSpeakMemory::kFar] = 1;
  if (m_aDistanceWords.count > 0) {
    AddWords(m_aDistanceWords);
    m_bDistanceQueued = true;
  }
  // Close to the medium distance: the medium announcement speaks instead.
  if (m_nDist < m_nNearDist + 200) ClearPrompt();
}

// Takes an announcement back together with its mark, so a later run may make it. Withdrawing
// medium leaves far marked, so the far words do not return.
void CSpeakTurns::Withdraw(int32 given) {
  m_pMem->given[given] = 0;
  ClearPrompt();
}

// First settles m_nNearDist from signal, notices and state, then tests the distance against it.
// The adjustments must therefore stay above the test.
void CSpeakTurns::MediumAnnouncement() {
  TSpeakMemory& mem = *m_pMem;
  const uint8 n = m_s.nextFirstCount;
  if (m_s.signalLost) {
    if (m_nDist < 700) m_nNearDist = 700;
    if (m_s.distD < 2000) {
      m_bRouteStartNear = true;
      mem.given[TSpeakMemory::kMedium] = 0;
      // Taking the present distance as the limit lets the test below pass at once, unless the
      // first-prompt rule replaces it.
      m_nNearDist = m_nDist;
      if (m_nGapLimit < 1000) m_nGapLimit = 1000;
    }
  }
  // The widest medium distance is used so that a waiting notice can go out early.
  if (NoticeWaiting() && m_nNearDist < m_nNearMax) m_nNearDist = m_nNearMax;
  if (AnnounceStateFirst(mem.announceState) && (n == 0 || m_nDist <= m_nNearDist)) m_nNearDist = 2 * m_nNearMin;
  if (m_nDist > m_nNearDist || mem.given[TSpeakMemory::kMedium] || m_nDistanceError > 100) return;
  // The far announcement has queued a distance in this same run; without this it would be spoken
  // twice.
  if (m_bDistanceQueued) ClearPrompt();
  // Without a signal and with m_nNearDist at or above m_nNearMax, neither mark is set, so the
  // medium announcement stays open for later runs.
  if (!m_s.signalLost || m_nNearDist < m_nNearMax)
    mem.given[TSpeakMemory::kMedium] = mem.given[TSpeakMemory::kFar] = 1;
  if (NoticeWaiting()) m_bNoticeAfter = true;
  AddWords(m_aDistanceWords);
  if (n == 0) return;
  const int32 c = m_bRampKind ? m_s.nextSecondCount : n;
  // Counts 1 and 2 have words of their own, ids 29 and 30, hence c + 28.
  const bool spoken = c == 1 || c == 2;
  if (n < 3 && m_s.signalLost && !m_bExitKind && m_s.distB > 20 && m_s.distA >= m_nImmediateDist && spoken)
    Add(c + 28);
  if (!m_bExitKind && !m_s.exitLane) {
    if (m_s.distA >= 125) return;
    // From here distA is under 125. Too short a distB or a count of 3 or more would mislead, so
    // the announcement is put off.
    if (m_s.distB < m_nImmediateDist - 20 || (n >= 3 && !m_bRampKind) || (m_s.nextSecondCount >= 3 && m_bRampKind)) {
      Withdraw(TSpeakMemory::kMedium);
    } else if (m_s.distB > 20 && spoken) {
      Add(c + 28);
    }
    return;
  }
  Withdraw(TSpeakMemory::kMedium);
}

void CSpeakTurns::NowAnnouncement() {
  TSpeakMemory& mem = *m_pMem;
  const uint8 n = m_s.nextFirstCount;
  const int32 term = NowSpeedTerm();
  // The limit grows with speed and, once medium was given, by a short distA, before the distance
  // is tested.
  m_nNowDist += term;
  if (mem.given[TSpeakMemory::kMedium] && n != 0 && m_s.distA <= m_nImmediateDist - 20 && !m_s.exitLane)
    m_nNowDist += m_s.distA;
  if (m_nDist > m_nNowDist || mem.given[TSpeakMemory::kNow] || n >= 3 || m_s.nextKind == 22) return;
  // Replaces far or medium words queued in this run; the notice flag is set again after it because
  // ClearPrompt drops it.
  ClearPrompt();
  if (NoticeWaiting()) m_bNoticeAfter = true;
  mem.given[TSpeakMemory::kNow] = 1;
  if (m_nDist < m_nImmediateDist && m_s.nextKind != 40 && m_s.german) Add(26);
  m_bNowStarted = true;
  if (m_aTurnWords.ids[0] == 38) m_aTurnWords.ids[0] = 37;
  const bool farAhead = m_s.dist - term > m_nImmediateDist + 20;
  // Three cases in which it is still too early; the withdrawn mark lets a later run, nearer the
  // manoeuvre, try again.
  if ((n == 0 && m_s.exitLane && m_nDist < m_nImmediateDist && m_nGap > m_nGapLimit && m_s.nextSegmentExit < 5 &&
       (m_s.nextKind == 30 || m_s.nextKind == 39)) ||
      (m_bExitKind && !m_s.fastRoadA && farAhead) ||
      (m_nLaneAdvice != -1 && !m_s.laneFlag1 && !mem.given[TSpeakMemory::kLaneFlag2] && farAhead)) {
    Withdraw(TSpeakMemory::kNow);
    return;
  }
  if (m_bNextOrdinalWords || n == 0) return;
  // For an ordinary turn with distA under 41, distB over 20 adds the count word. With distB of 20
  // or less, a count of 1 keeps the plain turn words and a count of 2 waits.
  if (!m_s.exitLane && !m_bExitKind && (!m_bRampKind || m_s.nextSecondCount != 0)) {
    if (!m_bRampKind && m_s.distA < 41) {
      if (m_s.distB > 20) {
        Add(n + 28);
      } else if (n == 2) {
        Withdraw(TSpeakMemory::kNow);
      }
    } else {
      Withdraw(TSpeakMemory::kNow);
    }
  } else if (!m_s.exitLane) {
    if (farAhead) Withdraw(TSpeakMemory::kNow);
  } else if ((m_nGap <= m_nGapLimit || m_s.nextSegmentExit > 4) && n == 1 && m_s.distB <= 20 &&
             m_s.speedKmh >= 15.0 && m_s.distA <= m_nImmediateDist) {
    m_aTurnWords.ids[0] = 39;
  } else {
    Withdraw(TSpeakMemory::kNow);
  }
}

void CSpeakTurns::FollowRoadAnnouncement(int32 farDist) {
  TSpeakMemory& mem = *m_pMem;
  uint8& given = mem.given[TSpeakMemory::kFollowRoad];
  // This product repeats the message after 600 s if the manoeuvre is at least 2500 beyond the far
  // distance. Elsewhere it is given once, after the first prompt just with speech output and from
  // 5001 on.
  if (m_s.productCode == 32) {
    if (given && !(m_nSecondsSinceLastPrompt >= 600 && m_nDist >= farDist + 2500)) return;
  } else if (!AnnounceStateFirst(mem.announceState)) {
    if (!m_s.textToSpeech || given || m_nDist < 5001) return;
  }
  // The far announcement is less than 500 away, so the message is marked as given without being
  // spoken.
  if (AnnounceStateFirst(mem.announceState) && m_nDist < farDist + 500) {
    given = 1;
    return;
  }
  given = 1;
  ClearPrompt();
  // Set after ClearPrompt, which would otherwise erase it.
  if (mem.noticeBPending && mem.noticeB) m_bNoticeAfter = true;
  const int32 beyondNear = m_nNearDist + m_nImmediateDist;
  if (!m_s.textToSpeech) {
    if (m_nDist >= 5001) {
      Add(28);
    } else if (m_nDist > beyondNear) {
      Add(27);
    }
    return;
  }
  TLanguageCode none;
  tq7PWString text;
  // The returned unit selects the sound that follows the spoken number.
  const int32 unit = CHelperFunctions::FormatDistance(text, uint32(m_nDist), m_s.unitSystem, m_s.reader, true,
                                                      m_s.language ? *m_s.language : none, nullptr, nullptr);
  if (text.IsEmpty() || m_nDist <= beyondNear) return;
  Add(119);
  m_pPrompt->AddText(text, text);
  switch (unit) {
    case eSpokenYards: Add(104); break;
    case eSpokenAboutOneMile: Add(130); break;
    case eSpokenMiles: Add(131); break;
    case eSpokenMetres: Add(132); break;
    case eSpokenKilometresOne: Add(128); break;
    case eSpokenKilometres: Add(129); break;
    default: TQ7_LOG(1, "false");
  }
}

void CSpeakTurns::AddTurnWords() {
  AddWords(m_aTurnWords);
  // The lane to take follows the manoeuvre it was chosen for.
  Add(m_nLaneAdvice);
  if (m_s.textToSpeech && !m_strSpeech.IsEmpty()) m_pPrompt->AddText(m_strSpeech, m_strDisplay);
  // For this kind the following manoeuvre is chained at once; setting its first word to -1
  // afterwards marks it as used.
  if (m_s.nextKind == 40 && m_aNextTurnWords.ids[0] != -1) {
    if (!m_bNextExitOrdinal) {
      BuildDistanceWords(m_nGap, m_aGapWords);
      AddWords(m_aGapWords);
    }
    AddChained(m_aNextTurnWords);
    m_aNextTurnWords.ids[0] = -1;
  }
}

void CSpeakTurns::AddOrdinalThenWords() {
  if (!m_bNextOrdinalWords) return;
  Add(22);
  Add(62);
  AddChained(m_aNextTurnWords);
  m_aNextTurnWords.ids[0] = -1;
}

// Chains the following manoeuvre by its gap: up to 125 directly, from 126 to below m_nGapLimit
// with a count or distance, and beyond that not at all. thenGiven tells UpdateAnnouncementFlags
// about it in a later run.
void CSpeakTurns::AddThenWords() {
  TSpeakMemory& mem = *m_pMem;
  const int32 w = m_aNextTurnWords.ids[0];
  const uint8 fc = m_s.followingFirstCount;
  if ((PromptEmpty() && !m_bNowStarted) || w == -1 || (fc >= 3 && !m_bRouteStartNear)) return;
  const int32 c = m_bNextRampKind ? m_s.followingSecondCount : fc;
  const int32 waypointWord = m_s.textToSpeech ? 115 : 4;
  const bool exitWord = w == 62 && m_aNextExitWord.ids[0] != -1;
  // The wider gap is chained when "now" has been given or the signal is lost, so a medium
  // announcement does not name two distant turns.
  if (m_nGap >= 126 && m_nGap < m_nGapLimit && (m_s.signalLost || mem.given[TSpeakMemory::kNow])) {
    mem.thenGiven = 1;
    if (w == 5) {
      Add(21);
      Add(waypointWord);
    } else if (exitWord) {
      Add(22);
      Add(62);
      Add(m_aNextExitWord.ids[0]);
    } else if (w == 6) {
      Add(21);
      Add(4);
    } else {
      Add(22);
      // Counts 1 and 2 are spoken as 29 and 30; from 3 on the gap is given as a distance instead.
      if (!m_bNextExitKind && !m_bKeepSideWord) {
        if (c == 2) {
          Add(30);
        } else if (c == 1) {
          Add(29);
        } else if (c >= 3) {
          BuildDistanceWords(m_nGap, m_aGapWords);
          AddWords(m_aGapWords);
        }
      }
      AddWords(m_aNextTurnWords);
    }
    return;
  }
  if (m_nGap > 125 || fc > 2) return;
  mem.thenGiven = 1;
  if (w == 6 || w == 5) {
    Add(21);
    Add(w == 6 ? 4 : waypointWord);
    return;
  }
  // Sound 22 introduces a turn that may carry a count; sound 23 joins one with nothing to count in
  // between.
  if (w != 62 && fc != 0 && (!m_bNextRampKind || m_s.followingSecondCount != 0)) {
    Add(22);
    if (!m_bNextExitKind && (c == 1 || c == 2)) Add(c + 28);
  } else {
    Add(23);
  }
  if (exitWord) {
    Add(62);
    Add(m_aNextExitWord.ids[0]);
  } else {
    AddWords(m_aNextTurnWords);
  }
}
