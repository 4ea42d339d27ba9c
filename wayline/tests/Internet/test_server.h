// Starts the scripted loopback server of the HTTP tests as a child process
// and stops it again (closing its stdin ends it). Servers with a control
// channel read lines on their stdin and answer on their stdout.
#pragma once
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifndef TEST_SERVER_SCRIPT
#error "TEST_SERVER_SCRIPT must name the server script"
#endif

namespace test_server {

inline std::string Hex(const std::string& s) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// A port on which nothing listens (bound and closed again).
inline int ClosedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// A self-signed certificate for 127.0.0.1 made by the openssl tool, as
// dir/cert.pem with its key dir/key.pem; the certificate is its own
// authority. True when both were written.
inline bool MakeTestCertificate(const std::string& dir) {
  std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                    "-addext subjectAltName=IP:127.0.0.1 -keyout " + dir + "/key.pem -out " + dir +
                    "/cert.pem >/dev/null 2>&1";
  return system(cmd.c_str()) == 0;
}

}  // namespace test_server

class TestServer {
 public:
  explicit TestServer(std::vector<std::string> extra = {}, const char* script = TEST_SERVER_SCRIPT) {
    // The arguments are made before the fork: the child of a process with
    // threads may only call what is safe there (no allocation) until exec.
    std::vector<std::string> args = {"/usr/bin/python3", script};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    m_stdin = in[1];
    m_out = fdopen(out[0], "r");
    char line[64] = {};
    if (m_out && fgets(line, sizeof line, m_out)) m_port = atoi(line);
  }
  ~TestServer() {
    if (m_stdin >= 0) close(m_stdin);
    if (m_out) fclose(m_out);
    if (m_pid <= 0) return;
    for (int i = 0; i < 200; ++i) {
      if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) return;
      usleep(10000);
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  int Port() const { return m_port; }
  // Sends one control line; the first answer line (empty when the server
  // has gone).
  std::string Command(const std::string& line) {
    std::string l = line + "\n";
    if (m_stdin < 0 || write(m_stdin, l.data(), l.size()) != ssize_t(l.size())) return std::string();
    return ReadLine();
  }
  std::string ReadLine() {
    char buf[1 << 16];
    if (!m_out || !fgets(buf, sizeof buf, m_out)) return std::string();
    std::string s(buf);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
  }
  std::string Url(const std::string& path, const char* scheme = "http") const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(m_port) + path;
  }

 private:
  pid_t m_pid = -1;
  int m_stdin = -1;
  FILE* m_out = nullptr;
  int m_port = 0;
};
