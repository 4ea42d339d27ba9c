// What the pieces of this folder ask of the public API's services manager:
// the icon database, the content manager and the route preferences pair.
// The services manager installs itself with TQ7SetEngineServices; until it
// does (and in tests) the answers are null, respectively "no memory".
#pragma once
#include "Platform/DString.h"
#include "Platform/TQ7Types.h"

class tq7POffscreen;

namespace tq7Api {

class IRoutePreferences;

class IIcon;

// The engine's icon database (the icon service, Icon/IconService.h) as the
// other parts ask it for pictures.
class IIconDatabase {
 public:
  virtual ~IIconDatabase() {}
  // The icon as an image of width x height: bits 24 gives a 24-bit image, 32
  // a 32-bit one, anything else 16 bits. Null when the icon gives none; the
  // image stays valid until the service reuses its cache slot.
  virtual tq7POffscreen* GetIcon(const IIcon& icon, int32 width, int32 height, int32 bits) = 0;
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
class IInstalledContent {
 public:
  virtual ~IInstalledContent() {}
  virtual IContentItem* FindAvailable(uint64 identifier) = 0;
};

class IEngineServices {
 public:
  virtual ~IEngineServices() {}
  virtual IIconDatabase* GetIconDatabase() = 0;
  virtual IInstalledContent* GetContentManager() = 0;
  // 0 with out set, or -14 with out null when memory runs out.
  virtual int32 ProduceRoutePreferences(IRoutePreferences*& out) = 0;
  virtual void ReleaseRoutePreferences(IRoutePreferences* preferences) = 0;
};

}  // namespace tq7Api

void TQ7SetEngineServices(tq7Api::IEngineServices* services);
tq7Api::IEngineServices* TQ7GetEngineServices();
