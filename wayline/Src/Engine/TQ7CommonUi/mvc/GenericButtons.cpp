/*
 * Holds the state of buttons and button arrays for the views, and controls a busy indicator that
 * can appear after a delay. Button setters raise a change flag that takeChanged() hands over and
 * clears, so a view can refresh just what differs. The busy indicator tracks the request and the
 * visible state separately: show() makes the request, the timer or a zero delay turns it into a
 * visible indicator, and hide() withdraws both.
 */
#include "Engine/TQ7CommonUi/mvc/GenericButtons.h"

#include <algorithm>
#include <new>

#include "Engine/TQ7CommonUi/mvc/IconPixels.h"
#include "Engine/TQ7CommonUi/mvc/Views.h"
#include "Platform/System.h"

namespace mvc {

GenericButtonImpl::GenericButtonImpl(const tq7Api::IString& label, int32 icon, int32 selectedIcon)
    : m_icon(icon), m_selectedIcon(selectedIcon) {
  m_label.Assign(label.GetBuffer(), label.GetLength());
}

uint32* GenericButtonImpl::getIcon(int32 width, int32 height) {
  const int32 id = m_selected ? m_selectedIcon : m_icon;
  // The id -1 stands for no icon. There is no fallback: with m_icon 10 and m_selectedIcon -1, the
  // button has no pixels while it is selected.
  return id == -1 ? nullptr : GetIconPixels(id, width, height);
}

void GenericButtonImpl::setLabel(const tq7Api::IString& text) {
  TQ7_ASSERT_TEXT(text.GetBuffer() != nullptr, "pszStr != NULL");
  if (!text.GetBuffer()) return;
  // (Compared exactly: a change of case or accents alone is a new label.)
  if (m_label.Compare(text) == 0) return;
  m_changed = true;
  m_label.Assign(text.GetBuffer(), text.GetLength());
}

void GenericButtonImpl::setIcons(int32 icon, int32 selectedIcon) {
  m_changed = icon != m_icon || selectedIcon != m_selectedIcon;
  m_icon = icon;
  m_selectedIcon = selectedIcon;
}

void GenericButtonImpl::setEnabled(bool enabled) {
  if (enabled == m_enabled) return;
  m_changed = true;
  m_enabled = enabled;
}

void GenericButtonImpl::setSelected(bool selected) {
  // The array sets the selection on all its buttons at once; this test marks just those whose
  // state really flips.
  if (selected == m_selected) return;
  m_changed = true;
  m_selected = selected;
}

// Reading clears the flag, so a second reader would miss the change.
bool GenericButtonImpl::takeChanged() {
  const bool changed = m_changed;
  m_changed = false;
  return changed;
}

// The array holds its buttons until they are removed or it is destroyed, and releases them itself.
GenericButtonsArrayImpl::~GenericButtonsArrayImpl() {
  for (IGenericButton* button : m_buttons) IGenericButton::release(button);
}

void GenericButtonsArrayImpl::addButton(IGenericButton* button) {
  try {
    m_buttons.push_back(button);
  } catch (const std::bad_alloc&) {
    // A failed push_back leaves the vector unchanged; the failure is recorded in the flag instead
    // of reaching the caller as an exception.
    m_failed = true;
  }
}

void GenericButtonsArrayImpl::removeButton(IGenericButton* button) {
  auto it = std::find(m_buttons.begin(), m_buttons.end(), button);
  if (it != m_buttons.end()) removeButtonAt(int32(it - m_buttons.begin()));
}

void GenericButtonsArrayImpl::removeButtonAt(int32 index) {
  if (index < 0 || index >= getCount()) return;
  // Released before the erase, which drops the array's pointer to it.
  IGenericButton::release(m_buttons[size_t(index)]);
  m_buttons.erase(m_buttons.begin() + index);
}

// An index of -1 selects all buttons. With three buttons, index 1 gives off, on, off, and index 5
// matches none and clears them all.
void GenericButtonsArrayImpl::setUniqueSelectionIndex(int32 index) {
  m_uniqueSelection = index;
  for (int32 i = 0; i < getCount(); ++i) m_buttons[size_t(i)]->setSelected(i == index || index == -1);
}

bool GenericButtonsArrayImpl::takeChanged() {
  const bool changed = m_changed;
  m_changed = false;
  return changed;
}

IGenericButton* createGenericButton(const tq7Api::IString& label, int32 icon, int32 selectedIcon) {
  return new GenericButtonImpl(label, icon, selectedIcon);
}

IGenericButtonsArray* createGenericButtonsArray() { return new GenericButtonsArrayImpl(); }

}  // namespace mvc

BusyIndicatorControllerImpl::BusyIndicatorControllerImpl(mvc::IView* target) : m_target(target) {
  m_lastRestart.SetNowUTC();
  m_timer.SetCallback(tq7std::bind(this, &BusyIndicatorControllerImpl::onTimer));
}

BusyIndicatorControllerImpl::~BusyIndicatorControllerImpl() {
  // The callback is bound to this object, so the timer has to be stopped and the callback cleared
  // before the object goes.
  m_timer.Stop();
  m_timer.ClearCallback();
}

void BusyIndicatorControllerImpl::showIndicator() {
  if (m_shown) return;
  // Set before the target or factory is tried, so the indicator counts as shown even when neither
  // exists.
  m_shown = true;
  if (m_target) {
    m_target->showBusyIndicator();
  } else if (mvc::GenericViewFactory* factory = mvc::GetViewFactory()) {
    factory->showBusyIndicator();
  }
}

void BusyIndicatorControllerImpl::hideIndicator() {
  if (!m_shown) return;
  m_shown = false;
  if (m_target) {
    m_target->hideBusyIndicator();
  } else if (mvc::GenericViewFactory* factory = mvc::GetViewFactory()) {
    factory->hideBusyIndicator();
  }
}

void BusyIndicatorControllerImpl::show() {
  if (m_showRequested) return;
  m_showRequested = true;
  // With a delay the indicator waits for the timer: if the delay is 500 and hide() comes after
  // 200, it does not appear at all.
  if (m_delay != 0) {
    m_timer.Start(m_delay, 0, 1);
    return;
  }
  showIndicator();
}

void BusyIndicatorControllerImpl::onTimer() {
  // Both flags are tested again, so a tick without an open request, or with the indicator already
  // visible, does nothing.
  if (m_showRequested && !m_shown) showIndicator();
}

void BusyIndicatorControllerImpl::hide() {
  if (!m_showRequested) return;
  m_showRequested = false;
  if (m_timer.IsActive()) m_timer.Stop();
  // Does nothing if the delay had not yet run out.
  hideIndicator();
}

void BusyIndicatorControllerImpl::restartDelay() {
  m_lastRestart.SetNowUTC();
  // A shorter delay, zero included, just records the time; a visible indicator and a running
  // countdown are left alone.
  if (m_delay < 100) return;
  hideIndicator();
  // A countdown in progress starts over in full: with a delay of 300 and 250 gone, another 300
  // must pass.
  if (m_timer.IsActive()) {
    m_timer.Stop();
    m_timer.Start(m_delay, 0, 1);
  }
}

BusyIndicatorController* createBusyIndicatorController(mvc::IView* target) {
  return new BusyIndicatorControllerImpl(target);
}
