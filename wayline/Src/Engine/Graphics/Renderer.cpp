/*
 * Runs the renderer's start-up, frame end, screenshots, context reset and view switching, and
 * leaves the GL calls to virtual methods of the back end. InitRenderingAPI makes the drawing
 * buffers, then Init takes the scene's GL context and builds what depends on it, ending with the
 * builder thread. SetScreen and SetCameraMatrices fill the matrices; drawing code reads the
 * camera's through pointers that RestoreViewState can aim at another view's arrays. Texture and
 * buffer calls are forwarded to the texture manager, and the loaders return 0xFFFFFFFF when there
 * is none.
 */
#include "Engine/Graphics/Renderer.h"

#include "Engine/Graphics/IScreenOverlays.h"

#include <cmath>
#include <cstring>

#include "Engine/Graphics/Hardware/FontManagerOGL.h"
#include "Engine/Graphics/IScreenOverlays.h"
#include "Engine/Graphics/Hardware/HWBuffer.h"
#include "Engine/Graphics/Hardware/TextureManager.h"
#include "Engine/Graphics/Tessellation.h"
#include "Platform/Logger.h"
#include "Platform/System.h"

namespace {
const wchar kSource[] = u"Engine/Graphics/Renderer";
const uint32 kWorkingBig = 524288, kWorkingSmall = 65536;

// Indexes 6, 7 and 14 to 17 get 64 KiB, the other twelve 512 KiB, so the full set takes 6,684,672
// bytes. Code that fills these arrays must keep to the nSize of the one it uses.
bool IsSmallWorkingBuffer(int32 i) { return i == 6 || i == 7 || (i >= 14 && i <= 17); }

// In a 4x4 array the diagonal is at 0, 5, 10 and 15, the multiples of 5.
void Identity(float* m) {
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.f : 0.f;
}
}  // namespace

CRenderer::CRenderer(CSceneMgr* scene) : m_pScene(scene) {
  Identity(m_screenMatrix);
  Identity(m_projection);
  Identity(m_modelView);
  Identity(m_alternate);
  m_pProjection = m_projection;
  m_pModelView = m_modelView;
  m_pAlternate = m_alternate;
  // Five blocks of 8 KiB, growing by at least 1 KiB, more made on demand
  // (without memory the pool hands out nothing and the borrowers do without).
  m_bufferPool.Init(5, 8192, 1024, 1);
}

CRenderer::~CRenderer() {
  // The worker may still fill the build arrays.
  StopVBOThread(m_vboThread);
  delete m_pFontMgr;
  delete m_pTextureMgr;
  delete m_pExtensions;
  delete m_pHWBuffers[0];
  delete m_pHWBuffers[1];
  TQ7Free(m_pScratch);
  TQ7Free(m_pWideLine);
  // Init keeps this array only when all 18 buffers were allocated, so a non-null m_pWorking means
  // a complete set.
  if (m_pWorking) {
    for (int32 i = 0; i < 18; ++i) TQ7Free(m_pWorking[i].pData);
    TQ7Free(m_pWorking);
  }
  delete m_pBlockPool;
}

// Both limits are inclusive and one bad axis rejects the pair: with (320, 0)
// AdjustOnScreenResolution replaces both values, not just the zero.
bool CRenderer::IsValidDPI(int32 dpiX, int32 dpiY) {
  return dpiX >= 86 && dpiX <= 1000 && dpiY >= 86 && dpiY <= 1000;
}

// The flag makes the first step run once until ReleaseDrawingBuffers clears it. Init runs on every
// call and skips the objects that already exist.
bool CRenderer::InitRenderingAPI() {
  if (!(m_renderFlags & RF_DrawingBuffers)) {
    if (!CreateDrawingBuffers()) {
      TQ7_LOG(TQ7_LOG_ERROR, "Creation of the drawing buffers failed!");
      return false;
    }
    m_renderFlags |= RF_DrawingBuffers;
  }
  return Init();
}

// The block pool is made last and so marks a finished run. If a hardware buffer fails first, the
// next call repeats the set-up and keeps the buffers already created.
bool CRenderer::CreateDrawingBuffers() {
  if (!m_pScene || m_pBlockPool) return true;
  m_textPos[0] = m_textPos[1] = 0;
  m_penWidth = 1;
  std::memset(m_color, 0, 4);
  m_fontRecord[1] = 8;   // size
  m_fontRecord[2] = 0;   // style
  m_fontRecord[3] = 1;   // horizontal alignment
  m_fontRecord[4] = 8;   // vertical alignment
  m_fontRecord[5] = -1;  // outline colour 0xFFFFFFFF
  m_fontDirty = true;
  if (m_pFontMgr) m_pFontMgr->GetFontRenderer().SetFont(8, tq7PFontRenderer::fsRegular);
  // This reads m_viewportSize, so SetScreen has to come first for the metres per pixel to match
  // the real screen.
  AdjustOnScreenResolution();
  for (int32 i = 0; i < 2; ++i) {
    if (!m_pHWBuffers[i]) m_pHWBuffers[i] = new CHWBuffer(this);
    if (!m_pHWBuffers[i] || m_pHWBuffers[i]->Init() != 1) return false;
  }
  // The block pool: five 8 KB blocks, grown in 1 KB steps.
  m_pBlockPool = new TIndexedBlockPool(5, 8192, 1024);
  if (m_pBlockPool && !m_pBlockPool->IsValid()) {
    delete m_pBlockPool;
    m_pBlockPool = nullptr;
  }
  return m_pBlockPool != nullptr;
}

// The steps form a chain: the first failure sets code, the later steps test it and are skipped,
// and the number is reported through TQ7_RAISE and HandleHWError. A repeated call keeps existing
// objects but runs the shader and environment steps again.
bool CRenderer::Init() {
  int32 code = 0;
  tq7Api::IOpenGLContext* ctx = m_pScene ? m_pScene->GetGLContext() : nullptr;
  if (!ctx) {
    // Codes 1 to 3 tell apart a missing context, one that could not be created and one that exists
    // but could not be made current. A current context must come first, because the extension list
    // and the shaders depend on it.
    code = 1;
  } else if (ctx->IsCreated()) {
    if (!ctx->MakeCurrent()) code = 3;
  } else if (!ctx->Create(0)) {
    code = 2;
  }
  if (!code && !m_pExtensions) {
    m_pExtensions = new TExtensions();
    if (!m_pExtensions) code = 4;
    else DetectExtensions();
  }
  // RegisterObserver may have created the manager already; it is kept, as it holds the observers
  // registered so far.
  if (!code && !m_pTextureMgr) {
    m_pTextureMgr = new CTextureManager(this);
    if (!m_pTextureMgr) code = 5;
  }
  if (!code && !InitShader()) code = 6;
  if (!code && !SetDefaultEnvironment()) code = 7;
  if (!code) {
    const int32 r = InitFontRenderer();
    if (r == 2) code = 9;
    else if (r == 1) code = 8;
  }
  if (!code && !m_pTessellator) {
    m_pTessellator = new CTessellator();
    if (!m_pTessellator) code = 10;
    else m_pTessellator->SetDisabled(1);
  }
  // On the first run the working buffers and the builder thread do not exist yet, so an override
  // of PostInit must not count on them.
  if (!code) PostInit();
  if (!code && !m_pWorking) {
    m_pWorking = static_cast<TWorkingBuffer*>(TQ7Alloc(18 * sizeof(TWorkingBuffer)));
    if (!m_pWorking) {
      code = 11;
    } else {
      // Zeroed first because a failure part way frees all 18 entries: if the fifth allocation
      // fails, entries 5 to 17 must hold null and not garbage.
      std::memset(m_pWorking, 0, 18 * sizeof(TWorkingBuffer));
      for (int32 i = 0; i < 18 && !code; ++i) {
        TWorkingBuffer& w = m_pWorking[i];
        w.bSmall = IsSmallWorkingBuffer(i);
        w.nSize = w.bSmall ? kWorkingSmall : kWorkingBig;
        w.pData = TQ7Alloc(w.nSize);
        if (!w.pData) code = 11;
      }
      if (code) {
        for (int32 i = 0; i < 18; ++i) TQ7Free(m_pWorking[i].pData);
        TQ7Free(m_pWorking);
        m_pWorking = nullptr;
      }
    }
  }
  // The thread fills the working buffers, so it starts only once they are all there. The pThread
  // test keeps a second Init from starting another one.
  if (!code && !m_vboThread.pThread && !StartVBOThread(m_vboThread)) code = 12;
  m_cullModes[0] = m_cullModes[1] = 1;
  if (code) {
    TQ7_RAISE(31, code, kSource);
    HandleHWError(u"InitializeDefault: Failed HW initialization.", code);
    return false;
  }
  TQ7_LOG(TQ7_LOG_DEBUG, "HW initialization ... done!");
  return true;
}

// Splits the driver's list at spaces and sets bit i for the name at index i. The mask is cleared
// first, so bits added with SetExtensionSupported are lost when this runs again.
void CRenderer::DetectExtensions() {
  static const char* const kNames[7] = {
      "GL_OES_compressed_ETC1_RGB8_texture", "GL_OES_compressed_paletted_texture", "GL_OES_mapbuffer",
      "GL_OES_texture_half_float", "GL_OES_vertex_array_object", "GL_IMG_texture_compression_pvrtc", "XXXX"};
  if (!m_pExtensions) return;
  for (int32 i = 0; i < 7; ++i) m_pExtensions->names[i].Assign(kNames[i]);
  m_pExtensions->mask = 0;
  const char* list = GetExtensionString();
  if (!list) return;
  const char* p = list;
  while (*p) {
    while (*p == ' ') ++p;
    const char* start = p;
    while (*p && *p != ' ') ++p;
    size_t len = size_t(p - start);
    if (!len) continue;
    for (int32 i = 0; i < 7; ++i) {
      const char* name = m_pExtensions->names[i];
      // The lengths must agree as well, or a longer extension name that merely begins with one of
      // ours would count as a match. Case is ignored.
      if (std::strlen(name) == len && strncasecmp(name, start, len) == 0) m_pExtensions->mask |= 1u << i;
    }
  }
}

bool CRenderer::IsExtensionSupported(int32 index) const {
  // The range check keeps the shift below the 32 bits of the mask, where its result would be
  // undefined. Indexes above 6 have no name in the table and can only be set by
  // SetExtensionSupported.
  return m_pExtensions && index >= 0 && index < 32 && (m_pExtensions->mask >> index & 1u);
}

void CRenderer::SetExtensionSupported(int32 index) {
  if (m_pExtensions && index >= 0 && index < 32) m_pExtensions->mask |= 1u << index;
}

uint32 CRenderer::GetExtensionMask() const { return m_pExtensions ? m_pExtensions->mask : 0; }

// The low two bits give quarter turns, so a rotation of 5 counts as 1. Without a map service the
// screen is unturned.
int32 CRenderer::GetScreenOrientation() const {
  CMapService* service = m_pScene ? m_pScene->GetCurrentMapService() : nullptr;
  return service ? (service->GetScreenRotation() & 3) : 0;
}

// The matrix is stored by columns, so changing the x and y entries of each column turns the
// clip-space result. With orientation 1, (x, y) becomes (y, -x): the corner (-1, 1) moves to (1,
// 1). x and y are copied first because both entries are overwritten.
void CRenderer::ApplyOrientation(float* m, int32 orientation) {
  for (int32 c = 0; c < 4; ++c) {
    float x = m[4 * c], y = m[4 * c + 1];
    switch (orientation) {
      case 1: m[4 * c] = y; m[4 * c + 1] = -x; break;
      case 2: m[4 * c] = -x; m[4 * c + 1] = -y; break;
      case 3: m[4 * c] = -y; m[4 * c + 1] = x; break;
      default: break;
    }
  }
}

// A zero width or height counts as 1 to avoid a division by zero. On 800 x 480 the pixel (400,
// 240) maps to (0, 0). The orientation is built in, so a changed map rotation takes effect only
// when the matrix is built again.
void CRenderer::BuildScreenMatrix(int32 width, int32 height) {
  // Orthographic over (0, width) x (0, height), y downwards, z negated:
  // pixel (0, 0) is clip (-1, 1), (width, height) is (1, -1).
  float w = width ? float(width) : 1.f, h = height ? float(height) : 1.f;
  Identity(m_screenMatrix);
  m_screenMatrix[0] = 2.f / w;
  m_screenMatrix[5] = -2.f / h;
  m_screenMatrix[10] = -1.f;
  m_screenMatrix[12] = -1.f;
  m_screenMatrix[13] = 1.f;
  m_screenMatrix[15] = 1.f;
  ApplyOrientation(m_screenMatrix, GetScreenOrientation());
}

// The offset x, y goes into m_viewport only; the view rectangle and the labels' screen rectangle
// start at (0, 0). The display scales are not recomputed here, that is left to
// AdjustOnScreenResolution.
void CRenderer::SetScreen(int32 x, int32 y, int32 physicalWidth, int32 physicalHeight, int32 width, int32 height) {
  m_viewRect = recti(0, 0, width, height);
  m_viewportSize[0] = width;
  m_viewportSize[1] = height;
  m_viewport[0] = x;
  m_viewport[1] = y;
  m_viewport[2] = width;
  m_viewport[3] = height;
  m_physicalSize[0] = physicalWidth;
  m_physicalSize[1] = physicalHeight;
  BuildScreenMatrix(width, height);
  if (C3DCamera* cam = Camera()) cam->SetPhysicalSize(physicalWidth, physicalHeight);
  if (m_pScene && m_pScene->GetLabelMgr()) m_pScene->GetLabelMgr()->SetScreenRect(recti(0, 0, width, height));
}

// The input is stored by rows and the result by columns, with some signs changed on the way: p[3]
// ends up as -p[3] in m_projection[12]. The third row of the projection is negated in its first
// two columns only, so p[8] changes sign and p[10] does not. Without an alternate matrix the
// previous one stays.
void CRenderer::SetCameraMatrices(const float* p, const float* m, const float* a) {
  for (int32 c = 0; c < 4; ++c) {
    m_projection[4 * c] = -p[c];
    m_projection[4 * c + 1] = p[4 + c];
    m_projection[4 * c + 2] = c >= 2 ? p[8 + c] : -p[8 + c];
    m_projection[4 * c + 3] = p[12 + c];
    m_modelView[4 * c] = -m[c];
    m_modelView[4 * c + 1] = m[4 + c];
    m_modelView[4 * c + 2] = -m[8 + c];
    m_modelView[4 * c + 3] = m[12 + c];
    if (a) {
      m_alternate[4 * c] = -a[c];
      m_alternate[4 * c + 1] = a[4 + c];
      m_alternate[4 * c + 2] = -a[8 + c];
      m_alternate[4 * c + 3] = a[12 + c];
    }
  }
  // Only the projection is turned, since the orientation applies to the final clip coordinates;
  // turning the model view as well would rotate the picture twice.
  ApplyOrientation(m_projection, GetScreenOrientation());
  // RestoreViewState may have left these pointers on a view's own arrays, so they are set back to
  // the matrices just filled.
  m_pProjection = m_projection;
  m_pModelView = m_modelView;
  m_pAlternate = m_alternate;
  m_renderFlags |= RF_MatricesChanged;
}

// Derives the scales from the DPI and the viewport height. Without a scene or context it changes
// nothing and still returns true.
bool CRenderer::AdjustOnScreenResolution() {
  if (!m_pScene || !m_pScene->GetGLContext()) return true;
  int32 dpiX = m_pScene->GetDpiX(), dpiY = m_pScene->GetDpiY();
  // A DPI pair outside the plausible range (0 from a broken device report)
  // would divide by zero below: such devices count as 160 DPI.
  if (!IsValidDPI(dpiX, dpiY)) dpiX = dpiY = 160;
  const int32 width = m_viewportSize[0], height = m_viewportSize[1];
  // Pixels over DPI gives inches, times 25.4 millimetres. 1920 pixels at 320 DPI are 152 mm after
  // truncation; 1920 / 152 gives 12 whole pixels per mm, so m_metersPerPixel is 1/12000, while
  // m_pixelsPerMm keeps the exact 12.6.
  const int32 sizeX = int32(double(width) / dpiX * 2.54 * 10);
  int32 sizeY = int32(double(height) / dpiY * 2.54 * 10);
  // A height of 0, before SetScreen, would otherwise divide by zero here and in m_metersPerPixel.
  if (sizeY < 1) sizeY = 1;
  const float hs = float(dpiX) * 10.f / 140.f;
  const float vs = std::fmin(hs, float(dpiY) * 10.f / 140.f);
  int32 pixelsPerMmInt = height / sizeY;
  if (pixelsPerMmInt < 1) pixelsPerMmInt = 1;
  m_metersPerPixel = 1.0 / (1000.0 * pixelsPerMmInt);
  m_verticalDpi = dpiY;
  m_pixelsPerMm = float(dpiY) / 25.4f;
  // The smaller DPI decides, rounded to a tenth and at least 1: 320 DPI gives 22.86, rounded to
  // 23, so 2.3.
  float s = std::round(vs) / 10.f;
  if (s < 1.f) s = 1.f;
  m_hScale = m_vScale = m_scale3 = s;
  m_scale4 = 1.f;
  static const float kSteps[8] = {1.1f, 1.3f, 1.5f, 1.8f, 2.0f, 2.3f, 2.5f, 2.8f};
  static const float kDensity[9] = {1.0f, 1.1f, 1.3f, 1.5f, 1.8f, 2.0f, 2.3f, 2.5f, 3.0f};
  // Finds the first step that is not below s. kDensity has one entry more than kSteps for values
  // above the last step: 2.3 stops at k = 5 with density 2.0, while 3.4 runs to k = 8 with 3.0.
  int32 k = 0;
  while (k < 8 && s > kSteps[k]) ++k;
  m_density = kDensity[k];
  if (m_pScene->GetLabelMgr()) m_pScene->GetLabelMgr()->SetPoiMetrics(50.0f, 86.0f, 46, 60, 24, 24);
  if (IScreenOverlays* overlays = m_pScene->GetScreenOverlays()) overlays->SetCursorScale(m_hScale, m_vScale);
  TQ7_LOG(TQ7_LOG_INFO, "Display data :");
  TQ7_LOG(TQ7_LOG_INFO, "Display H, V size ( mm ): %d, %d", sizeX, sizeY);
  TQ7_LOG(TQ7_LOG_INFO, "Display H, V res ( pixels ): %d, %d", width, height);
  TQ7_LOG(TQ7_LOG_INFO, "Display H, V DPI : %d, %d", dpiX, dpiY);
  TQ7_LOG(TQ7_LOG_INFO, "H, V scale factor : %f, %f", double(m_hScale), double(m_vScale));
  TQ7_LOG(TQ7_LOG_INFO, "Font & images scale factor : %f", double(m_density));
  return true;
}

// Only the flag and the fonts go. The hardware buffers and the block pool stay until the
// destructor and are reused by the next InitRenderingAPI.
void CRenderer::ReleaseDrawingBuffers() {
  m_renderFlags &= ~RF_DrawingBuffers;
  if (m_pFontMgr) m_pFontMgr->UnloadFonts();
}

int32 CRenderer::InitFontRenderer() {
  int32 r = 0;
  if (!m_pFontMgr) {
    m_pFontMgr = new CFontManagerHW();
    if (!m_pFontMgr) r = 1;
    else if (!m_pFontMgr->Init(this)) r = m_pFontMgr->OutOfMemory() ? 1 : 2;
  } else if (m_pFontMgr->NeedsReload()) {
    if (!m_pFontMgr->Init(this)) r = m_pFontMgr->OutOfMemory() ? 1 : 2;
  }
  // Set even after a failure, so that the font is applied again before it is next used.
  m_fontDirty = true;
  return r;
}

void CRenderer::ReleaseFontRenderer() {
  if (m_pFontMgr) m_pFontMgr->ReleaseFonts();
}

bool CRenderer::MakeCurrent() {
  tq7Api::IOpenGLContext* ctx = m_pScene ? m_pScene->GetGLContext() : nullptr;
  if (!ctx) {
    TQ7_LOG(TQ7_LOG_ERROR, "No OpenGL Context");
    return false;
  }
  if (!ctx->MakeCurrent()) {
    TQ7_LOG(TQ7_LOG_ERROR, "Can't MakeCurrent");
    return false;
  }
  return true;
}

// A GL error found at either check ends the frame without SwapBuffers. If that happens before the
// pixels are read, m_screenshotResult keeps the -1 from BeginScreenshot.
void CRenderer::EndFrame() {
  m_glMessage.Assign(u"EndFrame() start");
  if (CheckError(m_glMessage) != 0) {
    TQ7_RAISE(31, 1, kSource);
    HandleHWError(u"EndFrame(): failed.", 1);
    return;
  }
  tq7Api::IOpenGLContext* ctx = m_pScene ? m_pScene->GetGLContext() : nullptr;
  if (!ctx) {
    TQ7_LOG(TQ7_LOG_ERROR, "No OpenGL Context");
    return;
  }
  Set2DMode(true);
  m_pScene->DrawScreenLayer(m_screenshotPending);
  Set2DMode(false);
  // Read after the screen layer, so that the picture includes it, and before the swap, after which
  // the back buffer's contents are no longer defined.
  if (m_screenshotPending) m_screenshotResult = ReadScreenshot();
  m_glMessage.Assign(u"EndFrame() end");
  if (CheckError(m_glMessage) != 0) {
    TQ7_RAISE(31, 2, kSource);
    HandleHWError(u"EndFrame(): failed.", 2);
    return;
  }
  if (m_pTextureMgr) m_pTextureMgr->Statistics();
  ctx->SwapBuffers();
}

int32 CRenderer::SaveScreenshot(const wchar* fileName, const recti& rect, bool flag, int32* tilesInViewStatus) {
  const int32 refused = BeginScreenshot(fileName, rect);
  if (refused != 0) return refused;
  BeginFrame();
  if (m_pScene) m_pScene->DrawScene();
  EndFrame();
  return EndScreenshot(flag, tilesInViewStatus);
}

int32 CRenderer::BeginScreenshot(const wchar* fileName, const recti& rect) {
  int32 w = m_viewportSize[0], h = m_viewportSize[1];
  // With a quarter turn the user's width is the viewport's height, and the rectangle is given in
  // the user's orientation.
  if (GetScreenOrientation() & 1) { int32 t = w; w = h; h = t; }
  recti r = rect;
  r.Normalize();
  if (r.left < 0) r.left = 0;
  if (r.top < 0) r.top = 0;
  // A right or bottom edge of 0 means up to the screen's edge: (0, 0, 0, 0) on 800 x 480 takes the
  // whole screen, and a right edge of 900 is cut to 800.
  if (r.right == 0 || r.right > w) r.right = w;
  if (r.bottom == 0 || r.bottom > h) r.bottom = h;
  if (r.right <= r.left || r.bottom <= r.top) return -15;
  m_screenshotRect = r;
  TQ7_ASSERT_TEXT(fileName != nullptr, "pszStr != NULL");
  if (!fileName || !m_screenshotFile.Assign(fileName)) return -14;
  m_screenshotPending = true;
  // Stands for not read yet; EndFrame replaces it with the result of ReadScreenshot.
  m_screenshotResult = -1;
  return 0;
}

int32 CRenderer::EndScreenshot(bool flag, int32* tilesInViewStatus) {
  int32 status = 0;
  if (CMapService* service = m_pScene ? m_pScene->GetCurrentMapService() : nullptr)
    status = service->GetTilesInViewStatus(flag);
  if (tilesInViewStatus) *tilesInViewStatus = status;
  TQ7_LOG(TQ7_LOG_DEBUG, "SaveScreenshot - TilesInViewStatus = %d", status);
  // Must be cleared here, or each following frame would read its pixels again.
  m_screenshotPending = false;
  return m_screenshotResult;
}

bool CRenderer::ResetContext() {
  TQ7_LOG(TQ7_LOG_DEBUG, "ResetContext: OpenGL context reset! ");
  const bool current = MakeCurrent();
  if (!current) TQ7_LOG(TQ7_LOG_ERROR, "ResetContext failed because MakeCurrent failed! ");
  if (!m_pTextureMgr) return true;
  // The manager's notification and the city models come first, then the textures are released.
  // Pending objects are deleted only with a current context, because GL calls need one; otherwise
  // they are just dropped. The result is true even if MakeCurrent failed.
  m_pTextureMgr->NotifyContextReset();
  if (m_pScene) m_pScene->ResetCityModels();
  m_pTextureMgr->ReleaseAll();
  if (current) m_pTextureMgr->ReleasePendingObjects();
  else m_pTextureMgr->DiscardPendingObjects();
  OnContextLost();
  return true;
}

void CRenderer::RegisterObserver(IOpenGLStatus* observer) {
  // Lets observers register before Init has run; Init then keeps this manager.
  if (!m_pTextureMgr) m_pTextureMgr = new CTextureManager(this);
  if (!m_pTextureMgr) {
    TQ7_LOG(TQ7_LOG_ERROR, "RegisterObserver failed m_pTextureMgr == NULL!");
    return;
  }
  m_pTextureMgr->RegisterObserver(observer);
}

void CRenderer::UnregisterObserver(IOpenGLStatus* observer) {
  if (m_pTextureMgr) m_pTextureMgr->UnregisterObserver(observer);
}

uint32 CRenderer::LoadTexture(const TTextureParam& param, const uint8* pixels, ETextureOwner owner) {
  return m_pTextureMgr ? m_pTextureMgr->LoadTexture(param, pixels, owner, 0) : 0xFFFFFFFFu;
}
uint32 CRenderer::LoadTextureFromFile(const tq7PWString& fileName, EImageFileType type, uint32 bitsPerPixel,
                                      const TTextureParam& param, ETextureOwner owner) {
  return m_pTextureMgr ? m_pTextureMgr->LoadTextureFromFile(fileName, type, bitsPerPixel, param, owner) : 0xFFFFFFFFu;
}
uint32 CRenderer::LoadTextureFromStream(tq7PStream& stream, EImageFileType type, uint32 bitsPerPixel,
                                        const TTextureParam& param, ETextureOwner owner) {
  return m_pTextureMgr ? m_pTextureMgr->LoadTextureFromStream(stream, type, bitsPerPixel, param, owner) : 0xFFFFFFFFu;
}
uint32 CRenderer::LoadTextureFromOffscreen(const tq7POffscreen& bitmap, const TTextureParam& param,
                                           ETextureOwner owner) {
  return m_pTextureMgr ? m_pTextureMgr->LoadTextureFromOffscreen(bitmap, param, owner) : 0xFFFFFFFFu;
}
bool CRenderer::DeleteTexture(uint32& id) {
  // The lock covers both the queuing and the clearing of id, so threads deleting textures through
  // here take turns. The manager must see the id before it is overwritten.
  tq7PAutoLock lock(m_lock);
  if (!m_pTextureMgr) return false;
  const bool queued = m_pTextureMgr->DeleteTexture(id);
  // The caller's name is no longer a texture.
  id = 0xFFFFFFFFu;
  return queued;
}
void CRenderer::SetActiveTexture(uint32 id) {
  if (m_pTextureMgr) m_pTextureMgr->SetActiveTexture(id);
}
uint32 CRenderer::LoadVBO(EVBOType type, void* data, uint32 size, ETextureOwner owner) {
  return m_pTextureMgr ? m_pTextureMgr->LoadVBO(type, data, size, owner) : 0xFFFFFFFFu;
}
bool CRenderer::DeleteVBO(uint32& id) { return m_pTextureMgr ? m_pTextureMgr->DeleteVBO(id) : false; }
void CRenderer::SetActiveVertexBuffer(uint32 id) {
  if (m_pTextureMgr) m_pTextureMgr->SetActiveVertexBuffer(id);
}
void CRenderer::SetActiveIndexBuffer(uint32 id) {
  if (m_pTextureMgr) m_pTextureMgr->SetActiveIndexBuffer(id);
}
void CRenderer::ResetActiveVertexBuffer() {
  if (m_pTextureMgr) m_pTextureMgr->ResetActiveVertexBuffer();
}
void CRenderer::ResetActiveIndexBuffer() {
  if (m_pTextureMgr) m_pTextureMgr->ResetActiveIndexBuffer();
}

// 1 asks for the physical size and any other value for the viewport size. Both start at (0, 0),
// whatever offset SetScreen was given.
void CRenderer::GetScreenRect(recti& out, int32 which) const {
  if (which == 1) out = recti(0, 0, m_physicalSize[0], m_physicalSize[1]);
  else out = recti(0, 0, m_viewportSize[0], m_viewportSize[1]);
}

// The kind decides what value points to: a uint32 colour for 7, an int32 width for 4. It is read
// unchecked for these two and ignored for other kinds.
void CRenderer::SetParameter(int32 kind, const void* value) {
  if (kind == 7) SetColor(*static_cast<const uint32*>(value), true);
  else if (kind == 4) SetPenWidth(*static_cast<const int32*>(value));
}

void CRenderer::InvalidateView() {
  m_viewCounters[0] = m_viewCounters[1] = 0;
  if (m_pScene) m_pScene->UpdateMapCentreDefault(false);
}

// Rounds each side up to a power of two, with 4096 as the ceiling: 300 becomes 512, but 5000
// becomes 4096, less than was asked for. If either side is 0, both are returned unchanged.
void CRenderer::RoundTextureSize(int32 w, int32 h, int32& outW, int32& outH) {
  outW = w;
  outH = h;
  if (w == 0 || h == 0) return;
  auto up = [](int32 v) {
    int32 p = 1;
    while (p < v && p < 4096) p <<= 1;
    return p;
  };
  outW = up(w);
  outH = up(h);
}

// Makes room for three floats a vertex. The buffer only grows, and growing loses its contents and
// moves it, so fetch m_pScratch after this call. A negative count turns into a huge unsigned size
// and is refused, and a failed allocation resets the size so that the next call tries again.
bool CRenderer::EnsureScratch(int32 nVertices) {
  const uint64 need = uint64(nVertices) * 12;
  if (need > 0xFFFFFFFFull) return false;
  if (need <= m_scratchBytes) return true;
  TQ7Free(m_pScratch);
  m_pScratch = static_cast<float*>(TQ7Alloc(uint32(need)));
  m_scratchBytes = m_pScratch ? uint32(need) : 0;
  return m_pScratch != nullptr;
}

// The camera matrices are not copied: the view state has its own, and RestoreViewState uses those.
void CRenderer::SaveViewState(TEngineViewState& v) const {
  v.viewRect = m_viewRect;
  std::memcpy(v.viewportSize, m_viewportSize, sizeof v.viewportSize);
  std::memcpy(v.viewport, m_viewport, sizeof v.viewport);
  std::memcpy(v.physicalSize, m_physicalSize, sizeof v.physicalSize);
  std::memcpy(v.screenMatrix, m_screenMatrix, sizeof v.screenMatrix);
  v.pCamera = Camera();
  v.penWidth = m_penWidth;
  std::memcpy(v.color, m_color, 4);
  std::memcpy(v.appliedColor, m_appliedColor, 4);
  v.appliedStale = m_appliedStale;
  std::memcpy(v.fontRecord, m_fontRecord, sizeof v.fontRecord);
}

void CRenderer::RestoreViewState(TEngineViewState& v) {
  m_viewRect = v.viewRect;
  std::memcpy(m_viewportSize, v.viewportSize, sizeof m_viewportSize);
  std::memcpy(m_viewport, v.viewport, sizeof m_viewport);
  std::memcpy(m_physicalSize, v.physicalSize, sizeof m_physicalSize);
  std::memcpy(m_screenMatrix, v.screenMatrix, sizeof m_screenMatrix);
  if (m_pScene && v.pCamera) m_pScene->SetCamera(v.pCamera);
  m_penWidth = v.penWidth;
  std::memcpy(m_color, v.color, 4);
  std::memcpy(m_appliedColor, v.appliedColor, 4);
  m_appliedStale = v.appliedStale;
  std::memcpy(m_fontRecord, v.fontRecord, sizeof m_fontRecord);
  m_fontDirty = true;
  // These now point into v, so v must stay alive until SetCameraMatrices or another restore moves
  // them.
  m_pProjection = v.projection;
  m_pModelView = v.modelView;
  m_pAlternate = v.alternate;
  bool identity = true;
  // A new view state starts with an identity projection, so one within 0.00001 of it counts as not
  // set yet and does not mark the matrices as changed.
  for (int32 i = 0; i < 16 && identity; ++i) identity = std::fabs(v.projection[i] - ((i % 5 == 0) ? 1.f : 0.f)) <= 1e-5f;
  if ((m_renderFlags & RF_DrawingBuffers) && !identity) m_renderFlags |= RF_MatricesChanged;
}

void CRenderer::InitViewState(TEngineViewState& v, int32 width, int32 height) const {
  v.viewRect = recti(0, 0, width, height);
  std::memcpy(v.screenMatrix, m_screenMatrix, sizeof v.screenMatrix);
  v.viewportSize[0] = width;
  v.viewportSize[1] = height;
  v.viewport[0] = v.viewport[1] = 0;
  v.viewport[2] = width;
  v.viewport[3] = height;
  v.pCamera = Camera();
  // The label manager keeps the address of v, so ReleaseViewState has to be called before v goes
  // away.
  if (m_pScene && m_pScene->GetLabelMgr()) m_pScene->GetLabelMgr()->m_pView = &v;
}

void CRenderer::ReleaseViewState() {
  if (m_pScene && m_pScene->GetLabelMgr()) m_pScene->GetLabelMgr()->m_pView = nullptr;
}
