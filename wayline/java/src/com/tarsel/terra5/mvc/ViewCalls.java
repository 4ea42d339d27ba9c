package com.tarsel.terra5.mvc;

import java.util.ArrayList;
import java.util.List;

/** The calls the engine made into the list screens' classes, in order. */
public final class ViewCalls {
  private ViewCalls() {}

  private static final List<String> calls = new ArrayList<>();

  static synchronized void record(String method, Object... args) {
    StringBuilder b = new StringBuilder(method).append('(');
    for (int i = 0; i < args.length; ++i) b.append(i == 0 ? "" : ", ").append(args[i]);
    calls.add(b.append(')').toString());
  }

  public static synchronized List<String> calls() {
    return new ArrayList<>(calls);
  }

  public static synchronized void clear() {
    calls.clear();
  }
}
