package com.tarsel.terra5.host;

import com.tarsel.terra5.engine.Native;

/**
 * The list screen of the host for the benchmark program that embeds this
 * VM: the engine started over a product root and the test list opened, then
 * the whole screen read through the natives (Java's dump) or in the engine
 * (the same reads made on the model).
 */
final class ListScreenBench {
  private ListScreenBench() {}

  /** The opened list's view id, or -1 when the engine did not start. */
  static long start(String library, String root) {
    System.load(library);
    System.loadLibrary("wayline_testhost");
    if (!HostGL.create(320, 240)) return -1;
    for (String m : new String[] {"EglInitialize", "EglIsInitialize", "EglMakeCurrent", "EglDoneCurrent"})
      Native.answer(m, true);
    Native.actions.put("EglInitialize", () -> HostGL.makeCurrent());
    Native.actions.put("EglMakeCurrent", () -> HostGL.makeCurrent());
    Native.JNIInitializePlatform(48, -1, false, false, false, false, "123456789012", root + "/phone/",
        root + "/card/", "first text", "second text", "third text", "fourth text", null, null);
    if (!Native.calls().toString().contains("OnEngineInitFinished(0)")) return -1;
    Native.clearCalls();
    return HostList.open(false);
  }

  /** The screen read whole through the natives: the dump's length. */
  static int dumpThroughNatives(long id) {
    return ListScreenTests.dump(id).length();
  }

  /** The same reads made on the model in the engine: their checksum. */
  static int readInEngine(long id) {
    return HostList.readInEngine(id);
  }
}
