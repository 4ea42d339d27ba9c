package com.tarsel.terra5.host;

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
    return BenchEngine.start(library, root) ? HostList.open(false) : -1;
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
