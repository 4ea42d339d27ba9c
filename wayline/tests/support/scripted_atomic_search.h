// A scripted search of the command queue: it records its start, steps
// and cancellation into a shared list, completes after `steps` polls and
// counts its deletion; its start succeeds unless the test says otherwise.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "Engine/JSR293/Geocoding/AtomicSearchObj.h"

namespace wayline_test {

// Plays a queued search by script: Execute notes the start and answers with starts, each Step
// counts one poll, and IsFinished turns to 1 once polls reaches steps. Finish and Cancel only add
// a line to the shared list and leave polls alone, so neither changes what IsFinished answers. The
// setters and search calls accept their input and keep none of it.
struct ScriptedSearch : IAtomicSearchObj {
  ScriptedSearch(std::vector<std::string>* events, std::string name, int32 priority, int steps = 1,
                 int* deleted = nullptr)
      : events(events), name(std::move(name)), priority(priority), steps(steps), deleted(deleted) {}
  ~ScriptedSearch() override {
    if (deleted) ++*deleted;
  }
  bool Init() override { return true; }
  bool SetArea(const tq7Api::IGeographicArea*) override { return true; }
  void SetProgressListener(tq7Api::IProgressListener*) override {}
  void SetResultListHolder(TLandmarkList**) override {}
  void SetResultList(TLandmarkList*) override {}
  void SetPreferences(const tq7Api::ISearchPreferences*, CLandmarkStoreMgr*) override {}
  void SetRoute(CRoutingEngine*) override {}
  bool SearchText(const tq7Api::IString*) override { return true; }
  bool SearchAddress(const tq7Api::IAddressInfo*) override { return true; }
  bool Search(const tq7Api::IString*, const CJSRLandmark*, tq7Api::IGuidedAddressSearch::TAddressDetailLevel&) override { return true; }
  bool SearchAlongRoute(const tq7Api::IRoute*, const tq7Api::IString*) override { return true; }
  bool SearchAtPosition(int32, int32, const tq7Api::IString*, bool) override { return true; }
  int32 GetError() const override { return 0; }
  bool IsInArea(int32, int32) const override { return true; }
  int32 GetPriority() const override { return priority; }
  // The step is named only when it isn't 1: "start a", but "start a at step 3". The line is added
  // even when starts is false.
  bool Execute(int32 step) override {
    events->push_back("start " + name + (step == 1 ? "" : " at step " + std::to_string(step)));
    return starts;
  }
  void Step() override { ++polls; }
  // With steps at 2 the answer is 0 until the second Step; with 0 it is finished before any.
  int32 IsFinished() override { return polls >= steps ? 1 : 0; }
  void Finish() override { events->push_back("finish " + name); }
  bool Cancel() override {
    events->push_back("cancel " + name);
    return true;
  }
  // Borrowed and used unchecked, so it must not be null.
  std::vector<std::string>* events;
  std::string name;
  int32 priority;
  int steps;
  // May be null; otherwise the counter must outlive this object, whose destructor writes to it.
  int* deleted;
  int polls = 0;
  bool starts = true;
};

}  // namespace wayline_test
