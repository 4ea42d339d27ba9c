// The storage of the listeners of the questions put to the user through
// Java, by question id.
#include <stdlib.h>

#include <new>

#include "JNIEngine.h"
#include "Log.h"

namespace TQ7 {

CommonUIListenersMap::CommonUIListenersMap() { Resize(kInitialCapacity); }

CommonUIListenersMap::~CommonUIListenersMap() {
  // Only the entries are freed. The listeners are not deleted, and those still waiting hear no
  // answer.
  for (int i = 0; i < m_count; ++i) delete m_entries[i];
  free(m_entries);
}

bool CommonUIListenersMap::Resize(int capacity) {
  // When realloc fails the old block stays valid, so the members change only on success.
  void* grown = realloc(m_entries, size_t(capacity) * sizeof(Entry*));
  if (!grown) return false;
  m_entries = static_cast<Entry**>(grown);
  m_capacity = capacity;
  return true;
}

int CommonUIListenersMap::addListener(tq7Api::ITQ7CommonUiConfirmationListener* listener) {
  // The id is used up even when storing fails, so the caller gets a distinct number either way.
  const int id = m_nextId++;
  Entry* entry = new (std::nothrow) Entry{id, listener};
  // A full array doubles, for instance from 8 to 16; a capacity of 0 goes to kInitialCapacity.
  if (!entry || (m_count + 1 > m_capacity && !Resize(m_capacity > 0 ? m_capacity * 2 : kInitialCapacity))) {
    delete entry;
    JNI_LOG(kLogInfo, "CommonUIListenersMap::addListener(%d)", id);
    // Never to be answered through Java: the listener hears "no" now.
    if (listener) listener->OnConfirmation(0);
    return id;
  }
  m_entries[m_count++] = entry;
  JNI_LOG(kLogInfo, "CommonUIListenersMap::addListener(%d)", id);
  return id;
}

void CommonUIListenersMap::onConfirmation(int id, int answer) {
  int index = 0;
  while (index < m_count && m_entries[index]->id != id) ++index;
  if (index == m_count) {
    JNI_LOG(kLogError, "CommonUIListenersMap::onConfirmation(%d, %d) - ERROR! CUI listener not found! ", id, answer);
    return;
  }
  Entry* entry = m_entries[index];
  // The entry leaves the array before its listener is called, so that the listener may ask a new
  // question from its callback.
  for (int i = index + 1; i < m_count; ++i) m_entries[i - 1] = m_entries[i];
  --m_count;
  // Gives memory back once nothing is pending; if that fails, the larger block simply stays in
  // use.
  if (m_count == 0) Resize(kInitialCapacity);
  if (entry->listener) entry->listener->OnConfirmation(answer);
  JNI_LOG(kLogInfo, "CommonUIListenersMap::onConfirmation(%d, %d) - Sent ui confirmation response.", id, answer);
  delete entry;
}

}  // namespace TQ7
