package com.tarsel.terra5.host;

/** The Android log records written while a capture runs. */
public final class HostLog {
  private HostLog() {}

  public static native void start();

  public static native void stop();

  public static native String drain();
}
