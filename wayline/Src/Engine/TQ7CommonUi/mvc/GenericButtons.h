// The buttons of a list screen's button bars (label, normal and selected
// icon, enabled and selected flags, a flag of unreported changes), their
// ordered array with an optional unique selection, and the controller that
// shows a busy indicator only after a delay, so that short operations never
// flash it.
#pragma once
#include <vector>

#include <ApiString.h>

#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Time.h"
#include "Platform/TQ7Types.h"
#include "Platform/Timers.h"

namespace mvc {

class IView;

class IGenericButton {
 public:
  // The implementation hands out the address of its own label member, so the pointer is good for
  // as long as the button lives and the caller must not delete it.
  virtual tq7Api::IString* getLabel() = 0;
  // Pixels (width x height) of the current icon, or null.
  virtual uint32* getIcon(int32 width, int32 height) = 0;
  virtual bool isEnabled() = 0;
  virtual bool isSelected() = 0;
  virtual ~IGenericButton() {}
  // Deletes through the virtual destructor, so the concrete class's destructor runs and the
  // operator delete which that class inherits is the one used.
  static void release(IGenericButton* button) { delete button; }
  virtual void setLabel(const tq7Api::IString& text) = 0;
  virtual void setIcons(int32 icon, int32 selectedIcon) = 0;
  virtual void setEnabled(bool enabled) = 0;
  virtual void setSelected(bool selected) = 0;
  // The changed flag, cleared.
  virtual bool takeChanged() = 0;
};

class IGenericButtonsArray {
 public:
  virtual int32 getCount() = 0;
  // 0 <= index < getCount() (the caller checks).
  virtual IGenericButton* getButtonAt(int32 index) = 0;
  // The two selection getters go together: without a unique selection the index below is -1, so
  // ask this before using it as an index.
  virtual bool hasUniqueSelection() = 0;
  virtual int32 getUniqueSelectionIndex() = 0;
  virtual ~IGenericButtonsArray() {}
  static void release(IGenericButtonsArray* array) { delete array; }
  // The array owns the button from here on.
  virtual void addButton(IGenericButton* button) = 0;
  virtual void removeButton(IGenericButton* button) = 0;
  virtual void removeButtonAt(int32 index) = 0;
  // Selects that button only; -1 selects every button.
  virtual void setUniqueSelectionIndex(int32 index) = 0;
  virtual bool takeChanged() = 0;
};

// Joins the button interface to tq7Alloc, so a class derived from it takes both bases at once; the
// array below is layered the same way.
class GenericButton : public IGenericButton, public tq7Alloc {};

class GenericButtonImpl : public GenericButton {
 public:
  GenericButtonImpl(const tq7Api::IString& label, int32 icon, int32 selectedIcon);
  tq7Api::IString* getLabel() override { return &m_label; }
  uint32* getIcon(int32 width, int32 height) override;
  bool isEnabled() override { return m_enabled; }
  bool isSelected() override { return m_selected; }
  void setLabel(const tq7Api::IString& text) override;
  void setIcons(int32 icon, int32 selectedIcon) override;
  void setEnabled(bool enabled) override;
  void setSelected(bool selected) override;
  bool takeChanged() override;

 private:
  tq7ApiImpl::TStringImpl m_label;
  int32 m_icon, m_selectedIcon;
  // A new button starts enabled and unselected, with no change to report.
  bool m_enabled = true, m_selected = false, m_changed = false;
};

class GenericButtonsArray : public IGenericButtonsArray, public tq7Alloc {};

class GenericButtonsArrayImpl : public GenericButtonsArray {
 public:
  ~GenericButtonsArrayImpl() override;
  int32 getCount() override { return int32(m_buttons.size()); }
  IGenericButton* getButtonAt(int32 index) override { return m_buttons[size_t(index)]; }
  // The sentinel -1 is the whole test; nothing here compares the index with the number of buttons.
  bool hasUniqueSelection() override { return m_uniqueSelection != -1; }
  int32 getUniqueSelectionIndex() override { return m_uniqueSelection; }
  void addButton(IGenericButton* button) override;
  void removeButton(IGenericButton* button) override;
  void removeButtonAt(int32 index) override;
  void setUniqueSelectionIndex(int32 index) override;
  bool takeChanged() override;
  // Part of the implementation class and not of the interface, so a caller holding an
  // IGenericButtonsArray pointer cannot ask it.
  bool hasAllocationFailed() const { return m_failed; }

 private:
  // Plain pointers, which the vector does not delete when it is cleared or destroyed; the
  // ownership taken in addButton has to be met by explicit code.
  std::vector<IGenericButton*> m_buttons;
  bool m_failed = false;
  int32 m_uniqueSelection = -1;
  bool m_changed = false;
};

IGenericButton* createGenericButton(const tq7Api::IString& label, int32 icon, int32 selectedIcon);
IGenericButtonsArray* createGenericButtonsArray();

}  // namespace mvc

class BusyIndicatorController {
 public:
  static void release(BusyIndicatorController* controller) { delete controller; }
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual bool isShowRequested() = 0;
  virtual uint32 getDelay() = 0;
  virtual void setDelay(uint32 ms) = 0;
  virtual void restartDelay() = 0;
  virtual void setShowRequested(bool requested) = 0;
  virtual ~BusyIndicatorController() {}
};

class BusyIndicatorControllerImpl : public BusyIndicatorController, public tq7Alloc {
 public:
  // target null: the application's global busy indicator (the view
  // factory's).
  explicit BusyIndicatorControllerImpl(mvc::IView* target);
  ~BusyIndicatorControllerImpl() override;
  // A copy would carry the same target but its own timer and its own m_shown, so two objects could
  // switch one indicator independently.
  BusyIndicatorControllerImpl(const BusyIndicatorControllerImpl&) = delete;
  BusyIndicatorControllerImpl& operator=(const BusyIndicatorControllerImpl&) = delete;

  void show() override;
  void hide() override;
  bool isShowRequested() override { return m_showRequested; }
  uint32 getDelay() override { return m_delay; }
  // Just stores the milliseconds. The timer is not touched here, so this call by itself neither
  // starts nor shortens a wait.
  void setDelay(uint32 ms) override { m_delay = ms; }
  void restartDelay() override;
  // Records the wish alone: the flag is set without starting the timer or touching the indicator.
  // Asked for and on screen are separate states, kept in m_showRequested and m_shown.
  void setShowRequested(bool requested) override { m_showRequested = requested; }

  bool isShown() const { return m_shown; }
  bool isWaiting() { return m_timer.IsActive(); }
  const tq7PTime& getLastRestart() const { return m_lastRestart; }

 private:
  void onTimer();
  void showIndicator();
  void hideIndicator();

  mvc::IView* m_target;
  bool m_showRequested = false;
  bool m_shown = false;
  // The default is one second, in milliseconds.
  uint32 m_delay = 1000;
  tq7PEmulTimer m_timer;
  tq7PTime m_lastRestart;
};

BusyIndicatorController* createBusyIndicatorController(mvc::IView* target);
