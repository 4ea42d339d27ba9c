// Stand-ins of the UI framework's view controllers as far as the engine's
// screens start them: the list of active views every controller joins when
// it is made, the process-wide launcher that has a controller make its view,
// and the factory of the form views (set by the UI; none: no view, 0). The
// UI models replace this file with their own headers.
#pragma once
#include <algorithm>
#include <vector>

#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

namespace mvc {

class Displayable;

class IFormViewFactory {
 public:
  virtual ~IFormViewFactory() {}
  // The form view for the controller (its view data and delegate); the
  // launch's result.
  virtual int32 CreateFormView(Displayable& controller) = 0;
};

class Displayable : public tq7Alloc {
 public:
  Displayable() { ActiveViews().push_back(this); }
  virtual ~Displayable() {
    std::vector<Displayable*>& views = ActiveViews();
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
  }
  Displayable(const Displayable&) = delete;
  Displayable& operator=(const Displayable&) = delete;
  // Makes the controller's view; the launch's result.
  virtual int32 CreateView() = 0;

  static uint32 GetActiveViewCount() { return uint32(ActiveViews().size()); }
  static Displayable* GetActiveView(uint32 i) { return i < ActiveViews().size() ? ActiveViews()[i] : nullptr; }
  // Destroys every active view (at shutdown).
  static void cleanActiveViewsList() {
    while (!ActiveViews().empty()) delete ActiveViews().back();
  }

 private:
  static std::vector<Displayable*>& ActiveViews() {
    static std::vector<Displayable*> views;
    return views;
  }
};

class ControllerLauncher {
 public:
  enum { kSearchCoordinates = 17 };
  static ControllerLauncher& Instance() {
    static ControllerLauncher launcher;
    return launcher;
  }
  int32 Launch(Displayable* controller) { return controller ? controller->CreateView() : 0; }
  // The screen controller of the screen id, made and launched; 0 for an
  // unknown id.
  int32 CreateController(int32 screenId);
  void SetFormViewFactory(IFormViewFactory* factory) { m_pFactory = factory; }
  IFormViewFactory* GetFormViewFactory() const { return m_pFactory; }

 private:
  IFormViewFactory* m_pFactory = nullptr;
};

}  // namespace mvc
