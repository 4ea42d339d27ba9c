// The landmark stores as the engine sees them until the landmarks subsystem
// lands: a store has its own identifier, a landmark records the identifier
// of the store that holds it (CJSRLandmark::storeId, 0 until a store has
// recorded it). The two checks guard store creation and landmark updates.
#pragma once
#include "Engine/Standins/Landmarks.h"
#include "Platform/TQ7Types.h"

class ILandmarkStore {
 public:
  enum : int32 { kNoStore = 0 };
  virtual ~ILandmarkStore() {}
  virtual int32 GetStoreId() const = 0;
};

// Whether a text may name a landmark store. The name becomes a file name
// under the landmarks folder: control characters (U+0001..U+001F,
// U+007F..U+009F), the characters \ : * ? " < > | and /, and the names
// "." and ".." are refused. The empty (or null) name is accepted.
bool IsValidStoreName(const wchar* name);

// Whether the landmark was recorded by this store; a landmark no store has
// recorded belongs to none.
bool IsLandmarkOfStore(const ILandmarkStore& store, const CJSRLandmark& landmark);
