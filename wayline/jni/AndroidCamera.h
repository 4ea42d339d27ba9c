// The camera Java owns, as the augmented-reality view sees it: preview frames
// reach the engine through one shared buffer (Java's direct buffer, or one
// the engine makes and hands to Java), with a handshake so that the engine
// never reads a frame while Java writes the next one.
#pragma once
#include <jni.h>

#include <CameraApi.h>

namespace TQ7 {

class CameraManager;
class JNIEngine;

class AndroidCamera : public tq7Api::ICamera {
 public:
  // The largest frame accepted (bytes of luminance).
  enum : int64_t { kLargestFrame = int64_t(1) << 28 };
  AndroidCamera(JNIEngine* engine, CameraManager* manager);
  ~AndroidCamera() override;
  AndroidCamera(const AndroidCamera&) = delete;
  AndroidCamera& operator=(const AndroidCamera&) = delete;

  // tq7Api::ICamera: properties set; no crop; the preview switch; an image
  // can be had; the frame handshake; the view rectangle.
  bool IsRunning() override { return m_propertiesSet; }
  bool IsCropEnabled() override { return false; }
  void EnablePreview(bool on) override;
  bool IsPreviewEnabled() override { return m_buffer != nullptr && m_previewEnabled; }
  const uint8_t* RequestFrame(tq7Api::TCameraFrameInfo& info) override;
  void ReleaseFrame(const uint8_t* frame) override;
  void SetCrop(int32_t left, int32_t top, int32_t width, int32_t height) override;

  void Start();
  void Stop();
  void RestartCamera();
  void SetProperties(int32_t width, int32_t height, int32_t rotation, bool flag, jobject buffer, float v1, float v2,
                     float v3, float v4);
  void SetRotation(int32_t rotation) { m_rotation = rotation; }
  // Java released the camera surface: the buffers go now, or when the
  // engine returns the frame it holds.
  void ReleaseSurface();
  bool CreateCameraBuffer(int32_t width, int32_t height);
  void ReleaseBuffers();

  bool HasBuffer() const { return m_buffer != nullptr; }
  bool IsJavaOwnedBuffer() const { return m_javaOwned; }
  const int32_t* GetViewRectangle() const { return m_view; }

 private:
  void CallVoid(jmethodID method);

  int32_t m_view[4] = {0, 0, 0, 0};
  JNIEngine* m_engine;
  CameraManager* m_manager;
  uint8_t* m_buffer = nullptr;
  int32_t m_width = 0, m_height = 0, m_rotation = 0;
  float m_values[4] = {0, 0, 0, 0};
  jobject m_javaBuffer = nullptr;
  bool m_propertiesSet = false;
  bool m_startRequested = false;
  bool m_frameFree = true;
  bool m_imageWanted = true;
  bool m_previewEnabled = false;
  bool m_releasePending = false;
  bool m_propertiesFlag = true;
  bool m_javaOwned = false;
  jmethodID m_getImage = nullptr, m_start = nullptr, m_stop = nullptr, m_restart = nullptr, m_shared = nullptr,
            m_enablePreview = nullptr;
};

// The engine object's holder of the camera.
class CameraManager {
 public:
  explicit CameraManager(JNIEngine* engine);
  ~CameraManager();
  CameraManager(const CameraManager&) = delete;
  CameraManager& operator=(const CameraManager&) = delete;

  AndroidCamera* GetCamera() const { return m_camera; }
  void SetCameraProperties(int32_t width, int32_t height, int32_t rotation, bool flag, jobject buffer, float v1,
                           float v2, float v3, float v4);
  void SetCameraPreviewRotation(int32_t rotation);
  void ReleaseCameraSurface();
  void SetImageReady() { m_imageReady = true; }
  bool IsImageReady() const { return m_imageReady; }
  void ClearImageReady() { m_imageReady = false; }

 private:
  AndroidCamera* m_camera;
  bool m_imageReady = false;
};

}  // namespace TQ7
