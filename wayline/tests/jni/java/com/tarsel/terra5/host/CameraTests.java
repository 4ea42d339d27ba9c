package com.tarsel.terra5.host;

import com.tarsel.terra5.engine.Native;
import java.nio.ByteBuffer;
import java.util.Arrays;
import java.util.List;

/** Camera frames Java writes into the shared buffer reach the augmented-reality view. */
final class CameraTests {
  private CameraTests() {}

  static List<String> cameraCalls() {
    List<String> out = new java.util.ArrayList<>();
    for (String c : BridgeTests.callNames())
      if (c.startsWith("on") && c.contains("Camera") || c.startsWith("onGetImageBuffer") || c.startsWith("setSharedBuffer")
          || c.startsWith("enableCameraPreview"))
        out.add(c);
    return out;
  }

  static byte[] ramp(int n, int start) {
    byte[] b = new byte[n];
    for (int i = 0; i < n; ++i) b[i] = (byte) (start + i);
    return b;
  }

  static void framesReachTheAugmentedRealityView() throws Exception {
    DeviceSourceTests.startEngine();
    BridgeTests.check(HostCamera.viewHoldsJavasCamera(), "the view and the screen hold Java's camera");
    ScriptedHost.clearCalls();
    ScriptedHost.answer("onStartCamera", true);
    // Before any properties: Java is asked to start once.
    BridgeTests.equal(null, HostCamera.request(), "no frame before properties");
    BridgeTests.equal(null, HostCamera.request(), "still none");
    HostCamera.startFromScreen();
    BridgeTests.equal(List.of("onStartCamera()"), cameraCalls(), "one start");

    // Properties without a buffer of Java's: the engine makes one and hands it over.
    ScriptedHost.clearCalls();
    int w = 64, h = 48;
    Native.JNISetCameraProperties(w, h, 90, true, null, 60.5f, 45.25f, 1f, 2f);
    BridgeTests.equal(null, HostCamera.request(), "the first request makes the buffer");
    BridgeTests.equal(List.of("setSharedBuffer(buffer)"), cameraCalls(), "the buffer to Java");
    ByteBuffer shared = (ByteBuffer) ScriptedHost.sharedBuffer;
    BridgeTests.check(shared.isDirect(), "a direct buffer");
    BridgeTests.equal(w * h, shared.capacity(), "a frame's luminance");
    ScriptedHost.clearCalls();
    BridgeTests.equal(null, HostCamera.request(), "no image yet");
    BridgeTests.equal(List.of("onGetImageBuffer()"), cameraCalls(), "the next image asked for");
    // Java writes a ramp and signals it.
    byte[] first = ramp(w * h, 7);
    shared.clear();
    shared.put(first);
    Native.JNIEngineSetCanUseCameraImageBuffer();
    byte[] got = HostCamera.request();
    BridgeTests.check(Arrays.equals(first, got), "the ramp byte for byte");
    BridgeTests.equal("64 48 90 60.5 45.25", HostCamera.info(), "the frame's description");
    // Held by the engine: another image ready gives nothing until released.
    Native.JNIEngineSetCanUseCameraImageBuffer();
    BridgeTests.equal(null, HostCamera.request(), "the frame is held");
    HostCamera.release();
    ScriptedHost.clearCalls();
    Native.JNIEngineSetCanUseCameraImageBuffer();
    BridgeTests.check(HostCamera.request() != null, "the next frame after the release");
    BridgeTests.equal(List.of("onGetImageBuffer()"), cameraCalls(), "asked again after the release");

    // The preview: Java hears of a change only.
    ScriptedHost.clearCalls();
    HostCamera.enablePreview(true);
    HostCamera.enablePreview(false);
    HostCamera.enablePreview(false);
    BridgeTests.equal(List.of("enableCameraPreview(false)"), cameraCalls(), "preview changes");
    BridgeTests.equal(false, HostCamera.imageAvailable(), "no image without preview");
    HostCamera.enablePreview(true);
    BridgeTests.equal(true, HostCamera.imageAvailable(), "image with preview and buffer");

    // The surface goes while the engine holds a frame: the buffer stays until the release.
    Native.JNIReleaseCamSurface();
    BridgeTests.equal(true, HostCamera.hasBuffer(), "kept while held");
    HostCamera.release();
    BridgeTests.equal(false, HostCamera.hasBuffer(), "released with the frame");
    Native.JNIUninitializePlatform();
  }

  static void javasBufferIsAdoptedOnlyWhenAFrameFits() throws Exception {
    DeviceSourceTests.startEngine();
    int w = 32, h = 16;
    // Too small for a frame: the engine makes its own.
    ByteBuffer small = ByteBuffer.allocateDirect(w * h - 1);
    ScriptedHost.clearCalls();
    Native.JNISetCameraProperties(w, h, 0, true, small, 1f, 2f, 3f, 4f);
    HostCamera.request();
    BridgeTests.equal(List.of("setSharedBuffer(buffer)"), cameraCalls(), "a native buffer instead");
    BridgeTests.check(ScriptedHost.sharedBuffer != small, "not Java's small buffer");
    Native.JNIReleaseCamSurface();
    // Java's own buffer of a frame's size: used as it is, no hand-over.
    ByteBuffer own = ByteBuffer.allocateDirect(w * h);
    ScriptedHost.clearCalls();
    Native.JNISetCameraProperties(w, h, 0, true, own, 1f, 2f, 3f, 4f);
    BridgeTests.equal(null, HostCamera.request(), "adopted");
    BridgeTests.equal(List.of(), BridgeTests.filter(cameraCalls(), "setSharedBuffer"), "no hand-over");
    byte[] frame = ramp(w * h, 100);
    own.put(frame);
    Native.JNIEngineSetCanUseCameraImageBuffer();
    BridgeTests.check(Arrays.equals(frame, HostCamera.request()), "Java's buffer read in place");
    HostCamera.release();
    Native.JNIReleaseCamSurface();
    // Sizes the engine refuses.
    int[][] sizes = {{0, 10}, {10, -1}, {1 << 15, 1 << 14}};
    for (int[] s : sizes) {
      Native.JNISetCameraProperties(s[0], s[1], 0, true, null, 0f, 0f, 0f, 0f);
      BridgeTests.equal(null, HostCamera.request(), "refused " + s[0] + " x " + s[1]);
      BridgeTests.equal(false, HostCamera.hasBuffer(), "no buffer for " + s[0] + " x " + s[1]);
      Native.JNIReleaseCamSurface();
    }
    Native.JNIUninitializePlatform();
  }

  /** The exit hands Java the last known position, but not while the camera view fills the screen. */
  static void theExitSavesThePositionUnlessTheCameraViewShows() throws Exception {
    for (boolean camera : new boolean[] {false, true}) {
      DeviceSourceTests.startEngine();
      BridgeTests.check(HostGL.resize(1000, 480) && HostGL.makeCurrent(), "Java's surface");
      Native.JNISetDeviceScreenProperties(1000, 480, 0, 2);
      Native.JNISetEglSurface(1000, 480, 0, 2);
      BridgeTests.tick(5);
      // Fixes at Encamp until the engine has a last known position there.
      long now = System.currentTimeMillis();
      String encamp = String.format(java.util.Locale.ROOT, "%.3f", DeviceSourceTests.LAT1);
      for (int n = 0; n < 20 && (ScriptedHost.lastKnownPosition == null || !ScriptedHost.lastKnownPosition.startsWith(encamp)); ++n) {
        DeviceSourceTests.fix(now + 1000L * n, DeviceSourceTests.LAT1, DeviceSourceTests.LON1, 1);
        DeviceSourceTests.fix(now + 1000L * n, DeviceSourceTests.LAT1, DeviceSourceTests.LON1, 1);
        BridgeTests.tick(30);
        Native.JNISaveLastKnownPosition();
      }
      BridgeTests.check(ScriptedHost.lastKnownPosition != null && ScriptedHost.lastKnownPosition.startsWith(encamp),
          "a position at Encamp: " + ScriptedHost.lastKnownPosition);
      if (camera) {
        ScriptedHost.answer("onStartCamera", true);
        HostCamera.toggleAugmentedView();
        BridgeTests.tick(5);
        HostCamera.toggleAugmentedView();  // the camera view alone
        BridgeTests.tick(5);
        BridgeTests.equal(0, Native.JNIGetLeftSplitViewSize(), "the camera view alone");
      }
      ScriptedHost.clearCalls();
      Native.JNIUninitializePlatform();
      BridgeTests.equal(camera ? 0 : 1, BridgeTests.filter(BridgeTests.callNames(), "SetLastKnownPosition").size(),
          (camera ? "with" : "without") + " the camera view: " + ScriptedHost.calls());
    }
  }

  /** In the split view Java is told the width of the left part; otherwise 0. */
  static void theSplitViewsLeftWidthReachesJava() throws Exception {
    DeviceSourceTests.startEngine();
    Native.JNISetDeviceScreenProperties(1000, 480, 0, 2);
    Native.JNISetEglSurface(1000, 480, 0, 2);
    BridgeTests.tick(5);
    BridgeTests.equal(0, Native.JNIGetLeftSplitViewSize(), "one view");
    ScriptedHost.answer("onStartCamera", true);
    HostCamera.toggleAugmentedView();
    BridgeTests.tick(5);
    // The map keeps a third of the screen, the camera view the rest; with
    // the camera on the right the map's third is the left part.
    BridgeTests.equal(330, Native.JNIGetLeftSplitViewSize(), "split: " + BridgeTests.callNames());
    // The camera view over the whole screen, then the map alone.
    HostCamera.toggleAugmentedView();
    BridgeTests.tick(5);
    BridgeTests.equal(0, Native.JNIGetLeftSplitViewSize(), "the camera view alone");
    HostCamera.toggleAugmentedView();
    BridgeTests.tick(5);
    BridgeTests.equal(0, Native.JNIGetLeftSplitViewSize(), "back to one view");
  }
}
