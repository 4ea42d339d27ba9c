// Doubly linked list with the Android container's vocabulary.
#pragma once
#include <list>

namespace android {

template <typename T>
class List : public std::list<T> {
 public:
  using std::list<T>::list;
  bool isEmpty() const { return this->empty(); }
};

}  // namespace android
