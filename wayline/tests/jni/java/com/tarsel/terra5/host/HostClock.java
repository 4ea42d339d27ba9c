package com.tarsel.terra5.host;

/** The engine object's clock as the engine drives it. */
public final class HostClock {
  private HostClock() {}

  public static native void register(int listener);

  public static native int start(int intervalMs);

  public static native void stop();

  public static native int ticks(int listener);

  public static native void mapContentUpdated();

  /** The offboard proxy of the started engine's online configuration (null: none). */
  public static native String proxyAddress();
  public static native String contentServiceAddress();

  /** The bridge's engine string of UTF-8 bytes, as a Java string. */
  public static native String fromUtf8(byte[] bytes);

  /** The data-save policy of the engine object's last start (-1: no engine). */
  public static native int dataSavePolicy();

  /** A context of the engine's screen asked for each operation: answers and parameter. */
  public static native String askGLContext();

  /** Does nothing (the benchmark registers it). */
  public static native void empty();
}
