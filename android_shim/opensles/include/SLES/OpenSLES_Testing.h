// Test controls of the audio output stand-in: what reached the sink, failing
// calls on purpose, and the timing of the end-of-sound event.
#pragma once
#include <string>
#include <vector>

#include "SLES/OpenSLES.h"

namespace sles_testing {

// One sound that was played: its decoded samples (interleaved) and the
// volume level in force when it started.
struct PlayedSound {
  std::vector<short> pcm;
  long rate = 0;
  int channels = 0;
  SLmillibel volume = 0;
};

// Forgets sounds and failures, restores the default timing (end at once).
void Reset();
// The call named (for example "Engine.Realize", "Mix.Realize",
// "Engine.CreateAudioPlayer", "Player.Realize", "Player.GetInterface(PLAY)",
// "Play.RegisterCallback", "Play.SetPlayState(2)", "Play.GetDuration") answers
// result from now on.
void FailCall(const std::string& call, SLresult result);
// Data stays below the sufficient level and no prefetch event comes.
void StayUnderflow(bool on);
// Duration queries answer SL_TIME_UNKNOWN.
void StayUnknownDuration(bool on);
// The end of a sound comes after its duration times factor (0: at once,
// negative: never, until EndNow).
void SetSpeed(double factor);
// Ends every playing sound now (its end event is sent).
void EndNow();
// Waits until every event due so far has been delivered.
void WaitIdle();
std::vector<PlayedSound> Played();
// Audio player objects that exist.
int LivePlayers();

}  // namespace sles_testing
