// Rows and lists of the UI's list screens for tests, with the controller
// owning a sort menu and a started catalogue operation.
#pragma once
#include <utility>
#include <vector>

#include "Engine/TQ7CommonUi/AsyncCallRunner.h"
#include "Engine/TQ7CommonUi/mvc/SimpleModelItem.h"
#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"
#include "Engine/TQ7CommonUi/mvc/list/SortMenu.h"
#include "Platform/Periphery/ApiString.h"

namespace wayline_test {

using tq7ApiImpl::TStringImpl;

// A row with a delete action (its data goes unless made unremovable) and,
// optionally, an extras id; the tap kind, downloads asked and cancels are
// the test's.
class ActionRow : public SimpleModelItem {
 public:
  explicit ActionRow(const char* text, int64 extrasId = -1, bool removable = true)
      : SimpleModelItem(&Text(text)), m_id(extrasId), m_removable(removable) {
    addAction(1, TStringImpl("Delete"));
  }
  bool remove() override { return m_removable; }
  bool hasContentId() override { return m_id != -1; }
  int64 getContentId() override { return m_id; }
  int32 getItemType() override { return tapKind; }
  void download(int32 option) override { downloads.push_back(option); }
  void cancel() override { ++opens; }
  int32 tapKind = 3;
  std::vector<int32> downloads;
  int opens = 0;

 private:
  static TStringImpl& Text(const char* t) {
    static TStringImpl s;
    s = TStringImpl(t);
    return s;
  }
  int64 m_id;
  bool m_removable;
};

struct ModelLog {
  int destroyed = 0, nextSteps = 0, failures = 0;
};

// A started catalogue operation whose request only counts its cancels.
class StartedCatalogueCall : public AsyncCall {
 public:
  StartedCatalogueCall() : AsyncCall(nullptr) { started = true; }
  int32 ExecuteCall(tq7Api::IProgressListener*) override { return 0; }
  int32 CancelCall(tq7Api::IProgressListener*) override {
    ++cancels;
    return 0;
  }
  const wchar* GetName() override { return u"TEST"; }
  int cancels = 0;
};

// A list of action rows that offers the rows' actions, filters (unless
// made not to), takes extras of type 5 and has no next step; its end,
// next steps asked and failed operations counted in the log.
class ActionRowsModel : public GenericModelImpl {
 public:
  explicit ActionRowsModel(ModelLog* log = nullptr, bool filtering = true) : m_log(log) {
    setFilteringFlag(filtering);
    setTitle(u"Rows");
  }
  bool supportsFiltering() override { return true; }
  bool supportFastScroll() override { return true; }
  int32 getItemActionsCount(int32 ch, int32 it) override {
    ModelItem* item = getItem(ch, it);
    return item ? item->getActionsCount() : 0;
  }
  bool acceptsExtrasType(tq7Api::TExtrasType type) override { return type == 5; }
  bool performNextStep() override {
    if (m_log) ++m_log->nextSteps;
    return false;
  }
  void onAsyncOperationFailed(int32) override {
    if (m_log) ++m_log->failures;
  }
  ActionRow* row(int32 ch, int32 it) { return static_cast<ActionRow*>(getItem(ch, it)); }

 protected:
  ~ActionRowsModel() override {
    if (m_log) ++m_log->destroyed;
  }

 private:
  ModelLog* m_log;
};

// A list controller that keeps what its sort menu told it.
class SortMenuOwner : public GenericControllerImpl {
 public:
  SortMenuOwner() : GenericControllerImpl(nullptr) {}
  void onSortMenuItemChosen(int32 chapter, int32 item, SortMenuModelImpl* model) override {
    chosen.push_back({chapter, item});
    chosenModel = model;
    menuValidAtChoice = isValidDisplayable(menu);
  }
  void onSortMenuClosed() override { ++closed; }
  std::vector<std::pair<int32, int32>> chosen;
  SortMenuModelImpl* chosenModel = nullptr;
  mvc::Displayable* menu = nullptr;
  bool menuValidAtChoice = false;
  int closed = 0;
};

}  // namespace wayline_test
