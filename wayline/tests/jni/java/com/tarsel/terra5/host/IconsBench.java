package com.tarsel.terra5.host;

import com.tarsel.terra5.engine.Native;
import java.nio.ByteBuffer;

/**
 * The icons of the host for the benchmark program that embeds this VM: the
 * engine started over a product root whose icon file holds icons 1 to 12,
 * then icons of 48 x 48 drawn into the bridge's shared pixel area and read
 * by Java from it, or drawn by the engine and handed to Java as a new byte
 * array each.
 */
final class IconsBench {
  private IconsBench() {}

  private static ByteBuffer area;
  private static final byte[] view = new byte[48 * 48 * 4];

  /** Whether the engine started and the shared area was set up. */
  static boolean start(String library, String root) {
    if (!BenchEngine.start(library, root)) return false;
    area = (ByteBuffer) Native.JNISetupDirectBuffer(48, 48);
    return area != null && Native.JNIGetIcon(1, 48, 48);
  }

  /** n icons drawn into the shared area, each read by Java from it: a checksum. */
  static int throughTheSharedArea(int n) {
    int sum = 0;
    for (int i = 0; i < n; ++i) {
      if (!Native.JNIGetIcon(1 + i % 12, 48, 48)) return -1;
      area.get(0, view);
      sum += view[(40 * 48 + 40) * 4];
    }
    return sum;
  }

  /** n icons drawn by the engine and copied out to Java as new arrays: a checksum. */
  static int asNewArrays(int n) {
    int sum = 0;
    for (int i = 0; i < n; ++i) {
      byte[] p = HostIcons.drawInEngine(1 + i % 12, 48, 48);
      if (p == null) return -1;
      sum += p[(40 * 48 + 40) * 4];
    }
    return sum;
  }
}
