#pragma once
// A raw HTTP server on 127.0.0.1 for tests of code that sends requests. It records each request
// line and answers 200, answers a chosen status, accepts and never answers (hang), sends the
// answer's body a byte at a time (trickle), sends the whole answer from its status line on one
// byte a second (drip), or resets the connection.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fwtest {

using namespace std::chrono_literals;

// A listening TCP socket on 127.0.0.1 at a free port, which is written to `port`.
inline int listenOnLoopback(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(fd, 64);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

// One thread per connection.
class LocalHttpServer {
 public:
  enum class Mode { Ok, Status, Hang, Trickle, Drip, Reset };

  explicit LocalHttpServer(Mode mode, int status = 200) : mode_(mode), status_(status) {
    fd_ = listenOnLoopback(port_);
    acceptor_ = std::thread([this] { acceptLoop(); });
  }
  ~LocalHttpServer() {
    stop_ = true;
    acceptor_.join();
    for (auto& t : connections_) t.join();
    ::close(fd_);
  }

  std::string url(const std::string& rest = "") const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + rest;
  }
  std::vector<std::string> requestLines() const {
    std::lock_guard lock(mu_);
    return lines_;
  }
  bool waitForRequests(size_t n, std::chrono::milliseconds limit = 5s) const {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (requestLines().size() >= n) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

  // A port on which nothing listens.
  static int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
  }

 private:
  void acceptLoop() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c >= 0) connections_.emplace_back([this, c] { serve(c); });
    }
  }
  // Sleeps in small steps so the server stops promptly.
  bool pause(std::chrono::milliseconds d) {
    auto end = std::chrono::steady_clock::now() + d;
    while (!stop_ && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(5ms);
    return !stop_;
  }
  void send(int c, const std::string& s) { ::send(c, s.data(), s.size(), MSG_NOSIGNAL); }
  void serve(int c) {
    std::string in;
    char buf[4096];
    while (in.find("\r\n\r\n") == std::string::npos && !stop_) {
      pollfd q{c, POLLIN, 0};
      if (::poll(&q, 1, 10) <= 0) continue;
      ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      in.append(buf, size_t(n));
    }
    {
      std::lock_guard lock(mu_);
      lines_.push_back(in.substr(0, in.find("\r\n")));
    }
    switch (mode_) {
      case Mode::Ok:
        send(c, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
        break;
      case Mode::Status:
        send(c, "HTTP/1.1 " + std::to_string(status_) +
                    " Oops\r\nContent-Length: 4\r\nConnection: close\r\n\r\nfail");
        break;
      case Mode::Hang:
        pause(60s);
        break;
      case Mode::Trickle:
        send(c, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n");
        while (pause(50ms)) send(c, "x");
        break;
      case Mode::Drip: {
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
        for (size_t i = 0; i < answer.size() && pause(i ? 1s : 0ms); ++i) send(c, answer.substr(i, 1));
        break;
      }
      case Mode::Reset: {
        linger l{1, 0};  // close with a reset instead of a clean end
        ::setsockopt(c, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        break;
      }
    }
    ::close(c);
  }

  Mode mode_;
  int status_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  std::vector<std::thread> connections_;  // acceptor thread only, until joined
  mutable std::mutex mu_;
  std::vector<std::string> lines_;
};

}  // namespace fwtest
