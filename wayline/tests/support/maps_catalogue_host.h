// The host application as the maps catalogue reaches it: its UI listener,
// the maps manager's observer and the map list's change observer. It keeps
// the messages shown, the network questions (the last one answered by the
// test), the downloads told ("start <kind> <id> 0", "end <kind> <id>
// <error>"), the item statuses, the catalogues opened and the counts of map
// list changes; each of these calls must come on the tick thread a test names.
#pragma once
#include <CommonUiListener.h>
#include <CommonUiMaps.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <string>
#include <utility>
#include <vector>

#include "Engine/TQ7CommonUi/TQ7CommonUiMapsManager.h"

namespace wayline_test {

class MapsCatalogueHost : public tq7Api::ITQ7CommonUIListener,
                          public tq7Api::ITQ7CommonUiMapsManagerObserver,
                          public IMapListChangeObserver {
 public:
  void DisplayMessage(int32_t code, const tq7Api::IString* text) override {
    std::string t;
    for (int i = 0; text && i < text->GetLength(); ++i) t += char(text->GetBuffer()[i]);
    messages.emplace_back(code, t);
  }
  void OnNetworkConnectionNeeded(tq7Api::ITQ7CommonUiConfirmationListener* l) override {
    EXPECT_TRUE(OnTickThread());
    ++questions;
    question = l;
  }
  // A download is told by its kind, id and status.
  void OnItemDownloadStarted(tq7Api::IExtrasItem* item) override { Event("start", item->GetType(), item->GetId(), 0); }
  void OnItemDownloadProgress(tq7Api::IExtrasItem*, int32_t) override { EXPECT_TRUE(OnTickThread()); }
  void OnItemDownloadCompleted(tq7Api::IExtrasItem* item, int32_t error) override {
    Event("end", item->GetType(), item->GetId(), error);
  }
  void OnItemStatusChanged(tq7Api::IExtrasItem* item) override { statuses.push_back(item->GetStatus()); }
  void OnCatalogOpened(tq7Api::IMapsCatalog* c, int32_t result) override {
    EXPECT_TRUE(OnTickThread());
    opened.emplace_back(c, result);
  }
  void OnAvailableMapsChanged() override {
    EXPECT_TRUE(OnTickThread());
    ++availableChanged;
  }
  void MapListChanged() override { ++mapListChanged; }

  void Event(const char* what, int32 kind, int64 id, int32 code) {
    EXPECT_TRUE(OnTickThread());
    events.push_back(std::string(what) + " " + std::to_string(kind) + " " + std::to_string(id) + " " +
                     std::to_string(code));
  }
  void Answer(int answer) {
    tq7Api::ITQ7CommonUiConfirmationListener* l = question;
    question = nullptr;
    ASSERT_NE(nullptr, l);
    l->OnConfirmation(answer);
  }

  std::vector<std::pair<int, std::string>> messages;
  int questions = 0;
  tq7Api::ITQ7CommonUiConfirmationListener* question = nullptr;
  std::vector<std::string> events;
  std::vector<int> statuses;
  std::vector<std::pair<tq7Api::IMapsCatalog*, int>> opened;
  int availableChanged = 0;
  int mapListChanged = 0;
  // The thread the engine's timers tick on.
  pthread_t tickThread = pthread_self();

 private:
  bool OnTickThread() const { return pthread_equal(pthread_self(), tickThread) != 0; }
};

}  // namespace wayline_test
