// Scripted stand-in of the vision library's toolkit layer (see
// scripted_toolkit.h). The real toolkit plugs in under the same names.
#ifndef PICTORN_SCRIPTED_TOOLKIT_VTK_ERROR_H_
#define PICTORN_SCRIPTED_TOOLKIT_VTK_ERROR_H_

#include <exception>
#include <string>

// The toolkit's exception: a formatted message.
class vtk_Error : public std::exception {
 public:
  explicit vtk_Error(const char* format, ...) __attribute__((format(printf, 2, 3)));
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

#endif  // PICTORN_SCRIPTED_TOOLKIT_VTK_ERROR_H_
