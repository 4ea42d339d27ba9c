// The OpenGL ES 2.0 renderer: nine shader programs, GL-side copies of the
// render state (program, uniforms, attribute arrays, matrices, lights) sent
// only when they changed, texture and buffer objects for the texture
// manager, frames, screenshots and GL error reports.
#pragma once
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include "Engine/Graphics/Hardware/HWBuffer.h"
#include "Engine/Graphics/Renderer.h"

// Besides the CRenderer overrides, the class keeps its own copy of each piece of state next to the
// dirty flags. Code that changes GL state behind its back leaves those copies out of step, so such
// changes belong in the setters here.
class COpenGLRenderer : public CRenderer {
 public:
  // A GL ES 2.0 program needs one vertex and one fragment shader. Nine programs therefore take
  // eighteen slots, and fifteen shaders fill them only if some shaders are linked into more than
  // one program.
  enum { kShaderCount = 15, kProgramCount = 9 };
  // The source member is a plain pointer, not a copy, so the text must stay alive as long as the
  // entry is used.
  struct TShader {
    uint32 type;
    uint32 name;
    const char* source;
  };

  explicit COpenGLRenderer(CSceneMgr* scene);
  ~COpenGLRenderer() override;

  // Enable and Disable pass false for force. Code that wants the forced variant has to call
  // EnableState or DisableState directly.
  void Enable(uint32 flags) override { EnableState(flags, false); }
  void Disable(uint32 flags) override { DisableState(flags, false); }
  bool SetDefaultEnvironment() override;
  bool InitShader() override;
  void HandleHWError(const wchar* text, int32 engineRef) override;
  void BeginFrame() override;
  int32 ReadScreenshot() override;
  void SetColor(uint32 color, bool apply) override;
  void SetPenWidth(int32 width) override;
  bool DrawPolygon3D(const TPolygonDesc& desc, bool batched) override;
  bool DrawPolygonVBO(const TVBOInfo& info) override;
  bool DrawHWBuffer(const THWBatch& batch);
  bool ApplyState(uint32 flag) override;
  void Set2DMode(bool on) override;
  int32 CheckError(const wchar* context) override;
  void SetCullFace(int32 mode) override;
  const char* GetExtensionString() override;
  void OnContextLost() override;

  // Matrices.
  void ResetModelView() { SetModelViewTranslation(0, 0, 0); }
  // The class has one m_pushed flag and no stack of matrices, so pushes must not be counted on to
  // nest. Pair each push with a pop before the next one.
  void PushMatrix();
  void PopMatrix();
  void ApplyMatrices();
  void BeginLocalModelView();
  void MoveModelViewTo(const vec2i& q, bool shifted);
  void UseAlternateModelView(bool alternate);
  void SetTextureCoordScale(int32 kind, bool fixed);
  void SwapLocalAxes();
  void SetMatrices(const float* modelView, const float* projection, bool upload = false);
  void RestoreCameraMatrices();
  void SetModelViewIdentity(bool eighth);
  void SetModelViewTranslation(float x, float y, float z);
  void TranslateModelView(const vec3& p) override;

  // GL objects.
  uint32 GLLoadTexture(const TTextureParam& param, const uint8* data, uint32 compressedSize) override;
  // Takes a GL name, not a checked id. CTextureManager::SetActiveTexture looks the id up in its
  // table first and skips the call when that id is already active.
  void GLSetActiveTexture(uint32 name) override;
  bool GLDeleteTexture(uint32& name) override;
  // The texture manager reads 0xFFFFFFFF as failure here, as it does for GLLoadTexture. It enters
  // any other value in its table as the buffer's id.
  uint32 CreateVBO(int32 kind, const void* data, uint32 size) override;
  // The texture manager's resets show the kinds: 0 is the vertex binding and 1 the index binding.
  // Name 0 is GL's "no buffer" and unbinds.
  bool BindVBO(int32 kind, uint32 name) override;
  bool ReleaseVBO(uint32& name) override;
  bool UpdateVBO(uint32 name, int32 kind, uint32 ignored, uint32 size, const void* data, bool reallocate);
  void SetTextureWrap(int32 wrapS, int32 wrapT);
  void SetTextureFilter(int32 magFilter, int32 minFilter);
  bool UpdateTextureRect(const recti& r, int32 format, const void* pixels) override;
  bool CopyFramebufferToTexture(int32 xo, int32 yo, int32 x, int32 y, int32 w, int32 h);
  uint32 GetBoundTexture();
  // Row alignment of the next uncompressed upload (1, 2, 4 or 8; then 1 again).
  void SetUnpackAlignment(int32 a) override { m_unpackAlignment = a; }
  // CTextureManager::LoadPVRData uses this as the upper limit for both sides of an image before it
  // allocates memory for it.
  int32 GetMaxTextureSize() override;

  // Masks, stencil, depth, scissor.
  void DepthMask(bool on);
  void ColorMask(bool r, bool g, bool b, bool a);
  void StencilMask(uint32 mask);
  void ClearStencilBuffer();
  void SetStencilFunc(int32 compare, int32 ref, uint32 mask);
  void SetStencilOp(int32 fail, int32 depthFail, int32 pass);
  void SetAlphaTestValue(float v);
  void ClearDepthBuffer();
  void SetDepthFunc(int32 compare);
  void SetPolygonOffset(float factor, float units);
  void ResetPolygonOffset();
  void SetScissor(int32 x, int32 y, int32 w, int32 h);
  void ResetScissor();

  // Lights.
  void SetLightColor(int32 light, int32 ignored, int32 kind, float r, float g, float b, float a);
  void ResetLightColors();
  void SetAmbientLightModel(float v);
  void SetLight(const vec3& position, float ambient, float diffuse);
  void SetLightPosition(const vec3& p);

  void EnableState(uint32 flag, bool force);
  void DisableState(uint32 flag, bool force);
  // Chooses and binds the program of the current state and sends what changed.
  void SelectProgram();

  static uint32 CompareFunction(int32 v);
  static uint32 StencilOperation(int32 v);
  // Internal format and upload pair of a texture format code (0: none).
  static uint32 InternalFormat(int32 code);
  static bool UploadPair(int32 code, uint32& format, uint32& type);
  static const TShader* ShaderTexts();

  // State inspection.
  uint32 GetCurrentProgram() const { return m_currentProgram; }
  int32 GetProgramIndex(uint32 name) const;
  int32 GetTextureMode() const { return m_textureMode; }
  bool IsColorDirty() const { return m_dirty[0]; }
  bool IsMatrixDirty() const { return m_dirty[1]; }
  float GetTextureFactor() const { return m_textureFactor; }
  const float* GetCombinedMatrix() const { return m_combined; }
  bool HasVertexColors() const { return m_vertexColors; }
  bool IsPushed() const { return m_pushed; }

 protected:
  uint32 CreateShader(bool binary);
  void DisplayShaderCompileError(const char* message, int32 kind);
  bool UseProgram(int32 index);
  void SetAttributeArrays(int32 index);
  // Positions for GL (3 floats a vertex), or null when the hardware batch
  // took them; false when they cannot be prepared.
  bool PreparePositions(const TPolygonDesc& d, bool batched, uint32 primitive, const float*& out);
  void ConvertMapPoints(const int32* points, int32 n, uint32 flags, float* out) const;
  void DrawPrepared(const TPolygonDesc& d, const float* positions, uint32 primitive);

  // Read as an index, 9 equals kProgramCount and lies one past the last slot of m_programs, so it
  // matches none of the nine programs.
  uint32 m_currentProgram = 9;
  // GL never gives a created program the name 0, so a zero here means that the slot holds no
  // program.
  uint32 m_programs[kProgramCount] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  TShader m_shaders[kShaderCount];
  // GL returns -1 for a uniform or attribute it cannot find. Uniform calls silently ignore that
  // location, but the attribute array calls reject it as an index, so attribute locations need a
  // check before use.
  int32 m_locMatrix = -1, m_locEnvColor = -1;
  int32 m_locPosition = -1, m_locTexture = -1, m_locNormal = -1, m_locColor = -1;
  int32 m_locLight[4] = {-1, -1, -1, -1};
  int32 m_locTextureFactor = -1, m_locAlphaTest = -1;
  // The matrix arrays have no default values here, unlike the members around them, so each must be
  // filled before it is read.
  float m_projCopy[16];
  float m_mvCopy[16];
  float m_combined[16];
  float m_savedMV[16];
  bool m_pushed = false;
  int32 m_matrixMode = 1;
  float m_localMV[16];
  float m_alternateCopy[16];
  float m_lastOrigin[2] = {0, 0};
  int32 m_textureMode = 0;
  bool m_vertexColors = false;
  bool m_lighting = false;
  bool m_alphaTest = false;
  float m_lightPosition[3] = {0, 0, 0};
  // Colour components normally run from 0 to 1, so -1 cannot be mistaken for an ambient value that
  // was really set.
  float m_ambientModel[3] = {-1, -1, -1};
  float m_ambient[3] = {0, 0, 0};
  float m_diffuse[3] = {0, 0, 0};
  float m_lightColorA[3] = {0, 0, 0}, m_lightColorB[3] = {0, 0, 0};
  float m_textureFactor = 1.f;
  float m_alphaTestValue = 0.f;
  // colour, matrix, texture factor, lights, alpha test value
  bool m_dirty[5] = {false, false, false, false, false};
  uint8 m_highestAttribute = 0;
  uint32 m_enabledArrays = 0xFFFFFFFFu;
  // GL itself starts with an alignment of 4. With that, a packed row of three 24-bit pixels would
  // be read as 12 bytes instead of 9, and the following rows would shift.
  int32 m_unpackAlignment = 1;
};
