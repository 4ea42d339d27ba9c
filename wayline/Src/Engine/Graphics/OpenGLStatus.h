// Every object that owns GL textures or buffers: told when the context was
// lost, it forgets its GL ids and re-creates them at its next draw.
#pragma once

class IOpenGLStatus {
 public:
  virtual ~IOpenGLStatus() {}
  virtual void OnContextReset() = 0;
};
