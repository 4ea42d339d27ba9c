// Growable array with the Android container's vocabulary.
#pragma once
#include <sys/types.h>

#include <vector>

namespace android {

template <typename T>
class Vector : public std::vector<T> {
 public:
  using std::vector<T>::vector;
  bool isEmpty() const { return this->empty(); }
  const T& itemAt(size_t i) const { return (*this)[i]; }
  T& editItemAt(size_t i) { return (*this)[i]; }
  const T* array() const { return this->data(); }
  T* editArray() { return this->data(); }
  ssize_t add(const T& item) { this->push_back(item); return static_cast<ssize_t>(this->size() - 1); }
  ssize_t add() { this->emplace_back(); return static_cast<ssize_t>(this->size() - 1); }
  ssize_t removeAt(size_t i) {
    if (i >= this->size()) return -1;
    this->erase(this->begin() + static_cast<std::ptrdiff_t>(i));
    return static_cast<ssize_t>(i);
  }
  const T& top() const { return this->back(); }
};

}  // namespace android
