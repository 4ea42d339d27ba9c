// The recently used landmarks: at most ten copies, the most recent first,
// kept in a binary landmark list file that is written again after every
// change (beside the file, then moved over it). Two landmarks are the same
// entry when their store ids, their names ignoring case and their latitude
// and longitude are equal. A new landmark on a full list drops the oldest
// entry.
#pragma once
#include <memory>
#include <vector>

#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "LandmarkExchangeApi.h"

class CRecentLandmarks : public tq7Api::IRecentLandmarks, public tq7Alloc {
 public:
  enum : int32 { kCapacity = 10 };
  explicit CRecentLandmarks(const tq7Api::IString& path) : m_path(path.GetBuffer()) {}
  // Reads the file (a missing one leaves the list empty): its result.
  int32 Load();
  int32 GetCount() const override { return int32(m_entries.size()); }
  tq7Api::ILandmark* GetAt(int32 index) const override;
  int32 Add(const tq7Api::ILandmark& landmark) override;
  int32 Remove(int32 index) override;
  int32 Clear() override;
  void Release() override { delete this; }

 private:
  int32 Write();
  std::vector<std::unique_ptr<CJSRLandmark>> m_entries;
  tq7ApiImpl::TStringImpl m_path;
};
