/*
 * Runs GET requests on a single worker thread through a curl multi handle, and reports each
 * outcome through a shared HttpRequest. get() queues a request under the client's mutex and wakes
 * the worker, which moves it into a running transfer, drives it, and calls finish() with the error
 * text and status. The first get() that can queue starts the worker. shutdown() raises the stop
 * flags, joins the thread and only then frees the multi handle. Response bodies are thrown away.
 */
#include "platform/http/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <thread>

#include "platform/log/log.h"

namespace fw {

bool HttpRequest::isDone() const {
  std::lock_guard lock(mu_);
  return done_;
}

std::string HttpRequest::error() const {
  std::lock_guard lock(mu_);
  return error_;
}

long HttpRequest::status() const {
  std::lock_guard lock(mu_);
  return status_;
}

bool HttpRequest::waitFor(std::chrono::milliseconds limit) const {
  std::unique_lock lock(mu_);
  // The predicate covers a request finished before the wait began, as well as spurious wakeups.
  return cv_.wait_for(lock, limit, [&] { return done_; });
}

// The first result stands and later calls change nothing. Waiters are notified after the lock is
// released, so they don't wake just to block on it.
void HttpRequest::finish(std::string error, long status) {
  {
    std::lock_guard lock(mu_);
    if (done_) return;
    error_ = std::move(error);
    status_ = status;
    done_ = true;
  }
  cv_.notify_all();
}

namespace {

// curl's global setup belongs to the process, so it is shared by all clients rather than kept in
// Impl.
std::once_flag gCurlInit;

// How long the worker sleeps in poll when nothing happens; wakeups cut it short.
constexpr int kPollMs = 250;

// Reporting the full size tells curl that the data was consumed; a smaller number would fail the
// transfer.
size_t discardBody(char*, size_t size, size_t count, void*) { return size * count; }

// A nonzero answer makes curl abort the transfer with CURLE_ABORTED_BY_CALLBACK, which end() turns
// into "cancelled".
int checkStop(void* stopFlag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<std::atomic<bool>*>(stopFlag)->load() ? 1 : 0;
}

}  // namespace

struct HttpClient::Impl {
  // Guards the queue, the limits, the drop count and stopping. The atomics below are used without
  // it, from curl's callback and the timeout setters.
  std::mutex mu;
  std::deque<std::shared_ptr<HttpRequest>> queue;
  std::size_t capacity = kDefaultQueueCapacity;
  std::size_t maxParallel = kDefaultMaxParallel;
  std::size_t dropped = 0;
  bool stopping = false;
  CURLM* multi = nullptr;
  std::thread worker;

  std::atomic<bool> stop{false};
  std::atomic<long> connectMs{kDefaultConnectTimeout.count()};
  std::atomic<long> totalMs{kDefaultTotalTimeout.count()};

  // Held by pointer because curl writes into errorText for as long as the handle lives, so its
  // address must not change.
  struct Transfer {
    std::shared_ptr<HttpRequest> request;
    char errorText[CURL_ERROR_SIZE] = {};
  };
  std::map<CURL*, std::unique_ptr<Transfer>> running;  // worker only

  // Under mu.
  bool startWorker() {
    // A non-null multi also means that the worker is running. The new thread's first lock waits
    // for get() to release mu, so it finds the request already queued.
    if (multi) return true;
    std::call_once(gCurlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi = curl_multi_init();
    if (!multi) return false;
    try {
      worker = std::thread([this] { run(); });
    } catch (const std::system_error&) {
      // Undoing the handle lets the next get() try to start the worker again.
      curl_multi_cleanup(multi);
      multi = nullptr;
      return false;
    }
    return true;
  }

  // Called on the worker with mu held. A request that can't start is finished here and never
  // enters running.
  void begin(std::shared_ptr<HttpRequest> request) {
    CURL* easy = curl_easy_init();
    if (!easy) {
      request->finish("cannot start the request", 0);
      return;
    }
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    curl_easy_setopt(easy, CURLOPT_URL, t->request->url().c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    // Keeps curl from using signals for its timeouts, which is unsuitable in a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connectMs.load());
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, totalMs.load());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // A redirect is not followed: a 302 ends as a success with status 302, as only 400 and above
    // count as errors.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Fallwise");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discardBody);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, checkStop);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &stop);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorText);
#if LIBCURL_VERSION_NUM >= 0x075700
    // Do not wait for a name lookup still running when the transfer is dropped.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
#endif
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
      t->request->finish("cannot start the request", 0);
      curl_easy_cleanup(easy);
      return;
    }
    running.emplace(easy, std::move(t));
  }

  void end(CURL* easy, CURLcode result) {
    auto it = running.find(easy);
    if (it == running.end()) return;
    Transfer& t = *it->second;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    std::string error;
    if (result == CURLE_OK) {
      if (status >= 400) error = "HTTP " + std::to_string(status);
    } else if (result == CURLE_ABORTED_BY_CALLBACK && stop) {
      error = "cancelled";
    } else {
      error = t.errorText[0] ? t.errorText : curl_easy_strerror(result);
    }
    // The error text has been copied by now, and the handle must leave the multi before it is
    // freed.
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    // Taken out first, because erasing the entry destroys the Transfer that t refers to.
    auto request = std::move(t.request);
    running.erase(it);
    request->finish(std::move(error), status);
  }

  void run() {
    for (;;) {
      {
        // Held only while requests are taken from the queue, so get() is not blocked during
        // network work.
        std::lock_guard lock(mu);
        if (stopping) break;
        while (running.size() < maxParallel && !queue.empty()) {
          auto r = std::move(queue.front());
          queue.pop_front();
          begin(std::move(r));
        }
      }
      int stillRunning = 0;
      curl_multi_perform(multi, &stillRunning);
      int left = 0;
      while (CURLMsg* m = curl_multi_info_read(multi, &left))
        if (m->msg == CURLMSG_DONE) end(m->easy_handle, m->data.result);
      // Returns early on socket activity or a wakeup. A wakeup sent before the poll begins still
      // counts, so a request queued in between is not left waiting.
      curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
    }
    // Whatever is still running or waiting ends now.
    for (auto& [easy, t] : running) {
      curl_multi_remove_handle(multi, easy);
      curl_easy_cleanup(easy);
      t->request->finish("cancelled", 0);
    }
    running.clear();
    std::deque<std::shared_ptr<HttpRequest>> left;
    {
      std::lock_guard lock(mu);
      // Emptied under the lock but finished outside it, so mu is not held while waiters are
      // notified.
      left.swap(queue);
    }
    for (auto& r : left) r->finish("cancelled", 0);
  }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() { shutdown(); }

HttpClient& HttpClient::shared() {
  static HttpClient client;
  return client;
}

std::shared_ptr<HttpRequest> HttpClient::get(const std::string& url) {
  auto request = std::make_shared<HttpRequest>(url);
  std::string failure;
  bool logDrop = false;
  {
    std::lock_guard lock(impl_->mu);
    if (impl_->stopping) {
      failure = "cancelled";
    } else if (impl_->queue.size() >= impl_->capacity) {
      ++impl_->dropped;
      failure = "dropped: queue full";
      logDrop = true;
    } else if (!impl_->startWorker()) {
      failure = "cannot start the HTTP worker";
    } else {
      impl_->queue.push_back(request);
      curl_multi_wakeup(impl_->multi);
    }
  }
  if (!failure.empty()) {
    // Done outside the client's lock, as is the logging; the caller gets a request that is already
    // done rather than null.
    request->finish(failure, 0);
    if (logDrop) Log::line("HTTP queue full, request dropped: " + url);
  }
  return request;
}

void HttpClient::setConnectTimeout(std::chrono::milliseconds t) { impl_->connectMs = long(t.count()); }
void HttpClient::setTotalTimeout(std::chrono::milliseconds t) { impl_->totalMs = long(t.count()); }

void HttpClient::setQueueCapacity(std::size_t n) {
  std::lock_guard lock(impl_->mu);
  // At least one, since a capacity of zero would drop every request.
  impl_->capacity = std::max<std::size_t>(n, 1);
}

void HttpClient::setMaxParallel(std::size_t n) {
  std::lock_guard lock(impl_->mu);
  impl_->maxParallel = std::max<std::size_t>(n, 1);
  // Wakes the worker so that a raised limit takes effect without waiting out the poll.
  if (impl_->multi) curl_multi_wakeup(impl_->multi);
}

std::size_t HttpClient::droppedCount() const {
  std::lock_guard lock(impl_->mu);
  return impl_->dropped;
}

void HttpClient::shutdown() {
  {
    std::lock_guard lock(impl_->mu);
    if (impl_->stopping) return;
    impl_->stopping = true;
    impl_->stop = true;
    if (impl_->multi) curl_multi_wakeup(impl_->multi);
  }
  // Joined without holding mu, which the worker needs in order to leave its loop. The multi handle
  // is freed afterwards because the worker uses it to the end.
  if (impl_->worker.joinable()) impl_->worker.join();
  std::lock_guard lock(impl_->mu);
  if (impl_->multi) curl_multi_cleanup(impl_->multi);
  impl_->multi = nullptr;
}

}  // namespace fw
