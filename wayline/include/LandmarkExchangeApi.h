// The public landmark exchange interfaces: landmark lists and whole stores
// exported as exchange documents (to files and strings) and imported from
// them, landmark lists in the binary list file, and the list of recently
// used landmarks.
#pragma once
#include "LandmarkApi.h"

namespace tq7Api {

// Results: 0 success, -1 a document could not be built or written (or an
// import into a store found a duplicate), -5 a list file exists and may not
// be overwritten, -6 a file could not be opened or read or a document not
// parsed, -9 a write failure was recorded, -14 an allocation failed, -15 the
// list to export is empty.
class ILandmarkExport {
 public:
  virtual ~ILandmarkExport() {}
  virtual int32 ExportToString(IString& result, const IList<ILandmark>& landmarks) = 0;
  // result receives a new list the caller releases.
  virtual int32 ImportFromString(ILandmarkList*& result, const IString& text) = 0;
  virtual int32 ExportToFile(const IString& path, const IList<ILandmark>& landmarks, const IString* extraCategory) = 0;
  virtual int32 ExportStoreToFile(const IString& path, ILandmarkStore& store, const IString* extraCategory) = 0;
  virtual int32 ImportToStore(const IString& path, ILandmarkStore& store, const IString* defaultCategory,
                              bool allowDuplicates) = 0;
  virtual int32 ImportFromBinaryFile(ILandmarkList*& result, const IString& path) = 0;
  virtual int32 ExportToBinaryFile(const IString& path, const IList<ILandmark>& landmarks, bool overwrite) = 0;
};

// At most ten landmark copies, the most recent first, kept in a file.
class IRecentLandmarks {
 public:
  virtual ~IRecentLandmarks() {}
  virtual int32 GetCount() const = 0;
  virtual ILandmark* GetAt(int32 index) const = 0;
  virtual int32 Add(const ILandmark& landmark) = 0;
  virtual int32 Remove(int32 index) = 0;
  virtual int32 Clear() = 0;
  virtual void Release() = 0;
};

}  // namespace tq7Api
