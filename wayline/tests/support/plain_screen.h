// A screen of the UI that shows nothing: displaying it succeeds, closing its
// view does nothing, and destroying it deletes it (counted when a test gives
// a counter).
#pragma once
#include "Engine/TQ7CommonUi/mvc/Displayable.h"

namespace wayline_test {

class PlainScreen : public mvc::Displayable {
 public:
  explicit PlainScreen(mvc::Displayable* parent = nullptr, int* destroyed = nullptr)
      : mvc::Displayable(parent), m_destroyed(destroyed) {}
  int32 display() override { return 0; }
  void closeView(bool) override {}
  void destroy() override {
    if (m_destroyed) ++*m_destroyed;
    delete this;
  }

 private:
  int* m_destroyed;
};

}  // namespace wayline_test
