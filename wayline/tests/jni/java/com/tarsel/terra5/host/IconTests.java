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
    // A download picture the icon file cannot draw clears its own size only.
    fill(b, (byte) 0x5A);
    BridgeTests.equal(false, Native.JNIGetComposedIcon(1, 2, 3, 4, 16, 16), "no download background in this icon file");
    BridgeTests.equal(16384 - 16 * 16 * 4, count(b, (byte) 0x5A), "16 x 16 cleared");
    BridgeTests.equal(false, Native.JNIGetItemStatusIcon(5L, 8, 8), "a store item no one knows");
    // The root's icons: what Java reads equals what the icon service draws.
    java.awt.image.BufferedImage sheet = new java.awt.image.BufferedImage(4 * 48, 3 * 48,
        java.awt.image.BufferedImage.TYPE_INT_ARGB);
    for (int id = 1; id <= 12; ++id) {
      BridgeTests.equal(true, Native.JNIGetIcon(id, 48, 48), "icon " + id);
      byte[] engine = HostIcons.drawInEngine(id, 48, 48);
      BridgeTests.check(engine != null, "the engine draws icon " + id);
      byte[] read = new byte[48 * 48 * 4];
      for (int i = 0; i < read.length; ++i) read[i] = b.get(i);
      BridgeTests.check(java.util.Arrays.equals(engine, read), "icon " + id + " as the engine draws it");
      // Its colour, and the black top-left quarter.
      int at = (40 * 48 + 40) * 4;
      int r = (id * 40) & 0xFF, g = (255 - id * 20) & 0xFF, bl = (id * 90 + 30) & 0xFF;
      BridgeTests.equal(r + " " + g + " " + bl + " 255",
          (read[at] & 0xFF) + " " + (read[at + 1] & 0xFF) + " " + (read[at + 2] & 0xFF) + " " + (read[at + 3] & 0xFF),
          "colour of icon " + id);
      at = (2 * 48 + 2) * 4;
      BridgeTests.equal("0 0 0 255",
          (read[at] & 0xFF) + " " + (read[at + 1] & 0xFF) + " " + (read[at + 2] & 0xFF) + " " + (read[at + 3] & 0xFF),
          "black corner of icon " + id);
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
          int p = (y * 48 + x) * 4;
          int argb = (read[p + 3] & 0xFF) << 24 | (read[p] & 0xFF) << 16 | (read[p + 1] & 0xFF) << 8 | (read[p + 2] & 0xFF);
          sheet.setRGB(((id - 1) % 4) * 48 + x, ((id - 1) / 4) * 48 + y, argb);
        }
    }
    java.io.File png = new java.io.File(BridgeTests.out, "icons_sheet.png");
    javax.imageio.ImageIO.write(sheet, "png", png);
    if (BridgeTests.demo) System.out.println("java host icons (12 of 48 x 48 read from the shared buffer): " + png);
    // A smaller icon after a larger one: the larger area was cleared first.
    fill(b, (byte) 0x5A);
    BridgeTests.equal(true, Native.JNIGetIcon(3, 48, 48), "48 x 48");
    BridgeTests.equal(true, Native.JNIGetIcon(3, 32, 32), "32 x 32 after 48 x 48");
    int stale = 0;
    for (int i = 32 * 32 * 4; i < 48 * 48 * 4; ++i) if (b.get(i) == (byte) 0x5A) ++stale;
    BridgeTests.equal(0, stale, "nothing left of the larger drawing");
    // A new set-up replaces the area.
    ByteBuffer c = (ByteBuffer) Native.JNISetupDirectBuffer(32, 32);
    BridgeTests.equal(4096, c.capacity(), "32 x 32");
    BridgeTests.equal(null, Native.JNISetupDirectBuffer(0, 32), "no area");
    BridgeTests.equal(false, Native.JNIGetIcon(1, 8, 8), "nothing to draw into");
    Native.JNIUninitializePlatform();
  }
}
