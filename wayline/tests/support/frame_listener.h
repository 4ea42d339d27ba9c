// A map service listener that runs a test's work after each frame the
// service draws (its frame notification) and passes every call on to the
// listener it replaced, which it puts back when it goes.
#pragma once
#include <MapServiceApi.h>

#include <functional>
#include <utility>

#include "Engine/JSR293/MapService.h"

namespace wayline_test {

class FrameListener : public tq7Api::IMapServiceListener {
 public:
  FrameListener(CMapService& service, std::function<void()> work) : m_service(service), m_work(std::move(work)) {
    m_next = m_service.SetMapServiceListener(this);
  }
  ~FrameListener() override { m_service.SetMapServiceListener(m_next); }
  FrameListener(const FrameListener&) = delete;
  FrameListener& operator=(const FrameListener&) = delete;

  void OnRedrawRequested(tq7Api::IMapService* s) override {
    if (m_next) m_next->OnRedrawRequested(s);
  }
  void OnMapServiceEvent1(tq7Api::IMapService* s) override {
    if (m_next) m_next->OnMapServiceEvent1(s);
  }
  void OnMapServiceEvent2(tq7Api::IMapService* s) override {
    if (m_next) m_next->OnMapServiceEvent2(s);
  }
  void OnMapServiceEvent3(tq7Api::IMapService* s) override {
    if (m_next) m_next->OnMapServiceEvent3(s);
  }
  void OnMapServiceEvent4(tq7Api::IMapService* s) override {
    if (m_next) m_next->OnMapServiceEvent4(s);
  }
  void OnFrameRendered(int32 state) override {
    m_work();
    if (m_next) m_next->OnFrameRendered(state);
  }
  void OnMapDataStatus(int32 status) override {
    if (m_next) m_next->OnMapDataStatus(status);
  }

 private:
  CMapService& m_service;
  std::function<void()> m_work;
  tq7Api::IMapServiceListener* m_next = nullptr;
};

}  // namespace wayline_test
