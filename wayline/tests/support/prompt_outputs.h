// Outputs of the voice prompt: one that hands each finished prompt to a
// sound service (busy while the service plays), one that records what it is
// given to play (the kind, the sound ids of a recorded prompt or the texts
// of a spoken one) and is busy as a test says, and a recorder of the
// prompt's call-out flag changes.
#pragma once
#include <string>
#include <vector>

#include "Platform/Periphery/ApiString.h"
#include "Sound/Prompt.h"
#include "Sound/SoundService.h"

namespace wayline_test {

struct ServicePromptOutput : tq7Api::Audio::IPromptOutput {
  int32 Play(const tq7Api::ISound& sound) override { return service->PlaySound(sound, listener, nullptr); }
  bool IsBusy() const override { return service->GetBusyCount() > 0; }
  tq7Api::ISoundPlayingService* service = nullptr;
  tq7Api::ISoundPlayingListener* listener = nullptr;
};

struct RecordingPromptOutput : tq7Api::Audio::IPromptOutput {
  struct Played {
    int32 kind;
    std::vector<uint16> ids;
    std::vector<std::string> pieces;
  };
  int32 Play(const tq7Api::ISound& sound) override {
    Played p{sound.GetMimeType(), {}, {}};
    if (sound.GetMimeType() == tq7Api::ISound::eMimeMp3) {
      p.ids = static_cast<const tq7Api::Sound::IdList&>(sound).GetIds();
    } else {
      const auto& list = static_cast<const tq7Api::Sound::Tts::TextList&>(sound);
      for (uint32 i = 0; i < list.GetCount(); ++i)
        p.pieces.push_back(tq7PAString(list.GetAt(i).GetString().GetString()).GetString());
    }
    played.push_back(p);
    return 0;
  }
  bool IsBusy() const override { return busy; }
  std::vector<Played> played;
  bool busy = false;
};

// The call-out flag's changes.
struct CallOutRecorder : tq7Api::Audio::Prompt::ICallOutFlag {
  void SetCallbackInProgress(bool on) override { changes.push_back(on); }
  std::vector<bool> changes;
};

}  // namespace wayline_test
