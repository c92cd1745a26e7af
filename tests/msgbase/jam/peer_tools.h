// Running the peer programs of the JAM tests (crashwrite, crashmail,
// jamnntpd, python3 for a foreign lock) with argument vectors and time
// limits, and reading what they produce: type-2 packets and NNTP replies.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace jamtest {

// A started program; killed (and reaped) when this object ends.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { stop(); }

  // Starts argv[0] (looked up in PATH) with stdout and stderr into `out_file`
  // and, when `stdin_pipe`, a pipe on stdin that close_stdin() closes.
  bool start(const std::vector<std::string>& argv, const std::string& out_file,
             bool stdin_pipe = false) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    int p[2] = {-1, -1};
    if (stdin_pipe) {
      if (pipe(p) != 0) return false;
      posix_spawn_file_actions_adddup2(&fa, p[0], 0);
      posix_spawn_file_actions_addclose(&fa, p[1]);
    } else {
      posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int rc = posix_spawnp(&pid_, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (stdin_pipe) {
      ::close(p[0]);
      stdin_ = p[1];
    }
    if (rc != 0) pid_ = -1;
    return rc == 0;
  }

  void close_stdin() {
    if (stdin_ >= 0) ::close(stdin_);
    stdin_ = -1;
  }

  // Waits up to `seconds` for the end; returns the exit code, or -1 after a
  // kill at the time limit.
  int wait(double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (pid_ > 0) {
      int status = 0;
      pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (std::chrono::steady_clock::now() > until) {
        stop();
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

  void stop() {
    close_stdin();
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
};

// Runs a program to its end (at most `seconds`); returns its exit code.
inline int run(const std::vector<std::string>& argv, const std::string& out_file,
               double seconds = 60) {
  Child c;
  if (!c.start(argv, out_file)) return -1;
  return c.wait(seconds);
}

// A TCP port on 127.0.0.1 that nobody listens on right now.
inline int free_port() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  int port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

// A line-based client of an NNTP server on 127.0.0.1.
class NntpClient {
 public:
  ~NntpClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Connects, retrying while the server starts (up to `seconds`); returns
  // the greeting line, or "" when no connection was made.
  std::string connect(int port, double seconds = 5) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      fd_ = socket(AF_INET, SOCK_STREAM, 0);
      timeval tv{5, 0};
      setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(uint16_t(port));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return line();
      ::close(fd_);
      fd_ = -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
  }
  // Sends one command line; returns the status line.
  std::string command(const std::string& c) {
    send_raw(c + "\r\n");
    return line();
  }
  void send_raw(const std::string& s) { ::send(fd_, s.data(), s.size(), MSG_NOSIGNAL); }
  // Reads the lines of a multi-line answer up to the lone ".".
  std::vector<std::string> body() {
    std::vector<std::string> out;
    for (;;) {
      std::string l = line();
      if (l == "." || (l.empty() && closed_)) break;
      out.push_back(l);
    }
    return out;
  }
  std::string line() {
    std::string l;
    char c;
    while (!closed_) {
      ssize_t n = ::recv(fd_, &c, 1, 0);
      if (n <= 0) {
        closed_ = true;
        break;
      }
      if (c == '\n') break;
      if (c != '\r') l += c;
    }
    return l;
  }

 private:
  int fd_ = -1;
  bool closed_ = false;
};

// One message of a type-2 packet.
struct PktMessage {
  uint16_t orig_node = 0, dest_node = 0, orig_net = 0, dest_net = 0, attr = 0;
  std::string date, to, from, subject, text;
};

// The messages of a type-2 packet (a header of 58 bytes, then packed
// messages); stops at the end marker or at anything that does not fit.
inline std::vector<PktMessage> parse_packet(const std::string& pkt) {
  std::vector<PktMessage> out;
  auto u16 = [&](size_t at) { return uint16_t(uint8_t(pkt[at]) | (uint8_t(pkt[at + 1]) << 8)); };
  size_t p = 58;
  auto cstr = [&](size_t max) {
    std::string s;
    while (p < pkt.size() && pkt[p] != '\0' && s.size() < max) s += pkt[p++];
    if (p < pkt.size() && pkt[p] == '\0') ++p;
    return s;
  };
  while (p + 34 <= pkt.size() && u16(p) == 2) {
    PktMessage m;
    m.orig_node = u16(p + 2);
    m.dest_node = u16(p + 4);
    m.orig_net = u16(p + 6);
    m.dest_net = u16(p + 8);
    m.attr = u16(p + 10);
    p += 14;
    m.date = std::string(pkt.data() + p, strnlen(pkt.data() + p, 20));
    p += 20;
    m.to = cstr(36);
    m.from = cstr(36);
    m.subject = cstr(72);
    m.text = cstr(1u << 20);
    out.push_back(m);
  }
  return out;
}

}  // namespace jamtest
