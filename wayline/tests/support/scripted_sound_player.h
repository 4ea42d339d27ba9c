// A sound player for the tests of the sound front and the screen controller.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "Sound/SoundSources.h"
#include "support/languageless_player.h"

namespace wayline_test {

// A sound player of one kind of sound that plays nothing: it takes each
// source (read, then released, as a player does), records what it was given
// (a text list as "<kind>:<text>|..."), the volumes of the preferences, and
// completes on command (cancelled: -3 unless told to stay); busy on demand.
class ScriptedSoundPlayer : public wayline_test::LanguagelessPlayer {
 public:
  explicit ScriptedSoundPlayer(tq7Api::ISound::TMimeType kind) : kind(kind) {}
  int32 Play(tq7Api::ISoundSource* source, const tq7Api::ISoundPreferences& prefs,
             tq7Api::ISoundPlayingListener* l) override {
    std::string bytes(size_t(std::max(0, source->GetSize())), '\0');
    if (!bytes.empty()) source->Read(&bytes[0], int32(bytes.size()));
    played.push_back(bytes);
    volumes.push_back(prefs.GetVolume());
    source->Release();
    listener = l;
    return 0;
  }
  int32 PlayList(tq7Api::ISoundSourceList* list, const tq7Api::ISoundPreferences&,
                 tq7Api::ISoundPlayingListener* l) override {
    std::string all;
    for (uint32 i = 0; i < list->GetCount(); ++i) {
      const auto* s = static_cast<const tq7Api::Sound::Tts::TtsSoundSource*>(list->GetAt(i));
      all += (i ? "|" : "") + std::to_string(s->GetTtsMimeType()) + ":" + Utf8(s->GetText().GetString());
    }
    played.push_back(all);
    listener = l;
    return 0;
  }
  int32 SetPreferences(const tq7Api::ISoundPreferences& prefs) override {
    volumes.push_back(prefs.GetVolume());
    return 0;
  }
  tq7Api::ISoundPreferences* GetPreferences() override { return nullptr; }
  int32 Cancel(tq7Api::ISoundPlayingListener*) override {
    ++cancels;
    if (completeOnCancel) Complete(-3);
    return 0;
  }
  bool SupportsMimeType(tq7Api::ISound::TMimeType k) const override { return k == kind; }
  bool SupportsTtsMimeType(tq7Api::ISoundSource::TTtsMimeType k) const override {
    for (int a : accepted)
      if (a == k) return true;
    return false;
  }
  bool IsBusy() const override { return busy; }
  void Release() override {}
  static std::string Utf8(const wchar* s) { return tq7PAString(s ? s : u"").GetString(); }
  void Complete(int32 reason) {
    tq7Api::ISoundPlayingListener* l = listener;
    listener = nullptr;
    if (l) l->NotifyComplete(reason, nullptr);
  }

  tq7Api::ISound::TMimeType kind;
  std::vector<int> accepted = {3};
  std::vector<std::string> played;
  std::vector<int32> volumes;
  tq7Api::ISoundPlayingListener* listener = nullptr;
  bool busy = false;
  bool completeOnCancel = true;
  int cancels = 0;
};

}  // namespace wayline_test
