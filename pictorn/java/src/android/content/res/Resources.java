package android.content.res;

import java.util.HashMap;
import java.util.Map;

/** Host stand-in: resource values by identifier, filled by the host. */
public class Resources {
  public static class NotFoundException extends RuntimeException {
    public NotFoundException(String message) {
      super(message);
    }
  }

  private final Map<Integer, Integer> values = new HashMap<>();

  public Resources put(int id, int value) {
    values.put(id, value);
    return this;
  }

  public int getDimensionPixelSize(int id) {
    return get(id);
  }

  public int getColor(int id) {
    return get(id);
  }

  private int get(int id) {
    Integer v = values.get(id);
    if (v == null) {
      throw new NotFoundException("Resource ID #0x" + Integer.toHexString(id));
    }
    return v;
  }
}
