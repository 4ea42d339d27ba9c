// An icon of the application's own implementation (kind 0, the interface's
// default) of a given id. With a counter given, its live copies are counted;
// its draws are counted, and a draw gives -1, the interface's own answer for
// an icon that draws nothing.
#pragma once
#include <IconApi.h>

#include <cstdint>

namespace wayline_test {

class HostIcon : public tq7Api::IIcon {
 public:
  explicit HostIcon(uint32_t id, int* live = nullptr) : m_id(id), m_live(live) {
    if (m_live) ++*m_live;
  }
  ~HostIcon() override {
    if (m_live) --*m_live;
  }
  HostIcon(const HostIcon&) = delete;
  HostIcon& operator=(const HostIcon&) = delete;

  uint32_t GetId() const override { return m_id; }
  tq7Api::IIcon* Clone() const override { return new HostIcon(m_id, m_live); }
  int32_t Draw(tq7Api::IBitmap&) override {
    ++draws;
    return -1;
  }

  int draws = 0;

 private:
  uint32_t m_id;
  int* m_live;
};

}  // namespace wayline_test
