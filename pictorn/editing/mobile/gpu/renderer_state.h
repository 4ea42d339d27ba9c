// The process-wide state of the GPU preview renderer, shared by its GL part
// and its geometry part.
#ifndef PICTORN_EDITING_MOBILE_GPU_RENDERER_STATE_H_
#define PICTORN_EDITING_MOBILE_GPU_RENDERER_STATE_H_

#include <GLES2/gl2.h>

#include <memory>
#include <vector>

#include "editing/mobile/gpu_renderer.h"

namespace orvane_editing_mobile {
namespace gpu {

// Holds what the preview keeps between calls: shader locations, computed shader values, GL object
// names and the image, style and parameters in use. The geometry code reads params and the surface
// and image sizes from the one RendererState behind State(), and leaves its results in values and
// the three quads. Defaults describe a state before any GL setup, with locations at -1 and object
// names at 0.
struct PhotoLocations {
  GLint a_Position = -1, a_TextureCoordinates = -1;
  // GL ignores a uniform upload to location -1, so a uniform absent from the linked program does
  // no harm. Attribute indices have no such rule.
  GLint u_TextureUnit = -1, u_MaxFacePopBlendStrength = -1, u_ColorLightTextureUnit = -1, u_PopTextureUnit = -1,
        u_PopStrength = -1, u_TextureLookupTable = -1, u_LooksCount = -1, u_LookIndex = -1, u_LookIntensity = -1,
        u_VertexTransform = -1, u_VertexScale = -1, u_CropZoomScale = -1, u_SurfaceOffset = -1,
        u_TextureTransform = -1, u_TexturePrerotation = -1, u_SurfaceAspectRatio = -1, u_TextureAspectRatio = -1,
        u_VertexAspectRatioX = -1, u_VertexAspectRatioY = -1, u_VignetteBlend = -1, u_VignetteScale = -1,
        u_VignetteCenterX = -1, u_VignetteCenterY = -1, u_VignetteSliderStrengthZero = -1, u_ZoomScale = -1,
        u_ZoomCenter = -1;
};

struct CropFrameLocations {
  GLint u_BannerTextureUnit = -1;
  GLint a_Position = -1, a_ScreenCoordinates = -1;
  GLint u_ScreenCenter = -1, u_ScreenRotation = -1, u_BorderWidth = -1, u_CornerSize = -1, u_CornerWidth = -1,
        u_RuleOfThirdsWidth = -1, u_RuleOfThirdsOpacity = -1, u_RuleOfThirdsCount = -1, u_FixedAspectRatio = -1,
        u_LeftTopCorner = -1, u_RightBottomCorner = -1, u_FixedAspectRatioColor = -1, u_BannerSize = -1,
        u_BannerOpacity = -1;
};

struct EasterEggLocations {
  GLint a_Position = -1, a_EasterEggTextureCoordinates = -1;
  GLint u_EasterEggTextureUnit = -1, u_EasterEggFrameIndex = -1;
};

// Values of the last transform update, uploaded by DrawFrame.
struct ShaderValues {
  // Multiplies the quad size; margins and the fit to the surface are already included.
  float vertexScale = 1.0f;
  float cropZoomScale = 1.0f;
  float vertexAspectX = 1.0f, vertexAspectY = 1.0f;
  float vertexTransform[4] = {1, 0, 0, 1};
  float textureTransform[4] = {1, 0, 0, 1};
  float texturePrerotation[4] = {1, 0, 0, 1};
  // This, the frame size, the corners and the banner values are refreshed only while the crop is
  // not applied; otherwise they keep their last values.
  float screenRotation[4] = {1, 0, 0, 1};
  float vignetteBlend = 1.0f, vignetteScale = 1.0f, vignetteCenterX = 0.5f, vignetteCenterY = 0.5f;
  bool fixedAspect = false;
  float bannerOpacity = 0.0f;
  float frameWidth = 1.0f, frameHeight = 1.0f;
  float leftTop[2] = {0, 0}, rightBottom[2] = {0, 0};
  float bannerSize[2] = {0, 0};
};

// Object names of 0 mean not created, and the geometry code skips the matching upload.
struct RendererState {
  GPURendererStyle style;
  PipelineParams params;
  // Starting at 1 keeps the aspect divisions defined before a real surface size arrives.
  int32_t surfaceWidth = 1, surfaceHeight = 1;
  float surfaceAspect = 1.0f;
  GLuint imageTexture = 0;
  // Zero in either field means no image, and GetImageScreenRect then fails.
  int32_t imageWidth = 0, imageHeight = 0;
  float textureAspect = 1.0f;
  GLuint bannerTexture = 0;
  int32_t bannerWidth = 0, bannerHeight = 0;
  std::unique_ptr<std::vector<uint8_t>> lookAtlas;
  int32_t atlasWidth = 0, atlasHeight = 0, lookCount = 0;
  GLuint lookTexture = 0;
  std::unique_ptr<std::vector<uint8_t>> easterEgg;
  int32_t eggWidth = 0, eggHeight = 0;
  GLuint eggTexture = 0;
  std::unique_ptr<PixelBytes> colorLight;
  // The strengths that colorLight was built for; they are compared exactly to decide on a rebuild.
  float colorLightColor = 0.0f, colorLightLight = 0.0f;
  GLuint colorLightTexture = 0;
  GLuint popTexture = 0;
  // 0 means that no ratio is forced.
  float forcedAspectRatio = 0.0f;
  bool processorInitialized = true;
  GLuint photoProgram = 0, cropProgram = 0, eggProgram = 0;
  PhotoLocations photo;
  CropFrameLocations crop;
  EasterEggLocations egg;
  GLuint photoBuffer = 0, cropBuffer = 0, eggBuffer = 0;
  // Four vertices of four floats each: position x, y, then two coordinates that transform updates
  // overwrite here and in cropQuad. In eggQuad it is the positions that are overwritten.
  float photoQuad[16] = {-1, -1, 0, 1, -1, 1, 0, 0, 1, -1, 1, 1, 1, 1, 1, 0};
  float cropQuad[16] = {-1, -1, 0, 0, -1, 1, 0, 1, 1, -1, 1, 0, 1, 1, 1, 1};
  float eggQuad[16] = {-1, -1, 0, 1, -1, 1, 0, 0, 1, -1, 1, 1, 1, 1, 1, 0};
  ShaderValues values;
};

// Returns a reference to the shared object, so a write through it is seen by all other users at
// once.
RendererState& State();

// Uploads RGBA bytes into `*texture` through `unit` (a new texture id).
bool UploadTexture(const uint8_t* rgba, int width, int height, GLuint* texture, GLenum unit);

}  // namespace gpu
}  // namespace orvane_editing_mobile

#endif  // PICTORN_EDITING_MOBILE_GPU_RENDERER_STATE_H_
