/*
 * Serves one connection at a time on its own thread: poll for a client, read up to the blank line
 * that ends the headers, record the first line, then answer and close, or keep the socket open in
 * Hang mode. The recorded lines are shared with the test's thread under mu_, and stop_ is how the
 * destructor ends the loop.
 */
#pragma once
// A tiny HTTP server on 127.0.0.1 for the reporter's tests: records each request line and
// answers 200, or accepts and never answers (a hanging service).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fwtest {

// The socket is listening and the port is known once the constructor returns, so a test can use
// base() at once.
class TestHttpServer {
 public:
  enum class Mode { Answer, Hang, ServerError };

  explicit TestHttpServer(Mode mode = Mode::Answer) : mode_(mode) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname then tells which one it was.
    a.sin_port = 0;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 16);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Started last, since serve() uses the listening socket set up above.
    thread_ = std::thread([this] { serve(); });
  }
  ~TestHttpServer() {
    stop_ = true;
    // Joined before anything is closed, because until then the thread may still use fd_ and add to
    // held_.
    thread_.join();
    for (int c : held_) ::close(c);
    ::close(fd_);
  }

  int port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  // Request lines ("GET /visit?... HTTP/1.1") in the order they arrived.
  std::vector<std::string> requests() const {
    std::lock_guard lock(mu_);
    return requests_;
  }

  // A port on which nothing listens: connections are refused.
  static int refusedPort() {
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
  void serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      // The 20 ms limit is what lets the loop notice stop_ when no client comes.
      if (::poll(&p, 1, 20) <= 0) continue;
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      std::string in;
      char buf[2048];
      // A request may arrive in several pieces, so reading goes on until the headers are complete,
      // the client closes or the server stops.
      while (in.find("\r\n\r\n") == std::string::npos && !stop_) {
        pollfd q{c, POLLIN, 0};
        if (::poll(&q, 1, 20) <= 0) continue;
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        in.append(buf, size_t(n));
      }
      {
        // Recorded before the answer goes out, so a client that has its answer will find its
        // request in requests().
        std::lock_guard lock(mu_);
        requests_.push_back(in.substr(0, in.find("\r\n")));
      }
      if (mode_ == Mode::Hang) {
        // Left open so that the client sees neither an answer nor a close; the destructor closes
        // it.
        held_.push_back(c);
        continue;
      }
      const char* answer = mode_ == Mode::ServerError
                               ? "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                               : "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
      ::send(c, answer, strlen(answer), MSG_NOSIGNAL);
      ::close(c);
    }
  }

  Mode mode_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mu_;
  std::vector<std::string> requests_;
  std::vector<int> held_;
};

}  // namespace fwtest
