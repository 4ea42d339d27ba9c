/*
 * Keeps a sorted registry of live view controllers and the parent and child links between them.
 * Each object enters the registry in its constructor and leaves it at the end of its destructor,
 * and links are checked against it before they are followed, because the object at the other end
 * may be gone. A parent remembers one child, so linking a new one cuts the older child's link back
 * without destroying it. Deferred destruction runs from asyncDestroy() through the timer to
 * TimerEvent(), which calls destroy().
 */
#include "Engine/TQ7CommonUi/mvc/Displayable.h"

#include <algorithm>
#include <new>
#include <vector>

#include "Platform/Logger.h"

namespace mvc {

namespace {

// Sorted by ascending address, without duplicates.
std::vector<Displayable*>& ActiveViews() {
  // A function-local static is built on first use, so it is ready even for a displayable
  // constructed during static initialization.
  static std::vector<Displayable*> views;
  return views;
}

}  // namespace

// The parent pointer is stored even when the parent is not registered; later uses check it again.
// If P has child A and B is built with parent P, then P's child becomes B and A's parent becomes
// null.
Displayable::Displayable(Displayable* parent) : m_parent(parent) {
  if (isValidDisplayable(parent)) {
    Displayable* previous = parent->m_child;
    parent->m_child = this;
    if (previous && previous != this && isValidDisplayable(previous)) previous->m_parent = nullptr;
  }
  addDisplayableToActiveViewsList(this);
}

Displayable::~Displayable() {
  if (m_child) {
    Displayable* child = m_child;
    // Cleared before the child is touched, so this object no longer refers to it during the rest
    // of the teardown.
    m_child = nullptr;
    if (isValidDisplayable(child)) child->m_parent = nullptr;
  }
  detachFromParent();
  if (m_timer.IsActive()) m_timer.Stop();
  // The timer must not keep an observer that is about to disappear.
  m_timer.RemoveObserver(this);
  removeDisplayableFromActiveViewsList(this);
}

void Displayable::TimerEvent() {
  m_timer.Stop();
  m_timer.RemoveObserver(this);
  // The request is copied and reset first, because destroy() deletes the object and no member may
  // be touched after it.
  const AsyncOp op = m_asyncOp;
  m_asyncOp = ENone;
  if (op != EDestroy) {
    TQ7_LOG(TQ7_LOG_DEBUG, "~~~:Displayable::TimerEvent assert(false)");
    return;
  }
  TQ7_LOG(TQ7_LOG_DEBUG, "~~~:Displayable::TimerEvent destrouy");
  destroy();
}

void Displayable::asyncDestroy() {
  // A second request while one is pending is ignored, so destroy() is scheduled once.
  if (m_asyncOp != ENone) {
    TQ7_LOG(TQ7_LOG_DEBUG, "mvc::Displayable::asyncDestroy(): m_asyncOp = EDestroy!");
    return;
  }
  m_asyncOp = EDestroy;
  if (m_timer.IsActive()) return;
  m_timer.AddObserver(this, 0);
  m_timer.Start(1, 0, 1);
}

void Displayable::detachFromParent() {
  if (isValidDisplayable(m_parent)) m_parent->childDestroyed(this);
  m_parent = nullptr;
}

void Displayable::childDestroyed(Displayable* child) {
  // A child that was already replaced may still report its end; the link to the newer child must
  // survive that.
  if (child && m_child == child) m_child = nullptr;
}

void Displayable::setParent(Displayable* parent) {
  if (!parent) {
    if (isValidDisplayable(m_parent) && m_parent->m_child == this) m_parent->m_child = nullptr;
    m_parent = nullptr;
    return;
  }
  m_parent = parent;
  if (!isValidDisplayable(parent)) return;
  Displayable* previous = parent->m_child;
  parent->m_child = this;
  if (previous && previous != this && isValidDisplayable(previous)) previous->m_parent = nullptr;
}

// Changes this side and the replaced child's link back; the new child's own parent pointer is not
// set here.
void Displayable::setChild(Displayable* child) {
  Displayable* previous = m_child;
  m_child = child;
  if (child && previous && previous != child && isValidDisplayable(previous)) previous->m_parent = nullptr;
}

// Compares addresses and does not read through d, so a pointer to a deleted object may be passed.
bool Displayable::isValidDisplayable(const Displayable* d) {
  if (!d) return false;
  std::vector<Displayable*>& views = ActiveViews();
  auto it = std::lower_bound(views.begin(), views.end(), d);
  const bool valid = it != views.end() && *it == d;
  if (valid)
    TQ7_LOG(TQ7_LOG_DEBUG, "mvc::Displayable::isValidDisplayable(): view %p is valid", static_cast<const void*>(d));
  else
    TQ7_LOG(TQ7_LOG_DEBUG, "mvc::Displayable::isValidDisplayable(): view %p is invalid", static_cast<const void*>(d));
  return valid;
}

void Displayable::addDisplayableToActiveViewsList(Displayable* d) {
  if (!d) return;
  std::vector<Displayable*>& views = ActiveViews();
  // Finds the first entry not below d: with 0x10 and 0x30 listed, 0x20 lands on 0x30 and is
  // inserted before it, which keeps the order the binary searches rely on.
  auto it = std::lower_bound(views.begin(), views.end(), d);
  if (it != views.end() && *it == d) return;
  // Worked out before the insertion, which may invalidate the iterator.
  const bool append = it == views.end();
  // (A list that cannot grow leaves the displayable unregistered: it is
  // reported invalid from then on.)
  try {
    views.insert(it, d);
  } catch (const std::bad_alloc&) {
    return;
  }
  if (append)
    TQ7_LOG(TQ7_LOG_DEBUG, "mvc::Displayable::addDisplayableToActiveViewsList(): append view %p", static_cast<void*>(d));
  else
    TQ7_LOG(TQ7_LOG_DEBUG, "mvc::Displayable::addDisplayableToActiveViewsList(): insert view %p", static_cast<void*>(d));
}

void Displayable::removeDisplayableFromActiveViewsList(Displayable* d) {
  if (!d) return;
  std::vector<Displayable*>& views = ActiveViews();
  auto it = std::lower_bound(views.begin(), views.end(), d);
  if (it != views.end() && *it == d) {
    views.erase(it);
    TQ7_LOG(TQ7_LOG_DEBUG, "mvc::Displayable::removeDisplayableFromActiveViewsList(): view %p was removed from list",
            static_cast<void*>(d));
  } else {
    TQ7_LOG(TQ7_LOG_DEBUG, "mvc::Displayable::removeDisplayableFromActiveViewsList(): view %p was not found in list",
            static_cast<void*>(d));
  }
  TQ7_LOG(TQ7_LOG_DEBUG, "mvc::Displayable::removeDisplayableFromActiveViewsList(): activeViews.size = %d",
          int(views.size()));
}

void Displayable::cleanActiveViewsList() {
  std::vector<Displayable*>& views = ActiveViews();
  TQ7_LOG(TQ7_LOG_DEBUG, "mvc::Displayable::cleanActiveViewsList(): activeViews.size() = %d", int(views.size()));
  // Swapping with an empty vector also gives up the storage. Displayables still alive find no
  // entry when they are destroyed later, which is only logged.
  std::vector<Displayable*>().swap(views);
}

uint32 Displayable::getActiveViewsCount() { return uint32(ActiveViews().size()); }

// Removing an entry moves the later ones down one place, so an index does not stay with the same
// displayable while views are being destroyed.
Displayable* Displayable::getActiveViewAt(uint32 index) {
  return index < ActiveViews().size() ? ActiveViews()[index] : nullptr;
}

}  // namespace mvc
