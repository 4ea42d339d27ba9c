package com.tarsel.terra5.host;

import com.tarsel.terra5.engine.Native;

/** The engine of the benchmark programs that embed a VM, started over a product root as the host does. */
final class BenchEngine {
  private BenchEngine() {}

  /** Whether the engine started on an off-screen GL context (its start's calls forgotten). */
  static boolean start(String library, String root) {
    System.load(library);
    System.loadLibrary("wayline_testhost");
    if (!HostGL.create(320, 240)) return false;
    for (String m : new String[] {"EglInitialize", "EglIsInitialize", "EglMakeCurrent", "EglDoneCurrent"})
      ScriptedHost.answer(m, true);
    ScriptedHost.actions.put("EglInitialize", () -> HostGL.makeCurrent());
    ScriptedHost.actions.put("EglMakeCurrent", () -> HostGL.makeCurrent());
    Native.JNIInitializePlatform(48, -1, false, false, false, false, "123456789012", root + "/phone/",
        root + "/card/", "first text", "second text", "third text", "fourth text", null, null);
    if (!ScriptedHost.calls().toString().contains("OnEngineInitFinished(0)")) return false;
    ScriptedHost.clearCalls();
    return true;
  }
}
