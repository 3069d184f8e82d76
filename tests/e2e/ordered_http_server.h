#pragma once
// A statistics service stand-in on 127.0.0.1 that takes one connection at a time, in the order
// the connections were made, and answers 200. The game runs several transfers at once, so a
// server that reads them in parallel sees them in any order; this one sees them as sent.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/local_http_server.h"

namespace e2e {

class OrderedHttpServer {
 public:
  OrderedHttpServer() {
    fd_ = fwtest::listenOnLoopback(port_);
    thread_ = std::thread([this] { serve(); });
  }
  ~OrderedHttpServer() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  OrderedHttpServer(const OrderedHttpServer&) = delete;
  OrderedHttpServer& operator=(const OrderedHttpServer&) = delete;

  // Base address with a path of its own, so requests show that they were built on it.
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/fw/"; }
  static constexpr const char* kBasePath = "/fw/";
  // Request lines ("GET /fw/visit?... HTTP/1.1"), in the order the connections came.
  std::vector<std::string> requests() const {
    std::lock_guard lock(mu_);
    return requests_;
  }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      std::string in;
      char buf[4096];
      for (int waited = 0; in.find("\r\n\r\n") == std::string::npos && !stop_ && waited < 300;) {
        pollfd q{c, POLLIN, 0};
        if (::poll(&q, 1, 10) <= 0) {
          ++waited;
          continue;
        }
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        in.append(buf, size_t(n));
      }
      {
        std::lock_guard lock(mu_);
        requests_.push_back(in.substr(0, in.find("\r\n")));
      }
      static const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
      ::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
      ::close(c);
    }
  }

  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mu_;
  std::vector<std::string> requests_;
};

}  // namespace e2e
