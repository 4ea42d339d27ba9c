// What the pieces of this folder ask of the public API's services manager:
// the icon database, the content manager and the route preferences pair.
// The services manager installs itself with TQ7SetEngineServices; until it
// does (and in tests) the answers are null, respectively "no memory".
#pragma once
#include "Platform/DString.h"
#include "Platform/TQ7Types.h"

namespace tq7Api {

class IRoutePreferences;

// An icon request and the image the icon service answers with.
struct IconRequest {
  uint32 id = 0;
};
class IIconImage {
 public:
  virtual ~IIconImage() {}
};
class IIconDatabase {
 public:
  virtual ~IIconDatabase() {}
  virtual IIconImage* GetIcon(const IconRequest& icon, int32 width, int32 height, int32 bits) = 0;
};

// The description of a content item; its language slot is a narrow text.
class IContentDescription {
 public:
  virtual ~IContentDescription() {}
  virtual tq7PAString GetLanguageText() = 0;
};
class IContentItem {
 public:
  virtual ~IContentItem() {}
  virtual IContentDescription* GetDescription() = 0;
};
// Answers only with items that pass their availability test.
class IContentManager {
 public:
  virtual ~IContentManager() {}
  virtual IContentItem* FindAvailable(uint64 identifier) = 0;
};

class IEngineServices {
 public:
  virtual ~IEngineServices() {}
  virtual IIconDatabase* GetIconDatabase() = 0;
  virtual IContentManager* GetContentManager() = 0;
  // 0 with out set, or -14 with out null when memory runs out.
  virtual int32 ProduceRoutePreferences(IRoutePreferences*& out) = 0;
  virtual void ReleaseRoutePreferences(IRoutePreferences* preferences) = 0;
};

}  // namespace tq7Api

void TQ7SetEngineServices(tq7Api::IEngineServices* services);
tq7Api::IEngineServices* TQ7GetEngineServices();
