package com.tarsel.terra5.host;

import com.tarsel.terra5.engine.Native;
import java.io.File;
import java.nio.ByteBuffer;

/**
 * The screen controller lives for one engine session: it ends when Java
 * releases the engine, and the next engine in the same VM gets a new one
 * over its own icon database, scene and renderer.
 */
final class SessionTests {
  private SessionTests() {}

  static byte[] read(ByteBuffer b, int n) {
    byte[] bytes = new byte[n];
    for (int i = 0; i < n; ++i) bytes[i] = b.get(i);
    return bytes;
  }

  /** One session's use of the controller: composed icons, an engine icon and frames. */
  static void useTheController(int session) throws Exception {
    String in = "session " + session + ": ";
    BridgeTests.check(HostIcons.hasController(), in + "a controller");
    BridgeTests.check(HostIcons.controllerOnScene(), in + "the engine's scene draws with it");
    ByteBuffer b = (ByteBuffer) Native.JNISetupDirectBuffer(64, 64);
    BridgeTests.check(b != null, in + "the shared area");
    // The exclamation badge looks its background up in the icon database
    // first, then draws its mark: as the controller's icons draw it.
    for (int size : new int[] {48, 32}) {
      BridgeTests.equal(true, Native.JNIGetComposedIcon(0, 0, 1, 0, size, size), in + "the badge at " + size);
      byte[] engine = HostIcons.decorations(0, 0, 1, 0, size, size);
      BridgeTests.check(engine != null, in + "the controller draws the badge at " + size);
      BridgeTests.check(java.util.Arrays.equals(engine, read(b, size * size * 4)), in + "the badge as drawn at " + size);
    }
    // An icon of this engine's database, as its icon service draws it.
    BridgeTests.equal(true, Native.JNIGetIcon(5, 48, 48), in + "icon 5");
    byte[] icon = HostIcons.drawInEngine(5, 48, 48);
    BridgeTests.check(icon != null && java.util.Arrays.equals(icon, read(b, 48 * 48 * 4)), in + "icon 5 as drawn");
    // Frames with the controller's layer on Java's surface.
    BridgeTests.check(HostGL.resize(800, 480), in + "landscape surface");
    BridgeTests.check(HostGL.makeCurrent(), in + "current");
    HostGL.clear(1, 0, 1);
    Native.JNISetDeviceScreenProperties(800, 480, 0, 2);
    Native.JNISetEglSurface(800, 480, 0, 2);
    BridgeTests.equal(true, Native.JNIIsRendererActive(), in + "rendering");
    BridgeTests.tick(20);
    File frame = new File(BridgeTests.out, "session_" + session + "_frame.png");
    HostGL.writePng(frame.getPath());
    if (BridgeTests.demo)
      System.out.println("java host session " + session + " frame (800 x 480, the engine started anew, its controller's "
          + "layer over the sea round the start position and the scale bar at the bottom left): " + frame);
    BridgeTests.equal(Integer.toHexString(BridgeTests.WATER), Integer.toHexString(HostGL.pixel(400, 240)),
        in + "the sea; see " + frame);
    BridgeTests.equal(Integer.toHexString(BridgeTests.SCALE_BAR), Integer.toHexString(HostGL.pixel(50, 466)),
        in + "the scale bar; see " + frame);
  }

  static void eachEngineSessionHasItsOwnController() throws Exception {
    for (int session = 1; session <= 2; ++session) {
      DeviceSourceTests.startEngine();
      useTheController(session);
      Native.JNIUninitializePlatform();
      BridgeTests.check(!HostIcons.hasController(), "session " + session + ": the controller ended with the engine");
      ScriptedHost.clearCalls();
    }
    // A start that replaces a running engine ends that engine's controller
    // too: the new engine's is hooked to the new scene.
    DeviceSourceTests.startEngine();
    ScriptedHost.clearCalls();
    DeviceSourceTests.startEngine();
    useTheController(3);
    Native.JNIUninitializePlatform();
    BridgeTests.check(!HostIcons.hasController(), "the replacing engine's controller ended with it");
  }
}
