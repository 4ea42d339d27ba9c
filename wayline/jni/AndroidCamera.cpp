/*
 * Bridges the engine's camera interface to static Java methods and runs the whole start-up from a
 * polled call. RequestFrame() first asks Java to start; once SetProperties() has delivered the
 * size, the next call makes the buffer, and later calls ask Java for images and hand them out.
 * CameraManager holds the flag that says Java has filled the buffer; AndroidCamera holds the flags
 * for a frame lent out and an image still to be asked for. A frame returned by RequestFrame() has
 * to come back through ReleaseFrame() before another is given, and a release of the surface in
 * between is put off until then.
 */
#include "AndroidCamera.h"

#include <stdlib.h>

#include "JNIEngine.h"
#include "Log.h"

namespace TQ7 {

AndroidCamera::AndroidCamera(JNIEngine* engine, CameraManager* manager) : m_engine(engine), m_manager(manager) {
  JNIEnv* env = engine ? engine->GetEnv() : nullptr;
  jclass cls = engine ? engine->GetNativeClass() : nullptr;
  // The ids are looked up once here, and each later use tests its id for null, so a method that
  // was not found turns its call into a no-op. The signature has to match the call used: "()Z"
  // goes with CallStaticBooleanMethod().
  m_getImage = JNIEngine::StaticMethod(env, cls, "onGetImageBuffer", "()V");
  m_start = JNIEngine::StaticMethod(env, cls, "onStartCamera", "()Z");
  m_stop = JNIEngine::StaticMethod(env, cls, "onStopCamera", "()V");
  m_restart = JNIEngine::StaticMethod(env, cls, "onRestartCamera", "()V");
  m_shared = JNIEngine::StaticMethod(env, cls, "setSharedBuffer", "(Ljava/lang/Object;)V");
  m_enablePreview = JNIEngine::StaticMethod(env, cls, "enableCameraPreview", "(Z)V");
}

// (The manager releases the buffers first.)
AndroidCamera::~AndroidCamera() {}

void AndroidCamera::CallVoid(jmethodID method) {
  JNIEnv* env = m_engine ? m_engine->GetEnv() : nullptr;
  // A JNIEnv may be used only on the thread it belongs to, hence the thread test. A non-null env
  // also implies a non-null m_engine for the next line.
  if (!method || !env || !JNIEngine::OnEngineThread()) return;
  env->CallStaticVoidMethod(m_engine->GetNativeClass(), method);
  JNIEngine::ClearJavaException(env, "AndroidCamera");
}

void AndroidCamera::Start() {
  // Nothing to do once a buffer exists, the properties have arrived or a request is already
  // waiting for them.
  if (m_buffer || m_propertiesSet || m_startRequested) return;
  JNI_LOG(kLogInfo, "AndroidCamera::Start()");
  JNIEnv* env = m_engine ? m_engine->GetEnv() : nullptr;
  if (!m_start || !env || !JNIEngine::OnEngineThread()) return;
  const jboolean answer = env->CallStaticBooleanMethod(m_engine->GetNativeClass(), m_start);
  // The exception is looked at first, because the returned value means nothing after a throw. A
  // refusal or a throw leaves the flag false, so the next RequestFrame() asks again.
  m_startRequested = !JNIEngine::ClearJavaException(env, "AndroidCamera") && answer == JNI_TRUE;
}

void AndroidCamera::Stop() {
  JNI_LOG(kLogInfo, "AndroidCamera::Stop()");
  CallVoid(m_stop);
}

void AndroidCamera::RestartCamera() {
  JNI_LOG(kLogInfo, "AndroidCamera::RestartCamera()");
  CallVoid(m_restart);
}

void AndroidCamera::EnablePreview(bool on) {
  if (on == m_previewEnabled) return;
  JNIEnv* env = m_engine ? m_engine->GetEnv() : nullptr;
  if (m_enablePreview && env && JNIEngine::OnEngineThread()) {
    env->CallStaticVoidMethod(m_engine->GetNativeClass(), m_enablePreview, jboolean(on ? JNI_TRUE : JNI_FALSE));
    JNIEngine::ClearJavaException(env, "AndroidCamera");
  }
  m_previewEnabled = on;
}

// The rectangle is only stored, as left, top, width, height, for GetViewRectangle();
// IsCropEnabled() stays false whatever is set here.
void AndroidCamera::SetCrop(int32_t left, int32_t top, int32_t width, int32_t height) {
  m_view[0] = left;
  m_view[1] = top;
  m_view[2] = width;
  m_view[3] = height;
}

void AndroidCamera::SetProperties(int32_t width, int32_t height, int32_t rotation, bool flag, jobject buffer, float v1,
                                  float v2, float v3, float v4) {
  JNI_LOG(kLogDebug, "AndroidCamera::SetCameraProperties(): width = %d; height = %d; rotation = %d", width, height,
          rotation);
  m_width = width;
  m_height = height;
  m_rotation = rotation;
  m_values[0] = v1;
  m_values[1] = v2;
  m_values[2] = v3;
  m_values[3] = v4;
  // This opens the way for RequestFrame() to create the buffer. The start request counts as
  // answered, and has to be cleared because RequestFrame() creates nothing while it is set.
  m_propertiesSet = true;
  m_startRequested = false;
  m_frameFree = m_imageWanted = m_previewEnabled = true;
  m_propertiesFlag = flag;
  JNIEnv* env = m_engine ? m_engine->GetEnv() : nullptr;
  if (buffer && env) {
    // An earlier reference is exchanged only while m_buffer is null. Once a buffer is in use,
    // m_buffer may point into the memory of that Java object, so its reference has to stay.
    if (m_javaBuffer && !m_buffer) env->DeleteGlobalRef(m_javaBuffer), m_javaBuffer = nullptr;
    if (!m_javaBuffer) m_javaBuffer = env->NewGlobalRef(buffer);
  }
}

bool AndroidCamera::CreateCameraBuffer(int32_t width, int32_t height) {
  JNI_LOG(kLogDebug, "AndroidCamera::CreateCameraBuffer(%d, %d)", width, height);
  m_width = width;
  m_height = height;
  m_javaOwned = false;
  // Sizes come from Java: a frame the engine can read whole, or none.
  if (width <= 0 || height <= 0 || int64_t(width) * int64_t(height) > kLargestFrame) return false;
  // One byte per pixel: 1920 x 1080 gives 2,073,600 bytes. The factors are widened before
  // multiplying, since 50000 x 50000 would overflow 32 bits and slip past the limit. Below that
  // limit the casts to int in the logs lose nothing.
  const int64_t size = int64_t(width) * int64_t(height);
  JNIEnv* env = m_engine ? m_engine->GetEnv() : nullptr;
  if (!env) return false;
  if (m_javaBuffer) {
    // JNI returns null here for a buffer that is not direct; such a buffer is dropped and the
    // engine makes its own.
    void* address = env->GetDirectBufferAddress(m_javaBuffer);
    // Java's buffer is adopted only when a whole frame fits in it.
    if (address && env->GetDirectBufferCapacity(m_javaBuffer) >= size) {
      // The pointer stays usable only while m_javaBuffer keeps the Java object alive.
      m_buffer = static_cast<uint8_t*>(address);
      m_javaOwned = true;
      JNI_LOG(kLogDebug, "AndroidCamera::CreateCameraBuffer(): use direct buffer");
    } else {
      env->DeleteGlobalRef(m_javaBuffer);
      m_javaBuffer = nullptr;
    }
  }
  if (!m_buffer) {
    m_buffer = static_cast<uint8_t*>(calloc(size_t(size), 1));
    if (!m_buffer) return false;
    // The Java object wraps this memory without copying or owning it, so ReleaseBuffers() still
    // has to free it. The result is a local reference; the global one lets it outlive the current
    // call.
    jobject direct = env->NewDirectByteBuffer(m_buffer, size);
    if (direct) {
      m_javaBuffer = env->NewGlobalRef(direct);
      env->DeleteLocalRef(direct);
      JNI_LOG(kLogDebug, "AndroidCamera::CreateCameraBuffer(): created direct byte buffer with size %d", int(size));
    } else {
      env->ExceptionClear();
      JNI_LOG(kLogError, "AndroidCamera::CreateCameraBuffer(): failed to create direct byte buffer with size %d",
              int(size));
    }
  }
  return true;
}

void AndroidCamera::ReleaseBuffers() {
  JNI_LOG(kLogInfo, "AndroidCamera::ReleaseBuffers()");
  // Only memory from calloc() is freed; an adopted buffer belongs to Java and just loses its
  // reference below. All fields end up null, so a second call does no harm.
  if (m_buffer && !m_javaOwned) {
    JNI_LOG(kLogInfo, "AndroidCamera::ReleaseBuffers(): delete[] yCbCr");
    free(m_buffer);
  }
  m_buffer = nullptr;
  m_javaOwned = false;
  JNIEnv* env = m_engine ? m_engine->GetEnv() : nullptr;
  if (m_javaBuffer && env) env->DeleteGlobalRef(m_javaBuffer);
  m_javaBuffer = nullptr;
  m_releasePending = false;
}

const uint8_t* AndroidCamera::RequestFrame(tq7Api::TCameraFrameInfo& info) {
  if (m_buffer) {
    info.width = uint16_t(m_width);
    info.height = uint16_t(m_height);
    info.rotation = m_rotation;
    info.horizontalAngle = m_values[0];
    info.verticalAngle = m_values[1];
    // One request per frame: the flag comes back only with ReleaseFrame(), ReleaseSurface() or new
    // properties, so polling while Java is still working does not ask again.
    if (m_imageWanted) {
      CallVoid(m_getImage);
      m_imageWanted = false;
    }
    if (!m_manager || !m_manager->IsImageReady() || !m_frameFree) return nullptr;
    m_frameFree = false;
    // Without this the same image would be handed out again after ReleaseFrame().
    m_manager->ClearImageReady();
    return m_buffer;
  }
  if (!m_propertiesSet) {
    if (!m_startRequested) {
      JNIEnv* env = m_engine ? m_engine->GetEnv() : nullptr;
      if (m_start && env && JNIEngine::OnEngineThread()) {
        const jboolean answer = env->CallStaticBooleanMethod(m_engine->GetNativeClass(), m_start);
        m_startRequested = !JNIEngine::ClearJavaException(env, "AndroidCamera") && answer == JNI_TRUE;
      }
    }
    return nullptr;
  }
  if (m_startRequested) return nullptr;
  if (!CreateCameraBuffer(m_width, m_height)) {
    JNI_LOG(kLogError, "CameraManager::GetImageBuffer; could not create camera image buffer");
    return nullptr;
  }
  // Java has to be given only a buffer the engine made; it already knows its own. No frame can
  // exist yet, so this call still returns null.
  if (!m_javaOwned && m_javaBuffer) {
    JNIEnv* env = m_engine->GetEnv();
    if (m_shared && env && JNIEngine::OnEngineThread()) {
      env->CallStaticVoidMethod(m_engine->GetNativeClass(), m_shared, m_javaBuffer);
      JNIEngine::ClearJavaException(env, "AndroidCamera");
    }
  }
  return nullptr;
}

void AndroidCamera::ReleaseFrame(const uint8_t*) {
  // There is a single buffer, so the pointer passed in is not needed. A release that
  // ReleaseSurface() put off is carried out now.
  m_frameFree = m_imageWanted = true;
  if (m_releasePending) ReleaseBuffers();
}

void AndroidCamera::ReleaseSurface() {
  JNI_LOG(kLogInfo, "AndroidCamera::ReleaseCameraBuffer");
  // While the engine holds a frame, freeing the buffer would leave it reading released memory.
  if (m_frameFree)
    ReleaseBuffers();
  else
    m_releasePending = true;
  m_propertiesSet = false;
  m_imageWanted = true;
}

// The camera is built before m_imageReady is initialised; this works because its constructor only
// stores the manager pointer and does not call it.
CameraManager::CameraManager(JNIEngine* engine) : m_camera(new AndroidCamera(engine, this)) {}

CameraManager::~CameraManager() {
  // This may merely mark the release as pending when a frame is still out, so ReleaseBuffers() is
  // called afterwards to free the memory in that case too.
  ReleaseCameraSurface();
  // (The engine's view lets go of the camera before it goes.)
  if (m_camera) m_camera->ReleaseBuffers();
  delete m_camera;
}

void CameraManager::SetCameraProperties(int32_t width, int32_t height, int32_t rotation, bool flag, jobject buffer,
                                        float v1, float v2, float v3, float v4) {
  if (!m_camera) {
    JNI_LOG(kLogError, "CameraManager::SetCameraProperties(): camera is NULL!");
    return;
  }
  m_camera->SetProperties(width, height, rotation, flag, buffer, v1, v2, v3, v4);
}

void CameraManager::SetCameraPreviewRotation(int32_t rotation) {
  if (!m_camera) return;
  JNI_LOG(kLogInfo, "CameraManager::SetCameraPreviewRotation(%d)", rotation);
  JNI_LOG(kLogInfo, "AndroidCamera::SetCameraPreviewRotation(%d)", rotation);
  m_camera->SetRotation(rotation);
}

void CameraManager::ReleaseCameraSurface() {
  if (!m_camera) return;
  // An image announced for the old buffer must not be taken for one in the next buffer.
  m_imageReady = false;
  m_camera->ReleaseSurface();
}

}  // namespace TQ7
