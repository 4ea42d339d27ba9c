// The GL part of the preview renderer: programs, buffers, textures, frames
// and screenshots.
#include <GLES2/gl2.h>

#include <cmath>
#include <cstring>
#include <mutex>

#include "editing/mobile/edit_processor.h"
#include "editing/mobile/gpu/renderer_state.h"
#include "editing/mobile/gpu/shader_sources.h"
#include "editing/mobile/log_message.h"

namespace orvane_editing_mobile {
namespace gpu {

// One state object serves the whole process. It is created on first use and never deleted, so it
// stays valid while other statics are destroyed at exit. The GL names it holds mean something only
// in the context they were created in, so the methods that call GL need that context current on
// their thread.
RendererState& State() {
  static RendererState* state = new RendererState;
  return *state;
}

namespace {

constexpr float kMaxFacePopStrength = 0.4f;
// StripCompatibilitySections looks for these markers as exact text, so the shader sources must
// spell them the same to the character.
const char kRemoveStart[] = "// COMPATIBILITY MODE REMOVE START";
const char kRemoveEnd[] = "// COMPATIBILITY MODE REMOVE END";

// Makes a fresh texture on whichever unit is active, so the caller selects the unit first, and
// leaves it bound there. *texture must be 0 or a live name of the current context, because a
// nonzero name is deleted.
void ReplaceTexture(int width, int height, GLuint* texture, const uint8_t* rgba) {
  if (*texture != 0) glDeleteTextures(1, texture);
  glGenTextures(1, texture);
  glBindTexture(GL_TEXTURE_2D, *texture);
  // Only level 0 is uploaded, and the default minifying filter expects mipmaps, which would leave
  // the texture incomplete. Clamping is likewise needed in GLES2 for sizes that are not powers of
  // two.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

std::string InfoLog(GLuint object, bool program) {
  GLint length = 0;
  if (program) {
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  } else {
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  }
  if (length <= 0) return std::string();
  std::string log(static_cast<size_t>(length), '\0');
  if (program) {
    glGetProgramInfoLog(object, length, nullptr, &log[0]);
  } else {
    glGetShaderInfoLog(object, length, nullptr, &log[0]);
  }
  // GL's length includes the terminating NUL; going through c_str() drops it, so it does not end
  // up inside the logged string.
  return log.c_str();
}

// The compatibility flag is applied to the source text here, so changing it later does not affect
// programs already built.
bool CompileShader(GLenum type, const char* text, GLuint* shader) {
  const RendererState& s = State();
  const std::string source = s.style.compatibilityMode ? GPURenderer::StripCompatibilitySections(text) : text;
  *shader = glCreateShader(type);
  if (*shader == 0) {
    PICTORN_LOG_ERROR << "GPURenderer: glCreateShader failed";
    return false;
  }
  const char* sources[] = {source.c_str()};
  const GLint lengths[] = {static_cast<GLint>(source.size())};
  glShaderSource(*shader, 1, sources, lengths);
  glCompileShader(*shader);
  GLint status = 0;
  glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
  // glCompileShader returns nothing, so a compile error shows up only in this status.
  if (status == 0) {
    PICTORN_LOG_ERROR << InfoLog(*shader, false);
    PICTORN_LOG_ERROR << "GPURenderer: GLSL Compilation Failed.";
    return false;
  }
  return true;
}

// Compiles both stages and links them. *program is left untouched when a shader fails to compile
// and is 0 when linking fails, so a caller that starts from 0 can read it as "no program".
bool BuildProgram(const char* vertex, const char* fragment, GLuint* program) {
  GLuint vs = 0, fs = 0;
  if (!CompileShader(GL_VERTEX_SHADER, vertex, &vs)) {
    PICTORN_LOG_ERROR << "GPURenderer: Failed to compile vertex shader";
    return false;
  }
  if (!CompileShader(GL_FRAGMENT_SHADER, fragment, &fs)) {
    PICTORN_LOG_ERROR << "GPURenderer: Failed to compile fragment shader";
    return false;
  }
  *program = glCreateProgram();
  if (*program == 0) {
    PICTORN_LOG_ERROR << "GPURenderer: glCreateProgram failed";
    PICTORN_LOG_ERROR << "GPURenderer: Failed to link program";
    return false;
  }
  glAttachShader(*program, vs);
  glAttachShader(*program, fs);
  // Attribute positions are left to the linker, so they can be looked up only after this step, as
  // BuildPrograms does.
  glLinkProgram(*program);
  GLint status = 0;
  glGetProgramiv(*program, GL_LINK_STATUS, &status);
  if (status != 1) {
    PICTORN_LOG_ERROR << InfoLog(*program, true);
    PICTORN_LOG_ERROR << "GPURenderer: GLSL program linking Failed.";
    PICTORN_LOG_ERROR << "GPURenderer: Failed to link program";
    *program = 0;
    return false;
  }
  return true;
}

// Copies four vertices of four floats each: two for the position, two for the second attribute.
// The layout has to match the stride and offset in BindQuad, and later changes to the source array
// do not reach the buffer.
GLuint MakeBuffer(const float* vertices) {
  GLuint id = 0;
  glGenBuffers(1, &id);
  glBindBuffer(GL_ARRAY_BUFFER, id);
  glBufferData(GL_ARRAY_BUFFER, 16 * sizeof(float), vertices, GL_STATIC_DRAW);
  return id;
}

// The buffer is bound first because glVertexAttribPointer records the buffer bound at that moment.
// A location of -1 means the linked program has no such active attribute, and it is skipped.
void BindQuad(GLuint buffer, GLint position, GLint second) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  if (position >= 0) {
    glEnableVertexAttribArray(static_cast<GLuint>(position));
    glVertexAttribPointer(static_cast<GLuint>(position), 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(0));
  }
  if (second >= 0) {
    glEnableVertexAttribArray(static_cast<GLuint>(second));
    // With a buffer bound the pointer is a byte offset: a vertex takes 16 bytes and its second
    // pair starts after two floats, at byte 8.
    glVertexAttribPointer(static_cast<GLuint>(second), 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
  }
}

// value must be the number of the unit, 3 for GL_TEXTURE3. The program owning the sampler has to
// be in use already, since glUniform1i writes to the current program.
void BindTexture(GLenum unit, GLuint texture, GLint sampler, int value) {
  glActiveTexture(unit);
  glBindTexture(GL_TEXTURE_2D, texture);
  glUniform1i(sampler, value);
}

bool UploadEasterEggTexture() {
  RendererState& s = State();
  // The overlay is optional, so having no data for it counts as success.
  if (!s.easterEgg) return true;
  // Uploading through unit 4 leaves the bindings of units 0 to 3 alone; DrawFrame later binds the
  // texture to unit 0 for drawing.
  return UploadTexture(s.easterEgg->data(), s.eggWidth, s.eggHeight, &s.eggTexture, GL_TEXTURE4);
}

}  // namespace

bool UploadTexture(const uint8_t* rgba, int width, int height, GLuint* texture, GLenum unit) {
  // A nonzero photoProgram serves as the sign that BuildPrograms has run in a GL context.
  if (State().photoProgram == 0) {
    PICTORN_LOG_ERROR << "GPURenderer: Surface was not initialized yet.";
    return false;
  }
  glActiveTexture(unit);
  ReplaceTexture(width, height, texture, rgba);
  return true;
}

}  // namespace gpu

using gpu::State;
using gpu::RendererState;

// Copies the text outside the marker pairs and drops the markers with what they enclose: "a START
// b END c" keeps only a and c. Text without a start marker comes back unchanged.
std::string GPURenderer::StripCompatibilitySections(const std::string& source) {
  std::string out;
  size_t at = 0;
  for (;;) {
    const size_t start = source.find(gpu::kRemoveStart, at);
    if (start == std::string::npos) break;
    out.append(source, at, start - at);
    // Searching from the start marker keeps an end marker further up from being paired with it.
    const size_t end = source.find(gpu::kRemoveEnd, start);
    if (end == std::string::npos) {
      // An unclosed section runs to the end of the source; moving at there makes the final append
      // add nothing.
      at = source.size();
      break;
    }
    at = end + std::strlen(gpu::kRemoveEnd);
  }
  if (at < source.size()) out.append(source, at, std::string::npos);
  return out;
}

// Set the style before BuildPrograms: compatibilityMode and aspectRatioSupportEnabled decide which
// shader source is compiled. Colours and frame widths are read on each DrawFrame and apply from
// the next frame.
void GPURenderer::SetStyle(const GPURendererStyle& style) { State().style = style; }

const GPURendererStyle& GPURenderer::Style() { return State().style; }

const PipelineParams& GPURenderer::CurrentParams() { return State().params; }

// Sets up everything that lives in the GL context, so it has to run again for each new context and
// before any texture upload.
bool GPURenderer::BuildPrograms() {
  RendererState& s = State();
  // The names are zeroed, not deleted. In a new context an old number could belong to a different
  // texture, and ReplaceTexture would then delete that one. Textures have to be uploaded again
  // after this.
  s.imageTexture = s.bannerTexture = s.lookTexture = s.eggTexture = s.colorLightTexture = s.popTexture = 0;
  s.photoProgram = s.cropProgram = s.eggProgram = 0;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // This is blending for premultiplied alpha: the shader's colour must already be multiplied by
  // its alpha. Half-transparent red (0.5, 0, 0, 0.5) over white gives (1, 0.5, 0.5).
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_DITHER);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_FALSE);
  s.photoBuffer = gpu::MakeBuffer(s.photoQuad);
  s.cropBuffer = gpu::MakeBuffer(s.cropQuad);
  s.eggBuffer = gpu::MakeBuffer(s.eggQuad);
  glBindBuffer(GL_ARRAY_BUFFER, 0);

  GLuint photo = 0;
  if (!gpu::BuildProgram(gpu::kPhotoVert, gpu::kPhotoFrag, &photo)) {
    PICTORN_LOG_ERROR << "GPURenderer: Failed to build photo program";
    return false;
  }
  gpu::PhotoLocations& p = s.photo;
  p.a_Position = glGetAttribLocation(photo, "a_Position");
  p.a_TextureCoordinates = glGetAttribLocation(photo, "a_TextureCoordinates");
// The name serves both as struct field and, turned into a string, as the GLSL uniform, so the two
// must be spelled alike. An unknown or unused uniform yields -1, which glUniform calls silently
// ignore.
#define PICTORN_UNIFORM(block, program, name) block.name = glGetUniformLocation(program, #name)
  PICTORN_UNIFORM(p, photo, u_TextureUnit);
  PICTORN_UNIFORM(p, photo, u_MaxFacePopBlendStrength);
  PICTORN_UNIFORM(p, photo, u_ColorLightTextureUnit);
  PICTORN_UNIFORM(p, photo, u_PopTextureUnit);
  PICTORN_UNIFORM(p, photo, u_PopStrength);
  PICTORN_UNIFORM(p, photo, u_TextureLookupTable);
  PICTORN_UNIFORM(p, photo, u_LooksCount);
  PICTORN_UNIFORM(p, photo, u_LookIndex);
  PICTORN_UNIFORM(p, photo, u_LookIntensity);
  PICTORN_UNIFORM(p, photo, u_VertexTransform);
  PICTORN_UNIFORM(p, photo, u_VertexScale);
  PICTORN_UNIFORM(p, photo, u_CropZoomScale);
  PICTORN_UNIFORM(p, photo, u_SurfaceOffset);
  PICTORN_UNIFORM(p, photo, u_TextureTransform);
  PICTORN_UNIFORM(p, photo, u_TexturePrerotation);
  PICTORN_UNIFORM(p, photo, u_SurfaceAspectRatio);
  PICTORN_UNIFORM(p, photo, u_TextureAspectRatio);
  PICTORN_UNIFORM(p, photo, u_VertexAspectRatioX);
  PICTORN_UNIFORM(p, photo, u_VertexAspectRatioY);
  PICTORN_UNIFORM(p, photo, u_VignetteBlend);
  PICTORN_UNIFORM(p, photo, u_VignetteScale);
  PICTORN_UNIFORM(p, photo, u_VignetteCenterX);
  PICTORN_UNIFORM(p, photo, u_VignetteCenterY);
  PICTORN_UNIFORM(p, photo, u_VignetteSliderStrengthZero);
  PICTORN_UNIFORM(p, photo, u_ZoomScale);
  PICTORN_UNIFORM(p, photo, u_ZoomCenter);
  // Stored only after linking and the lookups, because UploadTexture takes a nonzero value as
  // permission to work.
  s.photoProgram = photo;

  GLuint crop = 0;
  // DrawFrame tests the same flag to decide whether to bind the banner, so switching it calls for
  // building the programs again.
  const char* crop_fragment = s.style.aspectRatioSupportEnabled ? gpu::kCropFrameAspectFrag : gpu::kCropFrameFrag;
  if (!gpu::BuildProgram(gpu::kCropFrameVert, crop_fragment, &crop)) {
    PICTORN_LOG_ERROR << "GPURenderer: Failed to build crop frame program";
    return false;
  }
  gpu::CropFrameLocations& c = s.crop;
  PICTORN_UNIFORM(c, crop, u_BannerTextureUnit);
  c.a_Position = glGetAttribLocation(crop, "a_Position");
  c.a_ScreenCoordinates = glGetAttribLocation(crop, "a_ScreenCoordinates");
  PICTORN_UNIFORM(c, crop, u_ScreenCenter);
  PICTORN_UNIFORM(c, crop, u_ScreenRotation);
  PICTORN_UNIFORM(c, crop, u_BorderWidth);
  PICTORN_UNIFORM(c, crop, u_CornerSize);
  PICTORN_UNIFORM(c, crop, u_CornerWidth);
  PICTORN_UNIFORM(c, crop, u_RuleOfThirdsWidth);
  PICTORN_UNIFORM(c, crop, u_RuleOfThirdsOpacity);
  PICTORN_UNIFORM(c, crop, u_RuleOfThirdsCount);
  PICTORN_UNIFORM(c, crop, u_FixedAspectRatio);
  PICTORN_UNIFORM(c, crop, u_LeftTopCorner);
  PICTORN_UNIFORM(c, crop, u_RightBottomCorner);
  PICTORN_UNIFORM(c, crop, u_FixedAspectRatioColor);
  PICTORN_UNIFORM(c, crop, u_BannerSize);
  PICTORN_UNIFORM(c, crop, u_BannerOpacity);
  s.cropProgram = crop;

  GLuint egg = 0;
  // Unlike the other two programs this one may fail: eggProgram then stays 0, DrawFrame leaves the
  // overlay out and the build still succeeds.
  if (gpu::BuildProgram(gpu::kEasterEggVert, gpu::kEasterEggFrag, &egg)) {
    gpu::EasterEggLocations& e = s.egg;
    e.a_Position = glGetAttribLocation(egg, "a_Position");
    e.a_EasterEggTextureCoordinates = glGetAttribLocation(egg, "a_EasterEggTextureCoordinates");
    PICTORN_UNIFORM(e, egg, u_EasterEggTextureUnit);
    PICTORN_UNIFORM(e, egg, u_EasterEggFrameIndex);
    s.eggProgram = egg;
  }
#undef PICTORN_UNIFORM
  return true;
}

// The limit belongs to the current context, so one must be current when this is called.
void GPURenderer::GetMaxTextureSize(int32_t* size) {
  GLint value = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
  *size = value;
}

bool GPURenderer::SurfaceChanged(EditProcessor* processor, int32_t width, int32_t height) {
  RendererState& s = State();
  s.colorLight.reset();
  s.surfaceWidth = width;
  s.surfaceHeight = height;
  glViewport(0, 0, width, height);
  // Width over height, so 1080 x 1920 gives 0.5625; the height must not be zero.
  s.surfaceAspect = static_cast<float>(width) / static_cast<float>(height);
  // Runs after the new size and aspect are stored, so that it finds them in the shared state.
  if (!UpdateShaderTransforms(processor)) {
    PICTORN_LOG_ERROR << "GPURenderer: Failed to update transforms in SurfaceChanged";
    return false;
  }
  return true;
}

// Only stores the ratio. The values DrawFrame uses are not recomputed here, so a transform update
// has to follow before it can show.
void GPURenderer::SetForcedAspectRatio(float ratio) { State().forcedAspectRatio = ratio; }

// While this flag is false, SetTexture leaves the look table and easter egg textures alone.
void GPURenderer::MarkProcessorInitialized(bool initialized) { State().processorInitialized = initialized; }

bool GPURenderer::SetBanner(const uint8_t* rgba, int width, int height) {
  RendererState& s = State();
  s.bannerWidth = width;
  s.bannerHeight = height;
  // The banner shares unit 0 with the photo, which works because DrawFrame binds the right texture
  // before each pass.
  if (!gpu::UploadTexture(rgba, width, height, &s.bannerTexture, GL_TEXTURE0)) {
    PICTORN_LOG_ERROR << "GPURenderer: Failed to set banner texture";
    return false;
  }
  return true;
}

// Keeps its own copy of the pixels and makes no GL call, so it can run before a context exists.
// The copy also lets SetLookupTableTexture upload again after the programs are rebuilt.
bool GPURenderer::SetLookTableData(int width, int height, int count, const std::vector<uint8_t>& rgba) {
  RendererState& s = State();
  s.lookAtlas = std::make_unique<std::vector<uint8_t>>(rgba);
  s.atlasWidth = width;
  s.atlasHeight = height;
  s.lookCount = count;
  return true;
}

bool GPURenderer::SetEasterEggData(int width, int height, const std::vector<uint8_t>& rgba) {
  RendererState& s = State();
  // Stored without touching GL; UploadEasterEggTexture sends it to the GPU later.
  s.easterEgg = std::make_unique<std::vector<uint8_t>>(rgba);
  s.eggWidth = width;
  s.eggHeight = height;
  return true;
}

bool GPURenderer::SetLookupTableTexture() {
  RendererState& s = State();
  // A missing look table is an error here, whereas missing easter egg data is accepted.
  if (!s.lookAtlas) {
    PICTORN_LOG_ERROR << "GPURenderer: Cannot set lookup table texture when null";
    return false;
  }
  if (!gpu::UploadTexture(s.lookAtlas->data(), s.atlasWidth, s.atlasHeight, &s.lookTexture, GL_TEXTURE1)) {
    PICTORN_LOG_ERROR << "GPURenderer: Failed to set lookup table texture";
    return false;
  }
  return gpu::UploadEasterEggTexture();
}

// Having no pop image is not a failure: popTexture keeps its value and only a warning is logged.
// DrawFrame does refuse to draw when popStrength is nonzero and popTexture is still 0.
bool GPURenderer::SetPopImageTexture(EditProcessor* processor) {
  RendererState& s = State();
  int32_t max_size = 0;
  // GL's largest texture side is handed to GetPopImage as its size argument, since the result is
  // going to be uploaded as one texture.
  GetMaxTextureSize(&max_size);
  std::unique_ptr<PixelBytes> pop;
  if (!processor || !processor->GetPopImage(max_size, &pop) || !pop) {
    PICTORN_LOG_WARNING << "No pop image to load";
    return true;
  }
  const buffer_t& b = pop->buffer;
  // glTexImage2D reads tightly packed RGBA bytes, so any other layout would come out skewed or in
  // wrong colours. An image 100 pixels wide must have a row stride of exactly 400 bytes.
  if (pop->channels() != 4 || pop->layout() != PixelBytes::kChunky || b.stride[0] != 4 ||
      b.stride[1] != 4 * b.extent[0] || pop->bytes_per_sample() != 1) {
    PICTORN_LOG_ERROR << "GPURenderer: Wrongly formatted pop image";
    return false;
  }
  if (!gpu::UploadTexture(b.host, pop->width(), pop->height(), &s.popTexture, GL_TEXTURE2)) {
    PICTORN_LOG_ERROR << "GPURenderer: Failed to set pop image texture";
    return false;
  }
  return true;
}

bool GPURenderer::SetTexture(EditProcessor* processor, const uint8_t* rgba, int width, int height) {
  RendererState& s = State();
  // Before the processor is ready the look table may not have been supplied, and
  // SetLookupTableTexture would fail on it.
  if (s.processorInitialized) {
    if (!SetLookupTableTexture()) {
      PICTORN_LOG_ERROR << "GPURenderer: Failed to load lookup texture in SetTexture.";
      return false;
    }
    if (!gpu::UploadEasterEggTexture()) return false;
  }
  s.imageWidth = width;
  s.imageHeight = height;
  // A 4000 x 3000 photo gives about 1.333. It is stored before the transform update below, which
  // has to work with the new photo's shape.
  s.textureAspect = static_cast<float>(width) / static_cast<float>(height);
  if (!UpdateShaderTransforms(processor)) {
    PICTORN_LOG_ERROR << "GPURenderer: Failed to update transforms in SetTexture";
    return false;
  }
  // The pop image is requested only once estimation is done; with a null processor or an earlier
  // state the photo loads without it.
  if (processor && processor->estimation_state() == kEstimationDone && !SetPopImageTexture(processor)) {
    PICTORN_LOG_ERROR << "GPURenderer: Failed to get pop texture in SetTexture";
    return false;
  }
  if (!gpu::UploadTexture(rgba, width, height, &s.imageTexture, GL_TEXTURE0)) {
    PICTORN_LOG_ERROR << "GPURenderer: Failed to set input image texture.";
    return false;
  }
  return true;
}

// DrawFrame reads the raw parameters as well as the values derived from them, so both are
// refreshed together. The parameters stay stored even when the update fails.
bool GPURenderer::SetPipelineParams(const PipelineParams& params, EditProcessor* processor) {
  State().params = params;
  if (!UpdateShaderTransforms(processor)) {
    PICTORN_LOG_ERROR << "GPURenderer: failed to update update transforms after " << "setting pipeline params";
    return false;
  }
  return true;
}

void GPURenderer::GetTextureSize(int* width, int* height) {
  *width = State().imageWidth;
  *height = State().imageHeight;
}

// Draws up to three layers in order, photo, crop frame and easter egg, each blended over the ones
// before. It needs the programs built, a surface size set and the photo and colour light textures
// uploaded; otherwise it only clears the surface and returns false.
bool GPURenderer::DrawFrame() {
  RendererState& s = State();
  const PipelineParams& p = s.params;
  const gpu::ShaderValues& v = s.values;
  // The pop texture is demanded only when its strength is nonzero, so a photo can be shown before
  // its pop image arrives.
  const bool ready = s.imageTexture != 0 && s.imageWidth > 0 && s.imageHeight > 0 && s.colorLightTexture != 0 &&
                     (p.popStrength == 0.0f || s.popTexture != 0);
  const uint8_t* bg = s.style.backgroundColor;
  // A drawable frame gets an opaque background; until then the style's own alpha applies, so the
  // surface can stay see-through while loading.
  glClearColor(bg[0] / 255.0f, bg[1] / 255.0f, bg[2] / 255.0f, ready ? 1.0f : bg[3] / 255.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  if (!ready) {
    PICTORN_LOG_ERROR << "GPURenderer: DrawFrame failed - not initialized";
    return false;
  }
  const gpu::PhotoLocations& u = s.photo;
  // The program has to be in use before any uniform is set, because glUniform calls act on the
  // current program.
  glUseProgram(s.photoProgram);
  glUniform1f(u.u_MaxFacePopBlendStrength, gpu::kMaxFacePopStrength);
  gpu::BindTexture(GL_TEXTURE3, s.colorLightTexture, u.u_ColorLightTextureUnit, 3);
  gpu::BindTexture(GL_TEXTURE2, s.popTexture, u.u_PopTextureUnit, 2);
  glUniform1f(u.u_PopStrength, p.popStrength);
  gpu::BindTexture(GL_TEXTURE1, s.lookTexture, u.u_TextureLookupTable, 1);
  glUniform1f(u.u_LooksCount, static_cast<float>(s.lookCount));
  glUniform1f(u.u_LookIndex, static_cast<float>(p.look));
  glUniform1f(u.u_LookIntensity, p.lookIntensity);
  gpu::BindTexture(GL_TEXTURE0, s.imageTexture, u.u_TextureUnit, 0);
  glUniform1f(u.u_SurfaceAspectRatio, s.surfaceAspect);
  glUniform1f(u.u_TextureAspectRatio, s.textureAspect);
  glUniform1f(u.u_VertexAspectRatioX, v.vertexAspectX);
  glUniform1f(u.u_VertexAspectRatioY, v.vertexAspectY);
  glUniform1f(u.u_VertexScale, v.vertexScale);
  glUniform1f(u.u_CropZoomScale, v.cropZoomScale);
  const float w = static_cast<float>(s.surfaceWidth), h = static_cast<float>(s.surfaceHeight);
  // Clip space is two units across, so this is half the margin difference in pixels: margins of
  // 100 left and 0 right on a width of 1000 give 0.1, a shift of 50 pixels. The vertical term
  // takes bottom minus top because clip space points up.
  glUniform2f(u.u_SurfaceOffset, (EffectiveMargin(p.marginLeft) - EffectiveMargin(p.marginRight)) / w,
              (EffectiveMargin(p.marginBottom) - EffectiveMargin(p.marginTop)) / h);
  // GLES2 accepts only GL_FALSE for the transpose argument, so the matrices must be stored column
  // by column.
  glUniformMatrix2fv(u.u_VertexTransform, 1, GL_FALSE, v.vertexTransform);
  glUniformMatrix2fv(u.u_TextureTransform, 1, GL_FALSE, v.textureTransform);
  glUniformMatrix2fv(u.u_TexturePrerotation, 1, GL_FALSE, v.texturePrerotation);
  glUniform1f(u.u_VignetteBlend, v.vignetteBlend);
  glUniform1f(u.u_VignetteScale, v.vignetteScale);
  glUniform1f(u.u_VignetteCenterX, v.vignetteCenterX);
  glUniform1f(u.u_VignetteCenterY, v.vignetteCenterY);
  // A strength within 0.001 of zero on either side counts as zero, so -0.0005 sets the flag and
  // 0.01 does not.
  glUniform1i(u.u_VignetteSliderStrengthZero, std::fabs(p.vignetteStrength) < 0.001f ? 1 : 0);
  glUniform1f(u.u_ZoomScale, p.zoomScale);
  glUniform2f(u.u_ZoomCenter, p.zoomCenterX, p.zoomCenterY);
  gpu::BindQuad(s.photoBuffer, u.a_Position, u.a_TextureCoordinates);
  // Four vertices as a strip make the two triangles of the rectangle, so their order in the quad
  // matters.
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

  // The frame is drawn only while the crop is not applied.
  if (!p.applyCrop) {
    const gpu::CropFrameLocations& c = s.crop;
    const float scale = s.style.frameScale;
    glUseProgram(s.cropProgram);
    // This replaces the photo on unit 0, which is fine because the photo pass has already been
    // issued.
    if (!s.style.aspectRatioSupportEnabled) gpu::BindTexture(GL_TEXTURE0, s.bannerTexture, c.u_BannerTextureUnit, 0);
    glUniformMatrix2fv(c.u_ScreenRotation, 1, GL_FALSE, v.screenRotation);
    gpu::BindQuad(s.cropBuffer, c.a_Position, c.a_ScreenCoordinates);
    glUniform2f(c.u_ScreenCenter, v.frameWidth / 2.0f, v.frameHeight / 2.0f);
    // Style sizes are multiplied by frameScale: a border of 2 at scale 3 is sent as 6.
    glUniform1f(c.u_BorderWidth, static_cast<float>(s.style.borderWidth) * scale);
    glUniform1f(c.u_CornerSize, static_cast<float>(s.style.cornerSize) * scale);
    glUniform1f(c.u_CornerWidth, static_cast<float>(s.style.cornerWidth) * scale);
    glUniform1f(c.u_RuleOfThirdsWidth, static_cast<float>(s.style.ruleOfThirdsWidth) * scale);
    const uint8_t* fc = s.style.fixedAspectRatioColor;
    // Only three colour bytes are used; the alpha is fixed at 1.
    glUniform4f(c.u_FixedAspectRatioColor, fc[0] / 255.0f, fc[1] / 255.0f, fc[2] / 255.0f, 1.0f);
    glUniform2f(c.u_BannerSize, v.bannerSize[0], v.bannerSize[1]);
    glUniform1f(c.u_BannerOpacity, v.bannerOpacity);
    glUniform1f(c.u_RuleOfThirdsOpacity, p.ruleOfThirdsOpacity);
    glUniform1i(c.u_RuleOfThirdsCount, p.ruleOfThirdsCount);
    glUniform1i(c.u_FixedAspectRatio, v.fixedAspect ? 1 : 0);
    glUniform2f(c.u_LeftTopCorner, v.leftTop[0], v.leftTop[1]);
    glUniform2f(c.u_RightBottomCorner, v.rightBottom[0], v.rightBottom[1]);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }

  // Any missing piece, texture or program, skips the overlay without failing the frame.
  if (p.easterEggShow && s.eggTexture != 0 && s.eggProgram != 0) {
    const gpu::EasterEggLocations& e = s.egg;
    glUseProgram(s.eggProgram);
    gpu::BindTexture(GL_TEXTURE0, s.eggTexture, e.u_EasterEggTextureUnit, 0);
    glUniform1f(e.u_EasterEggFrameIndex, static_cast<float>(p.easterEggFrame));
    gpu::BindQuad(s.eggBuffer, e.a_Position, e.a_EasterEggTextureCoordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  // This clears only the active unit, which is unit 0 after each of the three passes; the other
  // units keep their textures.
  glBindTexture(GL_TEXTURE_2D, 0);
  return true;
}

// Reads back the bound framebuffer, so call it after DrawFrame in the same context and before the
// buffers are swapped, when their content may be lost.
bool GPURenderer::GetScreenShot(std::unique_ptr<PixelBytes>* out) {
  const RendererState& s = State();
  *out = std::make_unique<PixelBytes>(PixelBytes::kChunky);
  PixelBytes& shot = **out;
  if (!shot.InitFromDimensions(s.surfaceWidth, s.surfaceHeight, 4, 1, 1)) {
    PICTORN_LOG_ERROR << "GPURenderer: InitFromDimensions failed";
    return false;
  }
  // With alignment 1 GL adds no padding, so each row takes exactly four bytes per pixel.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, s.surfaceWidth, s.surfaceHeight, GL_RGBA, GL_UNSIGNED_BYTE, shot.buffer.host);
  const buffer_t& b = shot.buffer;
  // GL delivers the bottom row first, so rows are swapped in place from the outside in. With a
  // height of 5, rows 0 and 4 and rows 1 and 3 change places and row 2 stays.
  for (int y = 0; y < s.surfaceHeight / 2; ++y) {
    uint8_t* top = b.host + static_cast<ptrdiff_t>(y) * b.stride[1];
    uint8_t* bottom = b.host + static_cast<ptrdiff_t>(s.surfaceHeight - 1 - y) * b.stride[1];
    for (int x = 0; x < s.surfaceWidth; ++x) {
      for (int c = 0; c < 4; ++c) std::swap(top[x * b.stride[0] + c * b.stride[2]], bottom[x * b.stride[0] + c * b.stride[2]]);
    }
  }
  return true;
}

}  // namespace orvane_editing_mobile
