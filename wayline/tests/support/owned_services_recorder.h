// The controller's owned common-UI services as a journal: each call the
// controller makes on them, and their end (the controller deletes them).
#pragma once
#include <string>
#include <vector>

#include "Engine/Graphics/NavInstructions/NavInstructionsServices.h"

namespace wayline_test {

class OwnedServicesRecorder : public IOwnedCommonUiServices {
 public:
  explicit OwnedServicesRecorder(std::vector<std::string>* journal) : m_journal(journal) {}
  ~OwnedServicesRecorder() override { Note("deleted"); }
  bool Initialize() override {
    Note("initialize");
    return true;
  }
  void OnEnterBackground() override { Note("background"); }
  void OnAvailableMapsChanged() override { Note("maps"); }
  void Shutdown() override { Note("shutdown"); }
  void SetAccountActive(bool active) override { Note(active ? "account on" : "account off"); }
  void CancelRetrieveNotifications() override { Note("cancel notifications"); }
  void RefreshMaps() override { Note("refresh"); }

 private:
  void Note(const char* what) {
    if (m_journal) m_journal->push_back(what);
  }
  std::vector<std::string>* m_journal;
};

}  // namespace wayline_test
