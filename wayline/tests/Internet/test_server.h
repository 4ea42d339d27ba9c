// Starts the scripted loopback server of the HTTP tests as a child process
// and stops it again (closing its stdin ends it).
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifndef TEST_SERVER_SCRIPT
#error "TEST_SERVER_SCRIPT must name the server script"
#endif

class TestServer {
 public:
  explicit TestServer(std::vector<std::string> extra = {}, const char* script = TEST_SERVER_SCRIPT) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      std::vector<std::string> args = {"/usr/bin/python3", script};
      args.insert(args.end(), extra.begin(), extra.end());
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    m_stdin = in[1];
    FILE* f = fdopen(out[0], "r");
    char line[64] = {};
    if (f && fgets(line, sizeof line, f)) m_port = atoi(line);
    if (f) fclose(f);
  }
  ~TestServer() {
    if (m_stdin >= 0) close(m_stdin);
    if (m_pid <= 0) return;
    for (int i = 0; i < 200; ++i) {
      if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) return;
      usleep(10000);
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  int Port() const { return m_port; }
  std::string Url(const std::string& path, const char* scheme = "http") const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(m_port) + path;
  }

 private:
  pid_t m_pid = -1;
  int m_stdin = -1;
  int m_port = 0;
};
