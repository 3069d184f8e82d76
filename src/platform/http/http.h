#pragma once
// Fire-and-forget HTTP GET. Requests run on one worker thread of the client, with connect and
// total timeouts; the game thread only starts them and polls isDone(). A full queue drops the
// request (counted and logged) instead of growing. shutdown() ends every request promptly,
// whatever the servers are doing.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

namespace fw {

class HttpRequest {
 public:
  explicit HttpRequest(std::string url) : url_(std::move(url)) {}

  const std::string& url() const { return url_; }
  bool isDone() const;
  // Empty when the request succeeded; the transfer's error text otherwise ("HTTP 500" for an
  // answer of status 400 or more, "cancelled" when the client shut down first). Empty while
  // the request is still running.
  std::string error() const;
  // The answer's status code, 0 when there was none.
  long status() const;
  // Blocks until done or the time is up (tools and tests; the game polls instead).
  bool waitFor(std::chrono::milliseconds limit) const;

  // Worker side.
  void finish(std::string error, long status);

 private:
  std::string url_;
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  bool done_ = false;
  std::string error_;
  long status_ = 0;
};

class HttpClient {
 public:
  HttpClient();
  ~HttpClient();  // shuts down
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The process-wide client the game uses.
  static HttpClient& shared();

  // Starts a GET of url. Never blocks. A request that cannot be queued is done at once with
  // an error ("dropped: queue full", "cancelled" after shutdown).
  std::shared_ptr<HttpRequest> get(const std::string& url);

  // Settings for requests started afterwards.
  void setConnectTimeout(std::chrono::milliseconds t);
  void setTotalTimeout(std::chrono::milliseconds t);
  // Requests waiting for their turn; beyond this, get() drops.
  void setQueueCapacity(std::size_t n);
  // Transfers the worker runs at once.
  void setMaxParallel(std::size_t n);

  std::size_t droppedCount() const;
  // Ends running transfers and the queued ones with "cancelled" and stops the worker; returns
  // within a fraction of a second. Later get()s are cancelled at once.
  void shutdown();

  static constexpr std::chrono::milliseconds kDefaultConnectTimeout{3000};
  static constexpr std::chrono::milliseconds kDefaultTotalTimeout{8000};
  static constexpr std::size_t kDefaultQueueCapacity = 64;
  static constexpr std::size_t kDefaultMaxParallel = 4;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace fw
