// The host's output of the engine's voice prompt, as guidance's is: the
// finished prompt played through the bridge engine's sound service (and so
// through the speech player to Java), busy while that plays; without an
// engine it plays nothing (-4) and is idle.
#pragma once
#include "JNIEngine.h"
#include "Sound/Prompt.h"
#include "Sound/SoundService.h"

namespace wayline_test {

class BridgePromptOutput : public tq7Api::Audio::IPromptOutput, public tq7Api::ISoundPlayingListener {
 public:
  int32 Play(const tq7Api::ISound& sound) override {
    tq7Api::ISoundPlayingService* service = Service();
    return service ? service->PlaySound(sound, this, nullptr) : -4;
  }
  bool IsBusy() const override {
    tq7Api::ISoundPlayingService* service = Service();
    return service && service->GetBusyCount() > 0;
  }
  void NotifyComplete(int32, const tq7Api::IString*) override {}

 private:
  static tq7Api::ISoundPlayingService* Service() {
    TQ7::JNIEngine* e = TQ7::JNIEngine::Instance();
    return e ? e->GetSoundService() : nullptr;
  }
};

}  // namespace wayline_test
