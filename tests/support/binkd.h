// Two binkd mailers on 127.0.0.1 for the tests that let the real mailer
// carry what we leave in the outbound: ours (2:200/1, whose outbound the
// test names) calls the other (2:200/2, a server on a port of its own)
// once and sends what its outbound holds for it; the other's inbound then
// holds what arrived. Each side has its own folders, ports and log; no
// port of the system's own binkd service is used.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/process.h"

namespace ktr_test {

inline bool have_binkd() { return have_program("binkd") || ::access("/usr/sbin/binkd", X_OK) == 0; }

inline std::string binkd_program() { return have_program("binkd") ? "binkd" : "/usr/sbin/binkd"; }

// A port on 127.0.0.1 that nothing listens on now.
inline int free_tcp_port() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  const int port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

inline bool port_accepts(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

class BinkdPair {
 public:
  // `root` exists; `our_outbound` is the outbound of 2:200/1 (the zone
  // folders of other zones lie beside it).
  BinkdPair(const std::string& root, const std::string& our_outbound) : root_(root) {
    namespace fs = std::filesystem;
    for (const char* d : {"a/in", "a/tmp", "b/in", "b/tmp", "b/out"}) fs::create_directories(root_ + "/" + d);
    fs::create_directories(our_outbound);
    ours_port_ = free_tcp_port();
    theirs_port_ = free_tcp_port();
    write_file(root_ + "/a/binkd.cfg", config("a", "2:200/1", our_outbound, ours_port_, "2:200/2", theirs_port_));
    write_file(root_ + "/b/binkd.cfg",
               config("b", "2:200/2", root_ + "/b/out", theirs_port_, "2:200/1", ours_port_));
  }
  BinkdPair(const BinkdPair&) = delete;
  BinkdPair& operator=(const BinkdPair&) = delete;

  // Starts the other side's server, waits until it listens, lets ours call
  // it once and waits for the call to end. True when the call ended well.
  bool exchange() {
    Child server;
    if (!server.start({binkd_program(), "-s", root_ + "/b/binkd.cfg"}, root_ + "/b/output.txt")) return false;
    bool listening = false;
    for (int i = 0; i < 3000 && !listening; ++i) {
      listening = port_accepts(theirs_port_);
      if (!listening) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!listening) return false;
    const int rc = run_program({binkd_program(), "-p", "-P", "2:200/2", root_ + "/a/binkd.cfg"},
                               root_ + "/a/output.txt", 120);
    server.stop();
    return rc == 0;
  }

  // The files that arrived at the other side.
  std::string inbound() const { return root_ + "/b/in/"; }
  std::string logs() const { return read_file(root_ + "/a/binkd.log") + read_file(root_ + "/b/binkd.log"); }

 private:
  std::string config(const std::string& side, const std::string& address, const std::string& outbound, int port,
                     const std::string& peer, int peer_port) const {
    std::string out = outbound;
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    const std::string d = root_ + "/" + side;
    return "log " + d + "/binkd.log\nloglevel 6\nconlog 0\n"
           "domain fidonet " + out + " 2\n"
           "address " + address + "@fidonet\n"
           "sysname \"Test " + side + "\"\nlocation \"Here\"\nsysop \"Test Sysop\"\nnodeinfo 115200,TCP,BINKP\n"
           "inbound " + d + "/in\ninbound-nonsecure " + d + "/in\ntemp-inbound " + d + "/tmp\n"
           "iport " + std::to_string(port) + "\noport " + std::to_string(peer_port) + "\n"
           "pid-file " + d + "/binkd.pid\ntry 1\n"
           "node " + peer + "@fidonet 127.0.0.1:" + std::to_string(peer_port) + " -\n";
  }

  std::string root_;
  int ours_port_ = 0, theirs_port_ = 0;
};

}  // namespace ktr_test
