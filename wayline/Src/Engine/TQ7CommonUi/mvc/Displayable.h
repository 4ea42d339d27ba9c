// The base of every view controller of the UI models: the process-wide
// sorted list of live displayables (so that a pointer kept past a call can be
// checked before use), the links to the displayable that opened this one and
// to the one it opened last, and destruction on the next timer tick.
// Everything here runs on the thread that ticks the timer service.
#pragma once
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/Timers.h"

namespace mvc {

class IView;

class Displayable : public tq7PTimer::PTimerObserver, public tq7Alloc {
 public:
  enum AsyncOp { ENone = 0, EDestroy = 1 };

  explicit Displayable(Displayable* parent = nullptr);
  ~Displayable() override;
  Displayable(const Displayable&) = delete;
  Displayable& operator=(const Displayable&) = delete;

  // tq7PTimer::PTimerObserver: the pending destruction.
  void OnTimer() override { TimerEvent(); }
  void OnTimerDestroyed() override {}
  virtual void TimerEvent();

  // Obtains the controller's view from the view factory and shows it: 1 when
  // the view was made, 0 when none could be.
  virtual int32 display() = 0;
  virtual void closeView(bool animated) = 0;
  // Releases the view and deletes the controller.
  virtual void destroy() = 0;
  // Schedules destroy() for the next tick of the timer service.
  virtual void asyncDestroy();
  virtual void detachFromParent();
  virtual IView* getView() { return nullptr; }
  virtual void childDestroyed(Displayable* child);

  void setParent(Displayable* parent);
  void setChild(Displayable* child);
  Displayable* getParent() const { return m_parent; }
  Displayable* getChild() const { return m_child; }
  bool isDestroyPending() const { return m_asyncOp == EDestroy; }

  static bool isValidDisplayable(const Displayable* d);
  static void addDisplayableToActiveViewsList(Displayable* d);
  static void removeDisplayableFromActiveViewsList(Displayable* d);
  // Forgets every displayable (none is deleted: they stop being valid).
  static void cleanActiveViewsList();
  static uint32 getActiveViewsCount();
  // The live displayable at that place of the list (ascending addresses), or
  // null.
  static Displayable* getActiveViewAt(uint32 index);

 private:
  tq7PEmulTimer m_timer;
  AsyncOp m_asyncOp = ENone;
  Displayable* m_parent;
  Displayable* m_child = nullptr;
};

}  // namespace mvc
