// Listeners of the extras download manager: a content list of text-to-speech
// voices over a given extras list (the items of type 5; it hears the
// manager's downloads as every content list does), and a listener that
// keeps the percentages and results it hears and notes "<name> started",
// "<name> completed", "<name> status" in a shared order when given one.
#pragma once
#include <string>
#include <vector>

#include "Engine/Extras/ContentManager.h"
#include "Engine/TQ7CommonUi/ExtrasDownloadManager.h"
#include "Engine/TQ7CommonUi/mvc/list/ExtrasModelItem.h"
#include "Engine/TQ7CommonUi/mvc/list/GenericModelImpl.h"
#include "Platform/Periphery/ApiString.h"

namespace wayline_test {

// A content list of text-to-speech voices (given the list it shows).
class VoicesContentList : public GenericModelImpl {
 public:
  explicit VoicesContentList(CExtrasList* list) : m_list(list) { setTitle(u"Voices"); }
  bool initialize() override {
    GenericModelImpl::initialize();
    ExtrasDownloadManager::Instance()->AddDownlodListener(this);
    return true;
  }
  void reload() override {
    clear();
    addItemsFromList(tq7ApiImpl::TStringImpl("Voices"), m_list);
    sortItems(0, nullptr);
    if (m_delegate) m_delegate->didUpdateAllItems();
  }
  bool acceptsExtrasType(tq7Api::TExtrasType type) override { return type == 5; }
  bool hasStatusImage(int32) override { return true; }
  bool hasProgress(int32) override { return true; }
  ExtrasModelItem* row(int32 c, int32 i) { return static_cast<ExtrasModelItem*>(getItem(c, i)); }

 private:
  CExtrasList* m_list;
};

// A listener of the manager that records what it hears.
class DownloadListenerRecorder : public ExtrasDownloadManager::DownloadListener {
 public:
  explicit DownloadListenerRecorder(std::vector<std::string>* order = nullptr, const char* name = "") : order(order), name(name) {}
  void OnItemDownloadStarted(tq7Api::TExtrasType, tq7Api::TLargeInteger, bool) override { Note("started"); }
  void OnItemProgressUpdated(tq7Api::TExtrasType, tq7Api::TLargeInteger, int32 p) override {
    progress.push_back(p);
  }
  void OnItemDownloadCompleted(tq7Api::TExtrasType, tq7Api::TLargeInteger, int32 r) override {
    results.push_back(r);
    Note("completed");
  }
  void OnItemStatusChanged(tq7Api::TExtrasType, tq7Api::TLargeInteger) override { Note("status"); }
  void Note(const char* what) {
    if (order) order->push_back(name + std::string(" ") + what);
  }
  std::vector<std::string>* order;
  std::string name;
  std::vector<int32> progress, results;
};

}  // namespace wayline_test
