// Two-colour frame images of signposts: a plain frame, or nine template
// icons recoloured from their two marker colours to the requested colours.
#pragma once
#include "Platform/Imaging/Offscreen.h"
#include "Platform/Imaging/SoftDrawContext.h"

// The icon database's drawing of template icons, as the frames use it.
class ISignTemplateIcons {
 public:
  virtual ~ISignTemplateIcons() {}
  // Draws the icon into the image at the image's size; 0 on success.
  virtual int32 DrawIcon(tq7POffscreen& image, int32 iconId) = 0;
  // While set, the icon is rendered afresh instead of taken from the cache.
  virtual void SetCacheBypass(int32 bypass) = 0;
};

// The icon service the frames draw their templates with (null: none).
void SetSignTemplateIcons(ISignTemplateIcons* icons);
ISignTemplateIcons* GetSignTemplateIcons();

// The two frame colours (4 bytes in the image's order, byte 3 alpha) that
// DrawSignFrame stores and RecolorSignTemplate uses.
void SetSignFrameColors(const uint8 outerColor[4], const uint8 innerColor[4]);

enum : int32 { kSignFrameFailed = -36 };

// Draws into the context's 32-bit unpadded image: mode 0 fills the frame
// rectangle inset by border with innerColor and everything else with
// outerColor; other modes assemble nine recoloured templates. 0, or -36
// when a template cannot be drawn (or the image is not 32-bit unpadded).
int32 DrawSignFrame(const uint8 outerColor[4], const uint8 innerColor[4],
                    tq7PSoftDrawContext& context, const recti& frame, int32 mode, int32 border);

// Recolours a 32-bit template: the first marker colour becomes the inner
// colour, the second the outer one, pixels between them blend the two.
void RecolorSignTemplate(tq7POffscreen& image);
