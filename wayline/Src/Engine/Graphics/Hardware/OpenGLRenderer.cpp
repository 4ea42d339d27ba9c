/*
 * Mirrors much of the GL state in members, so that values are sent to OpenGL ES when they change,
 * and draws through nine shader programs. Setters update the copies and raise entries of m_dirty
 * (0 colour, 1 matrix, 2 texture factor, 3 lights, 4 alpha-test value); SelectProgram turns the
 * modes into a program and uploads what is pending, so it has to run after the setters and before
 * a draw call. InitShader must succeed on a current context first, and BeginFrame declares the
 * array and flag state unknown so that it is sent again. Texture, buffer and screenshot functions
 * work on the same context and report failure through their results.
 */
#include "Engine/Graphics/Hardware/OpenGLRenderer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Engine/Graphics/Hardware/FontManagerOGL.h"
#include "Engine/Graphics/Hardware/TextureManager.h"
#include "Engine/Graphics/Tessellation.h"
#include "Platform/ImageFiles/ImageFiles.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/Logger.h"
#include "Platform/System.h"

#include "Engine/Graphics/Hardware/Shaders.inc"

namespace {
const wchar kSource[] = u"Engine/Graphics/Hardware/OpenGLRenderer";
// Just under 1/255: a byte of 255 becomes about 0.999998.
const float kByteToUnit = 0.00392156f;
// Marks a missing texture or buffer name, a failed program link, and an unknown set of enabled
// arrays. 0 could not serve for the arrays, since it means that none is enabled.
const uint32 kNone = 0xFFFFFFFFu;
// Paletted formats of GL_OES_compressed_paletted_texture.
const uint32 kPalette8RGB8 = 0x8B95, kPalette8RGBA8 = 0x8B96, kPalette8R5G6B5 = 0x8B97,
             kPalette8RGBA4 = 0x8B98, kPalette8RGB5A1 = 0x8B99;
// Program -> (vertex shader, fragment shader).
const int32 kProgramShaders[9][2] = {{4, 12}, {5, 13}, {5, 14}, {0, 6}, {2, 7}, {1, 8}, {3, 9}, {1, 10}, {3, 11}};

void Identity(float* m) {
  // Indices 0, 5, 10 and 15 form the diagonal.
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.f : 0.f;
}

// Writes the image as a PNG file through the image-file writer.
bool WritePNG(const wchar* path, const tq7POffscreen& image) {
  // Deflate's stored blocks bound what the writer can produce.
  const uint64 raw = (uint64(image.GetWidth()) * uint32(image.GetColorDepth() / 8) + 1) * uint32(image.GetHeight());
  // The 1 added per row above is PNG's filter byte. A 100 x 50 image of 32 bits gives raw = 401 *
  // 50 = 20050 and a capacity of 20050 + 2506 + 4096 = 26652 bytes.
  const uint64 capacity = raw + raw / 8 + 4096;
  if (capacity > 0x7FFFFFFFu) return false;
  // size goes in as the room in the buffer; Write then sends as many bytes as it holds after the
  // call.
  uint32 size = uint32(capacity);
  uint8* buffer = static_cast<uint8*>(TQ7Alloc(size));
  if (!buffer) return false;
  bool ok = tq7SavePNGToMemory(buffer, size, image);
  if (ok) {
    tq7PBinFile file;
    ok = file.Open(path, 3, 0, 0) == 1 && file.Write(buffer, size) == size;
    file.Close();
  }
  TQ7Free(buffer);
  return ok;
}
}  // namespace

// Entries 0 to 5 are vertex shaders and the rest fragment shaders, the split that the two columns
// of kProgramShaders rely on. The table is shared and filled again on each call, so the
// constructor keeps its own copy.
const COpenGLRenderer::TShader* COpenGLRenderer::ShaderTexts() {
  static TShader table[kShaderCount];
  for (int32 i = 0; i < kShaderCount; ++i)
    table[i] = TShader{uint32(i < 6 ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER), 0, kShaderSources[i]};
  return table;
}

COpenGLRenderer::COpenGLRenderer(CSceneMgr* scene) : CRenderer(scene) {
  const TShader* texts = ShaderTexts();
  for (int32 i = 0; i < kShaderCount; ++i) m_shaders[i] = texts[i];
  Identity(m_projCopy);
  Identity(m_mvCopy);
  Identity(m_combined);
  Identity(m_savedMV);
  Identity(m_localMV);
  Identity(m_alternateCopy);
}

// Needs the context that made the objects to be current. After OnContextLost the names are 0 and
// both loops skip them. Shaders are detached first because GL keeps a deleted shader alive while a
// program still holds it.
COpenGLRenderer::~COpenGLRenderer() {
  delete m_pTessellator;
  m_pTessellator = nullptr;
  for (int32 p = 0; p < kProgramCount; ++p) {
    if (!m_programs[p]) continue;
    glDetachShader(m_programs[p], m_shaders[kProgramShaders[p][0]].name);
    glDetachShader(m_programs[p], m_shaders[kProgramShaders[p][1]].name);
    glDeleteProgram(m_programs[p]);
  }
  for (int32 i = 0; i < kShaderCount; ++i)
    if (m_shaders[i].name) glDeleteShader(m_shaders[i].name);
}

// ---- errors -----------------------------------------------------------------

namespace {
const char* GLErrorName(GLenum e) {
  switch (e) {
    case GL_NO_ERROR: return "GL_NO_ERROR";
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    default: return "Unknown Error";
  }
}
}  // namespace

int32 COpenGLRenderer::CheckError(const wchar* context) {
  // Pending GL errors are reported with the operation that met them; the
  // frame goes on (only uploads turn an error into a failure).
  GLenum e = glGetError();
  // The limit of 16 ends the loop when glGetError keeps answering with an error.
  for (int32 n = 0; e != GL_NO_ERROR && n < 16; ++n) {
    tq7PAString where(context ? context : u"");
    TQ7_LOG(TQ7_LOG_ERROR, "GL error %s after %s", GLErrorName(e), static_cast<const char*>(where));
    e = glGetError();
  }
  // The result is 0 even after errors, so a caller that must know, such as GLLoadTexture, reads
  // glGetError itself beforehand.
  return 0;
}

// Logs the oldest pending error under the given text and discards those behind it. An error that
// still comes back after 128 reads is taken as a sign that no context is current.
void COpenGLRenderer::HandleHWError(const wchar* text, int32 engineRef) {
  GLenum e = glGetError();
  const char* name = GLErrorName(e);
  tq7PAString narrow(text);
  TQ7_LOG(TQ7_LOG_ERROR, "%s Engine ref %d, Error id %i: %s", static_cast<const char*>(narrow), engineRef, int(e), name);
  int32 n = 0;
  while (e != GL_NO_ERROR && n < 128) {
    e = glGetError();
    ++n;
  }
  if (e != GL_NO_ERROR) TQ7_LOG(TQ7_LOG_ERROR, "No active context to execute OpenGL function(s) %d!", engineRef);
}

const char* COpenGLRenderer::GetExtensionString() {
  return reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
}

void COpenGLRenderer::OnContextLost() {
  // Programs and shaders of the old context are gone with it.
  for (int32 p = 0; p < kProgramCount; ++p) m_programs[p] = 0;
  // The names are dropped without glDelete calls, since in a new context the same numbers may
  // belong to other objects.
  for (int32 i = 0; i < kShaderCount; ++i) m_shaders[i].name = 0;
  m_currentProgram = 9;
  // The three marks below make the next use send arrays, flags and colour again instead of
  // trusting what the old context was told.
  m_enabledArrays = kNone;
  m_appliedMask = 0;
  m_appliedStale = 1;
}

// ---- shaders ------------------------------------------------------------------

void COpenGLRenderer::DisplayShaderCompileError(const char* message, int32 kind) {
  // kind is 0 for a vertex shader, 1 for a fragment shader and 2 for a program link.
  const char* head = kind == 0 ? "Compile vertex shader failed:"
                     : kind == 1 ? "Compile fragment shader failed:"
                     : kind == 2 ? "Shader program link failed:"
                                 : "Uknown compilation!";
  TQ7_LOG(TQ7_LOG_ERROR, "%s", head);
  TQ7_LOG(TQ7_LOG_ERROR, "%s", message);
}

// Compiles the shaders, then links the programs from the pairs in kProgramShaders. Returns 0 when
// a shader fails, kNone when a link fails, and otherwise the name of program 3; InitShader tests
// for both failure values.
uint32 COpenGLRenderer::CreateShader(bool binary) {
  char log[1024];
  for (int32 i = 0; i < kShaderCount; ++i) {
    TShader& s = m_shaders[i];
    s.name = glCreateShader(s.type);
    if (!s.name) {
      TQ7_LOG(TQ7_LOG_ERROR, "glCreateShader failed - %i type!", i);
      return 0;
    }
    if (binary) {
      GLint formats = 0;
      glGetIntegerv(GL_NUM_SHADER_BINARY_FORMATS, &formats);
      TQ7_LOG(TQ7_LOG_ERROR, "CreateShader - Binary mode not supported!");
      return 0;
    }
    glShaderSource(s.name, 1, &s.source, nullptr);
    glCompileShader(s.name);
    GLint status = 0;
    glGetShaderiv(s.name, GL_COMPILE_STATUS, &status);
    if (!status) {
      // Preset because the driver may have no text to give. The length counts the closing null, so
      // a log with content has at least 2.
      std::snprintf(log, sizeof log, "No error message available!");
      GLint len = 0;
      glGetShaderiv(s.name, GL_INFO_LOG_LENGTH, &len);
      if (len >= 2) glGetShaderInfoLog(s.name, sizeof log, nullptr, log);
      DisplayShaderCompileError(log, s.type == GL_VERTEX_SHADER ? 0 : 1);
      glDeleteShader(s.name);
      s.name = 0;
      return 0;
    }
  }
  // Programs share shaders: vertex shader 5, for example, serves programs 1 and 2. The shader
  // objects are therefore kept after linking and deleted in the destructor.
  for (int32 p = 0; p < kProgramCount; ++p) {
    uint32 prog = glCreateProgram();
    glAttachShader(prog, m_shaders[kProgramShaders[p][0]].name);
    glAttachShader(prog, m_shaders[kProgramShaders[p][1]].name);
    glLinkProgram(prog);
    GLint status = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &status);
    if (!status) {
      std::snprintf(log, sizeof log, "No error message available!");
      GLint len = 0;
      glGetProgramiv(prog, GL_INFO_LOG_LENGTH, &len);
      if (len >= 2) glGetProgramInfoLog(prog, sizeof log, nullptr, log);
      DisplayShaderCompileError(log, 2);
      glDeleteProgram(prog);
      return kNone;
    }
    m_programs[p] = prog;
  }
  return m_programs[3];
}

// Builds the programs and sets the modes to plain: no texture, no vertex colours, no lighting.
// SelectProgram maps exactly these to program 3, the one put in use here, and m_dirty[1] makes it
// upload the matrix.
bool COpenGLRenderer::InitShader() {
  uint32 r = CreateShader(false);
  if (r == 0 || r == kNone) {
    HandleHWError(u"InitShader() failed!", 3);
    return false;
  }
  m_textureMode = 0;
  m_vertexColors = false;
  m_lighting = false;
  m_currentProgram = 9;
  m_enabledArrays = kNone;
  UseProgram(3);
  m_dirty[1] = true;
  SelectProgram();
  TQ7_LOG(TQ7_LOG_ERROR, "Shader initialized successfully!");
  return true;
}

// Name 0 gives -1, although slots without a program also hold 0.
int32 COpenGLRenderer::GetProgramIndex(uint32 name) const {
  for (int32 p = 0; p < kProgramCount; ++p)
    if (m_programs[p] == name && name) return p;
  return -1;
}

// Returns true when the program really changed. Uniform and attribute locations belong to one
// program, so they are looked up anew here, and SelectProgram sends the uniform values again after
// a true. A location of -1 means that the program lacks the name.
bool COpenGLRenderer::UseProgram(int32 index) {
  const uint32 name = m_programs[index];
  if (name == m_currentProgram) return false;
  glUseProgram(name);
  m_currentProgram = name;
  m_locMatrix = glGetUniformLocation(name, "g_muTransfMatrix");
  m_locTextureFactor = glGetUniformLocation(name, "g_TextureFactor");
  m_locEnvColor = glGetUniformLocation(name, "g_EnvColor");
  // The lit programs are 0 to 2 and the unlit ones 3 to 8, so moving between them changes the
  // program and passes through here again.
  if (m_lighting) {
    m_locLight[0] = glGetUniformLocation(name, "g_vuLightPosition");
    m_locLight[1] = glGetUniformLocation(name, "g_AmbientLightModel");
    m_locLight[2] = glGetUniformLocation(name, "g_AmbientLight");
    m_locLight[3] = glGetUniformLocation(name, "g_DiffuseLight");
  } else {
    m_locLight[0] = m_locLight[1] = m_locLight[2] = m_locLight[3] = -1;
  }
  m_locAlphaTest = m_alphaTest ? glGetUniformLocation(name, "g_AlphaTestValue") : -1;
  m_locTexture = glGetAttribLocation(name, "g_Texture");
  m_locPosition = glGetAttribLocation(name, "g_Position");
  m_locNormal = glGetAttribLocation(name, "g_Normal");
  m_locColor = glGetAttribLocation(name, "g_Color");
  SetAttributeArrays(index);
  return true;
}

// Brings the enabled arrays to what program index reads: position in each, normals in 0 to 2,
// texture coordinates in 1, 2 and from 5 up, colours in 4, 6 and 8.
void COpenGLRenderer::SetAttributeArrays(int32 index) {
  uint32 wanted = 0;
  auto want = [&wanted, this](int32 loc) {
    if (loc >= 0 && loc < 32) {
      wanted |= 1u << loc;
      // The highest location is never lowered, so the loops below also reach arrays that an
      // earlier program switched on.
      if (loc > m_highestAttribute) m_highestAttribute = uint8(loc);
    }
  };
  want(m_locPosition);
  if (index == 0 || index == 1 || index == 2) want(m_locNormal);
  if (index == 1 || index == 2 || index >= 5) want(m_locTexture);
  if (index == 4 || index == 6 || index == 8) want(m_locColor);
  // With the state unknown, arrays are first switched off one by one, which gives the comparison
  // below a true starting point.
  if (m_enabledArrays == kNone) {
    for (int32 i = m_highestAttribute; i >= 0; --i) glDisableVertexAttribArray(uint32(i));
    m_enabledArrays = 0;
  }
  for (int32 i = m_highestAttribute; i >= 0; --i) {
    const uint32 bit = 1u << i;
    // Going from enabled bits 0011 to wanted bits 0101 disables array 1, enables array 2 and makes
    // no call for array 0.
    if ((wanted & bit) == (m_enabledArrays & bit)) continue;
    if (wanted & bit) glEnableVertexAttribArray(uint32(i));
    else glDisableVertexAttribArray(uint32(i));
  }
  m_enabledArrays = wanted;
}

// Turns lighting, texture mode, alpha test and vertex colours into a program index: unlit with
// texture mode 1 and vertex colours gives 6. Uniforms are stored per program, so after a switch
// the values are sent even if they are not marked dirty.
void COpenGLRenderer::SelectProgram() {
  int32 index = -1;
  if (m_lighting) {
    if (m_textureMode == 0) index = 0;
    else if (m_textureMode == 1) index = m_alphaTest ? 2 : 1;
  } else if (m_textureMode == 0) {
    index = m_vertexColors ? 4 : 3;
  } else if (m_textureMode == 1) {
    index = m_vertexColors ? 6 : 5;
  } else {
    index = m_vertexColors ? 8 : 7;
  }
  bool changed = false;
  if (index >= 0) changed = UseProgram(index);
  // After BeginFrame the enabled arrays are unknown even when the program
  // stays.
  if (!changed && index >= 0 && m_enabledArrays == kNone) SetAttributeArrays(index);
  // Lighting with texture mode 2 has no program, so index stays -1: the current program is kept
  // and still gets the matrix.
  if (changed || m_dirty[1] || index < 0) {
    if (m_locMatrix >= 0) glUniformMatrix4fv(m_locMatrix, 1, GL_FALSE, m_combined);
    m_dirty[1] = false;
  }
  // m_dirty[0] stays set while the program has no g_EnvColor, so the colour waits for one that
  // does.
  if (m_locEnvColor >= 0 && (m_dirty[0] || changed)) {
    glUniform4f(m_locEnvColor, m_color[0] * kByteToUnit, m_color[1] * kByteToUnit, m_color[2] * kByteToUnit,
                   m_color[3] * kByteToUnit);
    m_dirty[0] = false;
  }
  if (changed && m_locTexture >= 0 && m_pTextureMgr) {
    uint32 active = m_pTextureMgr->GetActiveTexture();
    if (active != kNone) GLSetActiveTexture(active);
  }
  if (m_lighting && (m_dirty[3] || changed)) {
    // The x of the light is negated on its way to the shader; m_lightPosition keeps the caller's
    // value, which the setters compare against.
    if (m_locLight[0] >= 0) glUniform3f(m_locLight[0], -m_lightPosition[0], m_lightPosition[1], m_lightPosition[2]);
    if (m_locLight[1] >= 0) glUniform3f(m_locLight[1], m_ambientModel[0], m_ambientModel[1], m_ambientModel[2]);
    if (m_locLight[2] >= 0) glUniform3f(m_locLight[2], m_ambient[0], m_ambient[1], m_ambient[2]);
    if (m_locLight[3] >= 0) glUniform3f(m_locLight[3], m_diffuse[0], m_diffuse[1], m_diffuse[2]);
    m_dirty[3] = false;
  }
  // The mark survives while the alpha test is off, so a value changed in the meantime is not
  // forgotten.
  if (m_alphaTest && (m_dirty[4] || changed)) {
    if (m_locAlphaTest >= 0) glUniform1f(m_locAlphaTest, m_alphaTestValue);
    m_dirty[4] = false;
  }
  if (m_locTextureFactor >= 0 && (m_dirty[2] || changed)) {
    glUniform1f(m_locTextureFactor, m_textureFactor);
    m_dirty[2] = false;
  }
}

// ---- state ------------------------------------------------------------------------

namespace {
bool IsHandledFlag(uint32 f) {
  switch (f) {
    case PF_DepthTest: case PF_StencilTest: case PF_PolygonOffset: case PF_Texture: case PF_AlphaTexture:
    case PF_CullFace: case PF_Blend: case PF_Lighting: case PF_AlphaTest: return true;
    default: return false;
  }
}
// Gives 0 for the texture, lighting and alpha-test flags. OpenGL ES 2.0 has no such capabilities;
// here they are modes that choose a shader, and EnableState and DisableState handle them before
// they ask for a capability.
GLenum Capability(uint32 f) {
  switch (f) {
    case PF_DepthTest: return GL_DEPTH_TEST;
    case PF_StencilTest: return GL_STENCIL_TEST;
    case PF_PolygonOffset: return GL_POLYGON_OFFSET_FILL;
    case PF_CullFace: return GL_CULL_FACE;
    case PF_Blend: return GL_BLEND;
    default: return 0;
  }
}
}  // namespace

// m_flags holds the wanted state and m_appliedMask the flags already sent since the mask was last
// cleared. A flag not yet sent is forced out in its wanted state, on or off; the result tells
// whether it is on.
bool COpenGLRenderer::ApplyState(uint32 flag) {
  if (!(m_appliedMask & flag)) {
    if (m_flags & flag) EnableState(flag, true);
    else DisableState(flag, true);
  }
  return (m_flags & flag) != 0;
}

// Without force, a flag known to be on costs no GL call. force is for ApplyState, where m_flags
// already says "on" but GL has not been told.
void COpenGLRenderer::EnableState(uint32 flag, bool force) {
  if (!IsHandledFlag(flag)) return;
  if (!force && (m_appliedMask & flag) && (m_flags & flag)) return;
  if (flag == PF_Lighting) m_lighting = true;
  else if (flag == PF_AlphaTest) m_alphaTest = true;
  else if (flag == PF_Texture) { m_textureMode = 1; m_flags &= ~PF_AlphaTexture; }
  else if (flag == PF_AlphaTexture) { m_textureMode = 2; m_flags &= ~PF_Texture; }
  else glEnable(Capability(flag));
  m_appliedMask |= flag;
  m_flags |= flag;
}

void COpenGLRenderer::DisableState(uint32 flag, bool force) {
  if (!IsHandledFlag(flag)) return;
  if (!force && (m_appliedMask & flag) && !(m_flags & flag)) return;
  if (flag == PF_Lighting) m_lighting = false;
  else if (flag == PF_AlphaTest) m_alphaTest = false;
  else if (flag == PF_Texture || flag == PF_AlphaTexture) { m_textureMode = 0; m_flags &= ~(PF_Texture | PF_AlphaTexture); }
  else glDisable(Capability(flag));
  m_appliedMask |= flag;
  m_flags &= ~flag;
}

bool COpenGLRenderer::SetDefaultEnvironment() {
  m_glMessage.Assign(u"SetDefaultEnvironment() start");
  CheckError(m_glMessage);
  glClearDepthf(1.0f);
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  SetAlphaTestValue(0.3f);
  glStencilMask(0xFFFFFFFFu);
  glClearStencil(0);
  // Together with GL_INCR below, this lets a pixel be drawn once while the stencil test is on: the
  // first fragment finds 0 and raises it to 1, and later ones fail the comparison with 0.
  glStencilFunc(GL_EQUAL, 0, 0xFFFFFFFFu);
  glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
  SetAmbientLightModel(0.2f);
  ResetLightColors();
  m_glMessage.Assign(u"SetDefaultEnvironment()");
  if (CheckError(m_glMessage) != 0) {
    TQ7_RAISE(31, 0, kSource);
    HandleHWError(u"SetDefaultEnvironment(): Failed to set default enviroment.", 0);
    return false;
  }
  return CRenderer::SetDefaultEnvironment();
}

// Has to come before the frame's drawing. It makes the context current, clears the viewport and
// resets what is remembered about GL, so that states set by others between frames do no harm.
void COpenGLRenderer::BeginFrame() {
  MakeCurrent();
  m_glMessage.Assign(u"BeginFrame() start");
  CheckError(m_glMessage);
  // The colour mask also applies to glClear, so the four channels are opened for the clear and
  // alpha is narrowed again afterwards.
  ColorMask(true, true, true, true);
  float rgba[4] = {0, 0, 0, 1};
  if (m_pScene) {
    const CAugReal* src = m_pScene->GetAugReal();
    const CMapService* service = m_pScene->GetCurrentMapService();
    const bool ar = service && service->IsAugmentedRealityMode();
    if (ar && (!src || !src->IsCameraRunning())) {
      // Augmented reality without a running camera gets a half grey with alpha 0.
      rgba[0] = rgba[1] = rgba[2] = 0.5f;
      rgba[3] = 0.f;
    } else if (!m_pScene->GetWorldMapFlag()) {
      uint32 c = m_pScene->GetBackgroundColor();
      // The lowest byte is red: 0xFF336699 gives 0.6, 0.4, 0.2 and alpha 1.
      for (int32 i = 0; i < 4; ++i) rgba[i] = float((c >> (8 * i)) & 0xFF) / 255.f;
    }
  }
  glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
  ApplyMatrices();
  glEnable(GL_SCISSOR_TEST);
  int32 w = m_viewport[2], h = m_viewport[3];
  // Odd orientations are the quarter turns, where width and height change places.
  if (GetScreenOrientation() & 1) { int32 t = w; w = h; h = t; }
  glViewport(m_viewport[0], m_viewport[1], w, h);
  // glClear ignores the viewport, so the scissor box is what keeps it inside this rectangle.
  glScissor(m_viewport[0], m_viewport[1], w, h);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  // Alpha is written only when the view is partly transparent, that is, with an opacity below 255.
  ColorMask(true, true, true, m_pScene && m_pScene->GetViewOpacity() < 255);
  if (m_pTextureMgr) m_pTextureMgr->ResetActiveTexture();
  m_appliedStale = 1;
  m_appliedMask = 0;
  if (m_renderFlags & RF_ResolutionUpdate) {
    // Fonts are dropped before the resolution changes and set up again after it.
    if (m_pFontMgr) m_pFontMgr->UnloadFonts();
    AdjustOnScreenResolution();
    if (m_pFontMgr) m_pFontMgr->Init(this);
    m_fontDirty = true;
    m_renderFlags &= ~RF_ResolutionUpdate;
  }
  if (m_pTextureMgr) m_pTextureMgr->ReleasePendingObjects();
  m_enabledArrays = kNone;
  Disable(PF_Texture);
  Disable(PF_AlphaTexture);
  Disable(PF_Blend);
  m_glMessage.Assign(u"BeginFrame() end");
  CheckError(m_glMessage);
}

// color has red in its lowest byte and alpha in its highest: 0xFF0000FF is opaque red. With apply
// false, m_color alone changes. With apply true, m_dirty[0] is raised if the bytes differ from the
// last applied ones or those are stale; the upload itself is left to SelectProgram.
void COpenGLRenderer::SetColor(uint32 color, bool apply) {
  uint8 c[4] = {uint8(color), uint8(color >> 8), uint8(color >> 16), uint8(color >> 24)};
  std::memcpy(m_color, c, 4);
  if (apply && (std::memcmp(c, m_appliedColor, 4) != 0 || m_appliedStale)) {
    m_dirty[0] = true;
    std::memcpy(m_appliedColor, c, 4);
    m_appliedStale = 0;
  }
}

void COpenGLRenderer::SetPenWidth(int32 width) {
  glLineWidth(float(width));
  m_penWidth = width;
}

void COpenGLRenderer::SetCullFace(int32 mode) {
  // The previous mode is kept in the second entry.
  m_cullModes[1] = m_cullModes[0];
  m_cullModes[0] = mode;
  glCullFace(mode == 1 ? GL_FRONT : mode == 2 ? GL_FRONT_AND_BACK : GL_BACK);
}

// ---- matrices -------------------------------------------------------------------

void COpenGLRenderer::SetMatrices(const float* mv, const float* proj, bool upload) {
  // A null matrix keeps the copy from the last call, so one of the two can be replaced alone.
  if (mv) std::memcpy(m_mvCopy, mv, sizeof m_mvCopy);
  if (proj) std::memcpy(m_projCopy, proj, sizeof m_projCopy);
  for (int32 i = 0; i < 4; ++i)
    for (int32 j = 0; j < 4; ++j) {
      float s = 0;
      // In memory order this is model-view times projection. GL reads the array by columns, so a
      // vertex meets the model-view first and the projection second.
      for (int32 k = 0; k < 4; ++k) s += m_mvCopy[4 * i + k] * m_projCopy[4 * k + j];
      m_combined[4 * i + j] = s;
    }
  // Without an upload, or with no program location to send to, the matrix waits for the next
  // SelectProgram.
  if (upload && m_locMatrix >= 0) glUniformMatrix4fv(m_locMatrix, 1, GL_FALSE, m_combined);
  else m_dirty[1] = true;
}

// Replaces the working copy and leaves m_pModelView alone, so RestoreCameraMatrices can bring the
// camera's matrix back.
void COpenGLRenderer::SetModelViewTranslation(float x, float y, float z) {
  float m[16];
  Identity(m);
  m[12] = x;
  m[13] = y;
  m[14] = z;
  SetMatrices(m, nullptr);
}

void COpenGLRenderer::SetModelViewIdentity(bool eighth) {
  float m[16];
  Identity(m);
  // Scales x and y by 1/8 for positions stored as 16-bit eighths; z is unchanged.
  if (eighth) m[0] = m[5] = 0.125f;
  SetMatrices(m, nullptr);
}

// There is room for one saved matrix: a second push before PopMatrix is logged and ignored. The
// pair also switches RF_ScreenMode, which makes PreparePositions read positions as screen values.
void COpenGLRenderer::PushMatrix() {
  if (m_pushed) {
    TQ7_LOG(TQ7_LOG_ERROR, "PushMatrix() failed: Matrix stack overflow");
    return;
  }
  std::memcpy(m_savedMV, m_pModelView, sizeof m_savedMV);
  m_pushed = true;
  m_renderFlags |= RF_ScreenMode;
}

void COpenGLRenderer::PopMatrix() {
  if (!m_pushed) {
    TQ7_LOG(TQ7_LOG_ERROR, "PopMatrix() failed: not paired with PushMatrix");
    return;
  }
  std::memcpy(m_pModelView, m_savedMV, sizeof m_savedMV);
  // Uses the restored model-view with the projection already in the copy.
  SetMatrices(m_pModelView, nullptr);
  m_pushed = false;
  m_renderFlags &= ~RF_ScreenMode;
}

void COpenGLRenderer::ApplyMatrices() {
  if (m_renderFlags & RF_MatricesChanged) {
    SetMatrices(m_pModelView, m_pProjection);
    m_renderFlags &= ~RF_MatricesChanged;
  }
}

// Starts a run of MoveModelViewTo calls: m_localMV begins as the camera's matrix, and the last
// origin of 0 is what the first move is measured from.
void COpenGLRenderer::BeginLocalModelView() {
  std::memcpy(m_localMV, m_pModelView, sizeof m_localMV);
  m_lastOrigin[0] = m_lastOrigin[1] = 0;
  SetMatrices(m_pModelView, m_pProjection);
}

// Moves m_localMV by the difference from the previous call. With a zero grid offset and shifted
// false, q.x = 10 gives tx = -320 and a step of 320; q.x = 12 next gives tx = -384 and a step of
// just 64.
void COpenGLRenderer::MoveModelViewTo(const vec2i& q, bool shifted) {
  C3DCamera* cam = Camera();
  const float ox = cam ? float(cam->m_gridOffset.x) : 0.f, oy = cam ? float(cam->m_gridOffset.y) : 0.f;
  // 31744 is 992 * 32, so shifted has the effect of adding 992 to both coordinates of q.
  const float s = shifted ? -31744.f : 0.f;
  const float tx = ox + s - 32.f * float(q.x), ty = oy + s - 32.f * float(q.y);
  const float dx = m_lastOrigin[0] - tx, dy = m_lastOrigin[1] - ty;
  float* m = m_localMV;
  // The step in y runs along elements 8 to 10, the third axis, which is where ConvertMapPoints
  // puts the map's y.
  m[12] += m[0] * dx + m[8] * dy;
  m[13] += m[1] * dx + m[9] * dy;
  m[14] += m[2] * dx + m[10] * dy;
  SetMatrices(m_localMV, nullptr);
  m_lastOrigin[0] = tx;
  m_lastOrigin[1] = ty;
}

void COpenGLRenderer::UseAlternateModelView(bool alternate) {
  SetMatrices(alternate ? m_pAlternate : m_pModelView, m_pProjection);
}

void COpenGLRenderer::SetTextureCoordScale(int32 kind, bool fixed) {
  // Factor for 16-bit coordinates: 3.051851e-5 takes 32767 to about 1, while the fixed form takes
  // 512 to 0.5. Other kinds use a factor of 1.
  m_textureFactor = kind == 1 ? (fixed ? 1.f / 1024.f : 3.051851e-5f) : 1.f;
  m_dirty[2] = true;
}

// Exchanges the second and third axes of m_localMV; a second call undoes it. MoveModelViewTo after
// a swap moves y along what was the second axis.
void COpenGLRenderer::SwapLocalAxes() {
  for (int32 r = 0; r < 4; ++r) {
    float t = m_localMV[4 + r];
    m_localMV[4 + r] = m_localMV[8 + r];
    m_localMV[8 + r] = t;
  }
  SetMatrices(m_localMV, nullptr);
}

void COpenGLRenderer::RestoreCameraMatrices() { SetMatrices(m_pModelView, m_pProjection); }

// Puts a shift by -p in front of the camera's model-view, so the point p lands where the origin
// was. The product is local and m_pModelView stays as it is, so repeated calls do not add up.
void COpenGLRenderer::TranslateModelView(const vec3& p) {
  float t[16];
  Identity(t);
  t[12] = -p.x;
  t[13] = -p.y;
  t[14] = -p.z;
  float out[16];
  for (int32 i = 0; i < 4; ++i)
    for (int32 j = 0; j < 4; ++j) {
      float s = 0;
      for (int32 k = 0; k < 4; ++k) s += t[4 * i + k] * m_pModelView[4 * k + j];
      out[4 * i + j] = s;
    }
  SetMatrices(out, m_pProjection);
}

// Switches the matrices together with RF_ScreenMode, because PreparePositions decides by that flag
// how to read positions. Leaving the mode brings back the camera's pair.
void COpenGLRenderer::Set2DMode(bool on) {
  if (on) {
    SetModelViewTranslation(0, 0, 0);
    SetMatrices(nullptr, m_screenMatrix);
    m_renderFlags |= RF_ScreenMode;
  } else {
    SetMatrices(m_pModelView, m_pProjection);
    m_renderFlags &= ~RF_ScreenMode;
  }
}

// ---- masks, stencil, depth ------------------------------------------------------------

uint32 COpenGLRenderer::CompareFunction(int32 v) {
  static const uint32 k[8] = {GL_ALWAYS, GL_LESS, GL_LEQUAL, GL_GREATER, GL_GEQUAL, GL_EQUAL, GL_NOTEQUAL, GL_ALWAYS};
  // Values outside 0 to 7 fall on the last entry, GL_ALWAYS.
  return k[v < 0 || v > 7 ? 7 : v];
}

uint32 COpenGLRenderer::StencilOperation(int32 v) {
  switch (v) {
    case 1: return GL_ZERO;
    case 2: return GL_REPLACE;
    case 3: return GL_INCR;
    case 4: return GL_INCR_WRAP;
    case 5: return GL_DECR;
    case 6: return GL_DECR_WRAP;
    case 7: return GL_INVERT;
    default: return GL_KEEP;
  }
}

void COpenGLRenderer::DepthMask(bool on) { glDepthMask(on ? GL_TRUE : GL_FALSE); }
void COpenGLRenderer::ColorMask(bool r, bool g, bool b, bool a) { glColorMask(r, g, b, a); }
void COpenGLRenderer::StencilMask(uint32 mask) { glStencilMask(mask); }
// GL limits this clear by the stencil mask and by the scissor box, if one is on.
void COpenGLRenderer::ClearStencilBuffer() { glClear(GL_STENCIL_BUFFER_BIT); }
void COpenGLRenderer::SetStencilFunc(int32 compare, int32 ref, uint32 mask) {
  glStencilFunc(CompareFunction(compare), ref, mask);
}
void COpenGLRenderer::SetStencilOp(int32 fail, int32 depthFail, int32 pass) {
  glStencilOp(StencilOperation(fail), StencilOperation(depthFail), StencilOperation(pass));
}
void COpenGLRenderer::SetAlphaTestValue(float v) {
  if (v != m_alphaTestValue) m_dirty[4] = true;
  m_alphaTestValue = v;
}
// Has an effect only while DepthMask is on, since GL applies that mask to clears too.
void COpenGLRenderer::ClearDepthBuffer() { glClear(GL_DEPTH_BUFFER_BIT); }
void COpenGLRenderer::SetDepthFunc(int32 compare) { glDepthFunc(CompareFunction(compare)); }
void COpenGLRenderer::SetPolygonOffset(float factor, float units) {
  // A pair of zeros changes nothing, so an offset set earlier stays in force until
  // ResetPolygonOffset.
  if (factor == 0 && units == 0) return;
  glPolygonOffset(factor, units);
  glEnable(GL_POLYGON_OFFSET_FILL);
}
void COpenGLRenderer::ResetPolygonOffset() { glDisable(GL_POLYGON_OFFSET_FILL); }
void COpenGLRenderer::SetScissor(int32 x, int32 y, int32 w, int32 h) {
  // x and y are GL's own: the box is measured from the lower left corner of the surface.
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, w, h);
}
void COpenGLRenderer::ResetScissor() { glDisable(GL_SCISSOR_TEST); }

// ---- lights ---------------------------------------------------------------------------

void COpenGLRenderer::SetLightColor(int32, int32, int32 kind, float r, float g, float b, float) {
  // Other kinds are ignored, as are the two leading arguments and the last one.
  float* dst = kind == 0x20000 ? m_lightColorA : kind == 0x40000 ? m_lightColorB : nullptr;
  if (!dst) return;
  dst[0] = r;
  dst[1] = g;
  dst[2] = b;
}
void COpenGLRenderer::ResetLightColors() {
  SetLightColor(0, 0x8000, 0x20000, 1, 1, 1, 1);
  SetLightColor(0, 0x8000, 0x40000, 1, 1, 1, 1);
}
void COpenGLRenderer::SetAmbientLightModel(float v) {
  // Clamped to 0..1 before the comparison, so repeated values such as 1.5 and 2 count as the same
  // and cause no upload.
  v = v < 0 ? 0 : v > 1 ? 1 : v;
  if (m_ambientModel[0] != v || m_ambientModel[1] != v || m_ambientModel[2] != v) m_dirty[3] = true;
  m_ambientModel[0] = m_ambientModel[1] = m_ambientModel[2] = v;
}
void COpenGLRenderer::SetLight(const vec3& p, float ambient, float diffuse) {
  const float np[3] = {p.x, p.y, p.z};
  // Compares bytes, so 0 and -0 count as different; that costs one needless upload and nothing
  // more.
  bool changed = std::memcmp(np, m_lightPosition, sizeof np) != 0;
  for (int32 i = 0; i < 3; ++i) {
    changed |= m_ambient[i] != ambient || m_diffuse[i] != diffuse;
    m_lightPosition[i] = np[i];
    m_ambient[i] = ambient;
    m_diffuse[i] = diffuse;
  }
  if (changed) m_dirty[3] = true;
}
void COpenGLRenderer::SetLightPosition(const vec3& p) {
  const float np[3] = {p.x, p.y, p.z};
  if (std::memcmp(np, m_lightPosition, sizeof np) != 0) m_dirty[3] = true;
  std::memcpy(m_lightPosition, np, sizeof np);
}

// ---- textures and buffers -------------------------------------------------------------

uint32 COpenGLRenderer::InternalFormat(int32 code) {
  // Gives the format GL stores the texture in. Codes not listed become GL_RGBA. For uncompressed
  // data ES 2.0 requires this to match the format from UploadPair: 0x3100, for example, gives
  // GL_RGB in both.
  switch (code) {
    case 0x1040: case 0x10C0: case 0x1080: case 0x1100: return GL_ALPHA;
    case 0x3020: return GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG;
    case 0x3040: return GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG;
    case 0x3041: return GL_ETC1_RGB8_OES;
    case 0x3080: case 0x30C0: case 0x30F0: case 0x3100: case 0x3180: return GL_RGB;
    case 0x3081: return kPalette8R5G6B5;
    case 0x3082: return kPalette8RGB8;
    case 0x4020: return GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG;
    case 0x4040: return GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG;
    case 0x4081: return kPalette8RGBA4;
    case 0x4082: return kPalette8RGB5A1;
    case 0x4083: return kPalette8RGBA8;
    default: return GL_RGBA;
  }
}

// Describes how uncompressed pixels lie in memory. An unlisted code, including the compressed
// ones, still fills both outputs but returns false, on which UpdateTextureRect gives up.
bool COpenGLRenderer::UploadPair(int32 code, uint32& format, uint32& type) {
  switch (code) {
    case 0x1080: format = GL_ALPHA; type = GL_UNSIGNED_BYTE; return true;
    case 0x1100: format = GL_ALPHA; type = GL_UNSIGNED_SHORT; return true;
    case 0x3100: format = GL_RGB; type = GL_UNSIGNED_SHORT_5_6_5; return true;
    case 0x3180: format = GL_RGB; type = GL_UNSIGNED_BYTE; return true;
    case 0x4100: format = GL_RGBA; type = GL_UNSIGNED_SHORT_4_4_4_4; return true;
    case 0x4101: format = GL_RGBA; type = GL_UNSIGNED_SHORT_5_5_5_1; return true;
    case 0x4200: format = GL_RGBA; type = GL_UNSIGNED_BYTE; return true;
    default: format = GL_RGB; type = GL_UNSIGNED_SHORT_5_6_5; return false;
  }
}

void COpenGLRenderer::SetTextureWrap(int32 wrapS, int32 wrapT) {
  // ES 2.0 can sample a texture whose sides are not powers of two only when it is clamped, so such
  // images need mode 2 or 3.
  auto mode = [](int32 w) -> GLint { return w == 1 ? GL_MIRRORED_REPEAT : (w == 2 || w == 3) ? GL_CLAMP_TO_EDGE : GL_REPEAT; };
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode(wrapS));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode(wrapT));
}

void COpenGLRenderer::SetTextureFilter(int32 magFilter, int32 minFilter) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
}

// Creates a texture, fills level 0 and leaves it bound. A nonzero compressedSize selects the
// compressed path. The caller owns the returned name and gives it back through GLDeleteTexture;
// failure returns kNone.
uint32 COpenGLRenderer::GLLoadTexture(const TTextureParam& param, const uint8* data, uint32 compressedSize) {
  // Errors left by earlier calls are not this upload's.
  for (int32 i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  const uint32 internal = InternalFormat(param.format);
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  SetTextureFilter(param.magFilter, param.minFilter);
  SetTextureWrap(param.wrapS, param.wrapT);
  if (compressedSize) {
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, internal, param.width, param.height, 0, GLsizei(compressedSize), data);
  } else {
    uint32 format, type;
    UploadPair(param.format, format, type);
    // GL's default of 4 expects padded rows: an RGB row of 3 pixels is 9 bytes when packed tightly
    // but would be read as 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, m_unpackAlignment);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), param.width, param.height, 0, format, type, data);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  }
  // The alignment holds for one upload and then returns to 1, so a caller that needs another value
  // has to set it before each load.
  m_unpackAlignment = 1;
  // A refused upload (an unsupported compressed format, a bad size, no
  // memory) gives no texture.
  GLenum e = glGetError();
  // The error is read before this point because CheckError empties GL's error queue.
  m_glMessage.Assign(u"LoadTexture(buffer*)");
  CheckError(m_glMessage);
  if (e != GL_NO_ERROR || name == 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "LoadTexture failed. (GL error %d)", int(e));
    if (name) glDeleteTextures(1, &name);
    m_currentTexture = kNone;
    return kNone;
  }
  m_currentTexture = name;
  return name;
}

void COpenGLRenderer::GLSetActiveTexture(uint32 name) {
  glBindTexture(GL_TEXTURE_2D, name);
  m_currentTexture = name;
}

namespace {
// Deletes one GL name (none for -1) and forgets it.
bool DeleteName(void(GL_APIENTRY* del)(GLsizei, const GLuint*), uint32& name) {
  // kNone makes no GL call, and since a deleted name becomes kNone, a second call with the same
  // variable does nothing.
  if (name == kNone) return true;
  GLuint n = name;
  del(1, &n);
  name = kNone;
  return true;
}
}  // namespace

bool COpenGLRenderer::GLDeleteTexture(uint32& name) { return DeleteName(glDeleteTextures, name); }

// Writes into the texture bound at the time. left and top are the offset, so they have to be the
// smaller edges, although the size is taken as an absolute difference. Rows must be tightly
// packed.
bool COpenGLRenderer::UpdateTextureRect(const recti& r, int32 format, const void* pixels) {
  uint32 f, t;
  if (!UploadPair(format, f, t)) return false;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.top, std::abs(r.right - r.left), std::abs(r.bottom - r.top), f, t,
                          pixels);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  return true;
}

bool COpenGLRenderer::CopyFramebufferToTexture(int32 xo, int32 yo, int32 x, int32 y, int32 w, int32 h) {
  tq7Api::IOpenGLContext* ctx = m_pScene ? m_pScene->GetGLContext() : nullptr;
  // The context's read-back state is set to 0 for the copy and put back to 1 only if it was 1
  // before.
  const bool frame = ctx && ctx->GetReadBackState(1) == 1;
  if (frame) ctx->SetReadBackState(0);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, xo, yo, x, y, w, h);
  if (frame) ctx->SetReadBackState(1);
  return true;
}

int32 COpenGLRenderer::GetMaxTextureSize() {
  GLint v = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &v);
  // v stays 0 when the query fails, for instance without a context; 2048 is then assumed.
  return v > 0 ? v : 2048;
}

uint32 COpenGLRenderer::GetBoundTexture() {
  // 0x7FFFFFFF answers for "texturing is off", which differs from 0, GL's value for no bound
  // texture.
  if (!ApplyState(PF_Texture)) return 0x7FFFFFFFu;
  GLint v = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &v);
  return uint32(v);
}

// kind 0 makes a vertex buffer and kind 1 an index buffer. Older errors are drained first, so that
// the check at the end sees those of this upload. Failure returns kNone.
uint32 COpenGLRenderer::CreateVBO(int32 kind, const void* data, uint32 size) {
  if (kind != 0 && kind != 1) {
    TQ7_LOG(TQ7_LOG_ERROR, "CreateVBO failed.");
    return kNone;
  }
  for (int32 i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  const GLenum target = kind == 0 ? GL_ARRAY_BUFFER : GL_ELEMENT_ARRAY_BUFFER;
  GLuint name = 0;
  glGenBuffers(1, &name);
  glBindBuffer(target, name);
  glBufferData(target, GLsizeiptr(size), data, GL_STATIC_DRAW);
  // A buffer left bound would turn the client addresses of later draws into offsets.
  glBindBuffer(target, 0);
  GLenum e = glGetError();
  if (e != GL_NO_ERROR || name == 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "CreateVBO failed. (GL error %d)", int(e));
    if (name) glDeleteBuffers(1, &name);
    return kNone;
  }
  return name;
}

bool COpenGLRenderer::BindVBO(int32 kind, uint32 name) {
  if (kind != 0 && kind != 1) {
    TQ7_LOG(TQ7_LOG_ERROR, "BindVBO failed!");
    return false;
  }
  glBindBuffer(kind == 0 ? GL_ARRAY_BUFFER : GL_ELEMENT_ARRAY_BUFFER, name);
  return true;
}

bool COpenGLRenderer::ReleaseVBO(uint32& name) { return DeleteName(glDeleteBuffers, name); }

// Writes size bytes from the start of the buffer; the third parameter is not used. Without
// reallocate the buffer must already hold at least size bytes, or GL rejects the write.
bool COpenGLRenderer::UpdateVBO(uint32 name, int32 kind, uint32, uint32 size, const void* data, bool reallocate) {
  if (kind != 0 && kind != 1) {
    TQ7_LOG(TQ7_LOG_ERROR, "UpdateVBO failed!");
    return false;
  }
  const GLenum target = kind == 0 ? GL_ARRAY_BUFFER : GL_ELEMENT_ARRAY_BUFFER;
  glBindBuffer(target, name);
  // New storage spares GL from waiting for draws that still read the old contents.
  if (reallocate) glBufferData(target, GLsizeiptr(size), nullptr, GL_STATIC_DRAW);
  glBufferSubData(target, 0, GLsizeiptr(size), data);
  glBindBuffer(target, 0);
  return true;
}

// ---- screenshots --------------------------------------------------------------------------

int32 COpenGLRenderer::ReadScreenshot() {
  // Returns 0 once the file is written, -14 when memory or the image cannot be had, and -9 or -6
  // when saving fails.
  const recti& r = m_screenshotRect;
  const int32 w = std::abs(r.right - r.left), h = std::abs(r.bottom - r.top);
  tq7Api::IOpenGLContext* ctx = m_pScene ? m_pScene->GetGLContext() : nullptr;
  const int32 colorFormat = ctx ? ctx->GetColorFormat() : 2;
  // Formats 0 and 1 drop alpha; without a context, format 2 gives four channels.
  const int32 channels = colorFormat == 0 || colorFormat == 1 ? 3 : 4;
  // ES 2.0 promises RGBA bytes for every read-back; the image format of the
  // context is made from them.
  uint8* rgba = static_cast<uint8*>(TQ7Alloc(uint32(w) * uint32(h) * 4));
  tq7POffscreen image;
  if (!rgba || !image.Create(w, h, channels * 8, tq7POffscreen::clrTypeRGB, 1)) {
    TQ7Free(rgba);
    return -14;
  }
  uint8* out = image.GetBits();
  const size_t lineSize = size_t(image.GetLineSize());
  glFinish();
  const bool frame = ctx && ctx->GetReadBackState(1) == 1;
  if (frame) ctx->SetReadBackState(0);
  const int32 H = (GetScreenOrientation() & 1) ? m_viewportSize[0] : m_viewportSize[1];
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // GL counts rows from the bottom. With H = 800, top = 100 and h = 200 the read starts at 800 -
  // 200 - 100 = 500. RGBA rows are multiples of 4 bytes, so the pack alignment adds no padding.
  glReadPixels(r.left, H - h - r.top, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  if (frame) ctx->SetReadBackState(1);
  // GL rows are bottom-up; the file's are top-down.
  for (int32 y = 0; y < h; ++y) {
    // With h = 200, output row 0 takes row 199 of what was read. Output rows advance by lineSize,
    // which may be longer than the pixels need.
    const uint8* src = rgba + size_t(h - 1 - y) * w * 4;
    uint8* dst = out + size_t(y) * lineSize;
    for (int32 x = 0; x < w; ++x, src += 4, dst += channels) {
      if (colorFormat == 1) {
        // What a 16-bit 565 image keeps of the pixel.
        uint8 r5 = src[0] >> 3, g6 = src[1] >> 2, b5 = src[2] >> 3;
        // The top bits are repeated at the bottom so that full intensity stays 255: 31 gives 248 |
        // 7. A red of 200 becomes 25, then 200 | 6 = 206.
        dst[0] = uint8(r5 << 3 | r5 >> 2);
        dst[1] = uint8(g6 << 2 | g6 >> 4);
        dst[2] = uint8(b5 << 3 | b5 >> 2);
      } else {
        std::memcpy(dst, src, size_t(channels));
      }
    }
  }
  const bool saved = WritePNG(static_cast<const wchar*>(m_screenshotFile), image);
  TQ7Free(rgba);
  if (saved) return 0;
  tq7PSystem* sys = tq7PSystem::Get();
  // -9 means that the system had recorded a failure, which is then cleared so that it is not
  // reported twice; -6 means that none was recorded.
  const bool failed = sys && sys->GetLastFailure() != 0;
  if (sys) sys->SetLastFailure(0);
  return failed ? -9 : -6;
}
