#include "device_ns.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace flashferry::sim {

namespace {

bool write_text(const char* path, const char* text) {
  const int fd = ::open(path, O_WRONLY);
  if (fd < 0) return false;
  const ssize_t n = ::write(fd, text, std::strlen(text));
  ::close(fd);
  return n == static_cast<ssize_t>(std::strlen(text));
}

// Texts the child needs, prepared before fork (the child of a threaded
// process only makes system calls).
struct ChildTexts {
  char uid_map[64], gid_map[64], target[64], link[64];
};

// In the child: a private /dev; returns an error text or nullptr.
const char* enter_namespace(const ChildTexts& t) {
  if (unshare(CLONE_NEWNS) != 0) {
    // Without privileges a user namespace can still own a mount namespace.
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return "unshare";
    write_text("/proc/self/setgroups", "deny");
    if (!write_text("/proc/self/uid_map", t.uid_map)) return "uid_map";
    if (!write_text("/proc/self/gid_map", t.gid_map)) return "gid_map";
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "mount private";
  if (mount("tmpfs", "/dev", "tmpfs", MS_NOSUID, "mode=0755") != 0) return "mount /dev";
  if (symlink(t.target, t.link) != 0) return "symlink";
  return nullptr;
}

}  // namespace

NsRun run_with_device(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& env, int slave_fd, int port_number) {
  NsRun result;
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    result.error = "pipe";
    return result;
  }
  ChildTexts texts{};
  std::snprintf(texts.uid_map, sizeof(texts.uid_map), "0 %u 1", static_cast<unsigned>(getuid()));
  std::snprintf(texts.gid_map, sizeof(texts.gid_map), "0 %u 1", static_cast<unsigned>(getgid()));
  std::snprintf(texts.target, sizeof(texts.target), "/proc/self/fd/%d", slave_fd);
  std::snprintf(texts.link, sizeof(texts.link), "/dev/ttyACM%d", port_number);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;  // the extra settings first: they win over inherited ones
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) {
    ::close(report[0]);
    ::close(report[1]);
    result.error = "fork";
    return result;
  }
  if (pid == 0) {
    ::close(report[0]);
    // The slave must survive exec: the link points at this descriptor.
    fcntl(slave_fd, F_SETFD, 0);
    const char* err = enter_namespace(texts);
    if (err) {
      const ssize_t ignored = ::write(report[1], err, std::strlen(err));
      (void)ignored;
      _exit(127);
    }
    execve(program.c_str(), argv.data(), envp.data());
    const ssize_t ignored = ::write(report[1], "exec", 4);
    (void)ignored;
    _exit(127);
  }
  ::close(report[1]);
  char buf[64] = {};
  const ssize_t n = ::read(report[0], buf, sizeof(buf) - 1);
  ::close(report[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (n > 0) {
    result.error = std::string(buf, static_cast<size_t>(n));
    result.started = std::string(buf, static_cast<size_t>(n)) == "exec";
    return result;
  }
  result.started = true;
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace flashferry::sim
