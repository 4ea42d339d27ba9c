// The services manager's producers of sound players and of the sound service.
#include "Engine/Standins/Api.h"
#include "Sound/Mp3Player.h"
#include "Sound/SoundService.h"

namespace tq7Api {

int32 CServicesManager::Produce(ISoundPlayer*& out, int32 kind) {
  out = nullptr;
  if (kind == ISound::eMimeTts) return -4;
  if (kind != ISound::eMimeMp3) return -14;
  Sound::Mp3::Player* player = new Sound::Mp3::Player();
  if (!player) return -14;
  if (!player->InitOpenSLES()) {
    player->Release();
    return -14;
  }
  out = player;
  return 0;
}

int32 CServicesManager::Produce(ISoundPlayingService*& out) {
  out = new Sound::Service();
  return out ? 0 : -14;
}

}  // namespace tq7Api
