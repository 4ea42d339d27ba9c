// An extension resource's datasets as a database item holds them: a dataset
// of a map id and file name with no records of its own, and a list that
// takes the datasets a test pushes (it owns them) and counts the datasets
// the item adds from a file.
#pragma once
#include "Engine/MapResExt/MapResExt.h"

namespace wayline_test {

struct NamedResExtDataset : IMapResExtDataset {
  NamedResExtDataset(uint32 map, const wchar* file) {
    m_mapId = map;
    m_fileName = file;
  }
};
struct ResExtDatasetList : IDatabaseItem {
  bool AddDataset(void*, int32) override {
    ++added;
    return true;
  }
  void Push(IMapResExtDataset* d) { m_Datasets.push_back(d); }
  int added = 0;
};

}  // namespace wayline_test
