package com.tarsel.terra5.host;

/**
 * Loads libwayline.so into a VM that has no class Native: the library stays
 * loaded (JNI_OnLoad answers JNI 1.4 and leaves no exception behind) and
 * says why nothing was registered.
 */
public final class MissingNativeClass {
  public static void main(String[] argv) {
    System.loadLibrary("wayline_testhost");  // (brings libwayline.so in without its JNI_OnLoad)
    HostLog.start();
    int failed = 0;
    try {
      System.load(System.getProperty("wayline.library"));
    } catch (Throwable t) {
      System.out.println("[FAILED] the library did not stay loaded: " + t);
      ++failed;
    }
    String log = HostLog.drain();
    HostLog.stop();
    String[] expected = {
      "I/TQ7[JNIEngineWrapper]: Native.JNI_OnLoad()\n",
      "E/TQ7[JNIEngineWrapper]: Native.registerNativeMethods(): native registration unable to find class "
          + "'com/tarsel/terra5/engine/Native'\n",
      "E/TQ7[JNIEngineWrapper]: Native.JNI_OnLoad(): register natives failed\n",
    };
    for (String line : expected) {
      if (!log.contains(line)) {
        System.out.println("[FAILED] missing log line: " + line + "in:\n" + log);
        ++failed;
      }
    }
    System.out.println((failed == 0 ? 1 : 0) + " passed, " + failed + " failed");
    System.exit(failed == 0 ? 0 : 1);
  }
}
