// Talking to jamnntpd, the news server the JAM tests start beside us: a
// free port for it and a client for its replies.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace jamtest {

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

}  // namespace jamtest
