// Scripted stand-in of the toolkit's modules (see scripted_toolkit.h).
#ifndef PICTORN_SCRIPTED_TOOLKIT_VTK_GENERAL_MODULE_H_
#define PICTORN_SCRIPTED_TOOLKIT_VTK_GENERAL_MODULE_H_

#include <cstddef>
#include <memory>

#include "vtk/vtk_DCR.h"

namespace pictorn_scripted_toolkit {
struct Script;
}

class vtk_Module {
 public:
  virtual ~vtk_Module();
  bool canExecute(const char* command) const;
  void execute(const char* command, const void* argument);

 protected:
  std::shared_ptr<pictorn_scripted_toolkit::Script> script_;
};

class vtk_GeneralModule : public vtk_Module {
 public:
  // Loads a module from its serialized form (here: a script).
  void read(const void* data, size_t size);
  // Runs the module on the carrier.
  void input(const vtk_DCR& carrier);
  // The module's current output; a finder hands out its next face each time.
  vtk_DCR out();

 private:
  vtk_DCR last_;
  size_t next_face_ = 0;
};

inline vtk_GeneralModule& operator>>(const vtk_DCR& carrier, vtk_GeneralModule& module) {
  module.input(carrier);
  return module;
}

class vtk_Relator : public vtk_Module {
 public:
  void read(const void* data, size_t size);
};

#endif  // PICTORN_SCRIPTED_TOOLKIT_VTK_GENERAL_MODULE_H_
