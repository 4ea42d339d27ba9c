// Runs a program in a private mount namespace whose /dev is a fresh tmpfs
// holding only "ttyACM<port>", a link to an open pseudo-terminal slave. The
// machine's own /dev is never touched.
#pragma once
#include <string>
#include <vector>

namespace flashferry::sim {

struct NsRun {
  bool started = false;   // false: no private namespace could be made here
  int exit_status = -1;   // the program's exit status
  std::string error;
};

NsRun run_with_device(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& env, int slave_fd, int port_number);

}  // namespace flashferry::sim
