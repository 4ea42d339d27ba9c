package com.tarsel.terra5.host;

import com.tarsel.terra5.engine.Native;
import java.nio.ByteBuffer;

/** Engine icons reach Java through the shared pixel area, within its set-up size. */
final class IconTests {
  private IconTests() {}

  static void fill(ByteBuffer b, byte v) {
    for (int i = 0; i < b.capacity(); ++i) b.put(i, v);
  }

  static int count(ByteBuffer b, byte v) {
    int n = 0;
    for (int i = 0; i < b.capacity(); ++i) if (b.get(i) == v) ++n;
    return n;
  }

  static void iconsAreDrawnIntoTheSharedArea() throws Exception {
    DeviceSourceTests.startEngine();
    BridgeTests.equal(false, Native.JNIGetIcon(1, 8, 8), "a draw before any set-up");
    ByteBuffer b = (ByteBuffer) Native.JNISetupDirectBuffer(64, 64);
    BridgeTests.check(b != null && b.isDirect(), "a direct buffer");
    BridgeTests.equal(16384, b.capacity(), "64 x 64 pixels of 4 bytes");
    // Beyond the set-up size nothing is drawn or cleared.
    fill(b, (byte) 0x5A);
    BridgeTests.equal(false, Native.JNIGetIcon(1, 65, 64), "wider than the set-up");
    BridgeTests.equal(false, Native.JNIGetIcon(1, 128, 128), "larger than the set-up");
    BridgeTests.equal(false, Native.JNIGetComposedIcon(1, 2, 3, 4, 0, 10), "an empty size");
    BridgeTests.equal(false, Native.JNIGetCarPreviewIcon(77L), "a car in no list");
    BridgeTests.equal(16384, count(b, (byte) 0x5A), "pixels untouched");
    // An icon the database does not have: false and the log, the last drawing's area cleared.
    HostLog.start();
    BridgeTests.equal(false, Native.JNIGetIcon(0x3FFFF, 16, 16), "an unknown icon");
    String log = HostLog.drain();
    HostLog.stop();
    BridgeTests.check(log.contains("IconsManager::GetIcon failed!"), log);
    BridgeTests.equal(16384, count(b, (byte) 0), "the previous 64 x 64 area cleared");
    // A lane picture without its provider clears its own size only.
    fill(b, (byte) 0x5A);
    BridgeTests.equal(false, Native.JNIGetComposedIcon(1, 2, 3, 4, 16, 16), "no lane pictures");
    BridgeTests.equal(16384 - 16 * 16 * 4, count(b, (byte) 0x5A), "16 x 16 cleared");
    BridgeTests.equal(false, Native.JNIGetItemStatusIcon(5L, 8, 8), "no store-item states");
    // A new set-up replaces the area.
    ByteBuffer c = (ByteBuffer) Native.JNISetupDirectBuffer(32, 32);
    BridgeTests.equal(4096, c.capacity(), "32 x 32");
    BridgeTests.equal(null, Native.JNISetupDirectBuffer(0, 32), "no area");
    BridgeTests.equal(false, Native.JNIGetIcon(1, 8, 8), "nothing to draw into");
    Native.JNIUninitializePlatform();
  }
}
