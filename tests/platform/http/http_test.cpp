#include "platform/http/http.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "platform/http/local_http_server.h"
#include "platform/log/log.h"

using fw::HttpClient;
using namespace std::chrono_literals;
using Server = fwtest::LocalHttpServer;

namespace {

class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Requests to 127.0.0.1 must not go through a proxy of the machine.
    for (const char* v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                          "ALL_PROXY"}) {
      // The value is copied before unsetenv, which may invalidate the pointer from getenv. A
      // variable that was not set is not saved, so it stays unset after TearDown.
      if (const char* old = std::getenv(v)) saved_.emplace_back(v, old);
      unsetenv(v);
    }
    fw::Log::clearRecent();
  }
  void TearDown() override {
    client.shutdown();
    for (auto& [k, v] : saved_) setenv(k.c_str(), v.c_str(), 1);
  }
  HttpClient client;

 private:
  std::vector<std::pair<std::string, std::string>> saved_;
};

}  // namespace

TEST_F(HttpTest, GetSendsThePathUnchangedAndSucceeds) {
  Server server(Server::Mode::Ok);
  // The escapes must reach the server as written; decoding %7C or encoding its percent sign again
  // would change the request line compared below.
  std::string path = "action?n=andr_en&u=0123abcd&l=1&t=1700000000&op=finish%7C%7Ccnt%3B%3B1%7C1_0";
  auto r = client.get(server.url(path));
  EXPECT_EQ(r->url(), server.url(path));
  ASSERT_TRUE(r->waitFor(10s));
  EXPECT_TRUE(r->isDone());
  EXPECT_EQ(r->error(), "");
  EXPECT_EQ(r->status(), 200);
  EXPECT_EQ(server.requestLines(), std::vector<std::string>{"GET /" + path + " HTTP/1.1"});
}

TEST_F(HttpTest, FailuresEndWithAnErrorText) {
  client.setConnectTimeout(1000ms);
  // Trickle sends one byte per 50 ms of a 100000 byte body, so data keeps arriving and a limit on
  // the total time has to end it.
  client.setTotalTimeout(1000ms);
  struct Case {
    const char* name;
    std::optional<Server::Mode> mode;  // none: nothing listens
    // Zero leaves the status unchecked.
    int status;
    const char* errorPart;
  };
  const Case cases[] = {
      {"refused", std::nullopt, 0, "connect"},
      {"server error", Server::Mode::Status, 500, "HTTP 500"},
      {"not found", Server::Mode::Status, 404, "HTTP 404"},
      {"hang", Server::Mode::Hang, 0, "timed out"},
      {"trickle", Server::Mode::Trickle, 0, "timed out"},
      {"reset", Server::Mode::Reset, 0, "reset"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Server> server;
    std::string url = "http://127.0.0.1:" + std::to_string(Server::closedPort()) + "/visit";
    if (c.mode) {
      server.emplace(*c.mode, c.status);
      url = server->url("visit");
    }
    auto r = client.get(url);
    ASSERT_TRUE(r->waitFor(10s));
    EXPECT_NE(r->error().find(c.errorPart), std::string::npos) << r->error();
    if (c.status) {
      EXPECT_EQ(r->status(), c.status);
    }
  }
  for (const char* url : {"ftp://127.0.0.1/file", "file:///etc/passwd", "not a url", ""}) {
    auto r = client.get(url);
    ASSERT_TRUE(r->waitFor(10s)) << url;
    EXPECT_FALSE(r->error().empty()) << url;
  }
}

TEST_F(HttpTest, AHangingServerDoesNotHoldUpOthers) {
  // Longer than the 10 s wait below, so the stuck request cannot have timed out when it is
  // checked.
  client.setTotalTimeout(30s);
  Server slow(Server::Mode::Hang), fast(Server::Mode::Ok);
  auto stuck = client.get(slow.url("visit"));
  ASSERT_TRUE(slow.waitForRequests(1));
  auto quick = client.get(fast.url("visit"));
  ASSERT_TRUE(quick->waitFor(10s));
  EXPECT_EQ(quick->error(), "");
  EXPECT_FALSE(stuck->isDone());
}

// Shutdown must not wait for a server's timeout: running and queued requests end "cancelled".
TEST_F(HttpTest, ShutdownIsPromptWhateverTheServerDoes) {
  for (auto mode : {Server::Mode::Hang, Server::Mode::Trickle}) {
    SCOPED_TRACE(mode == Server::Mode::Hang ? "hang" : "trickle");
    HttpClient c;
    c.setConnectTimeout(30s);
    c.setTotalTimeout(60s);
    // With one place to run in, the second request has to wait in the queue.
    c.setMaxParallel(1);
    Server server(mode);
    auto running = c.get(server.url("visit"));
    ASSERT_TRUE(server.waitForRequests(1));
    auto queued = c.get(server.url("queued"));
    // Time in which a client that ignored the limit would start the second request.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(running->isDone());
    EXPECT_FALSE(queued->isDone());

    auto t0 = std::chrono::steady_clock::now();
    c.shutdown();
    auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_LT(took, 3s) << "a bound far below the 30 s timeouts, not a measurement";
    ASSERT_TRUE(running->isDone());
    ASSERT_TRUE(queued->isDone());
    EXPECT_EQ(running->error(), "cancelled");
    EXPECT_EQ(queued->error(), "cancelled");
    EXPECT_EQ(server.requestLines().size(), 1u) << "the queued request never started";

    // After shutdown, get() still returns a request, already ended, so callers need no special
    // case.
    auto late = c.get(server.url("late"));
    EXPECT_TRUE(late->isDone());
    EXPECT_EQ(late->error(), "cancelled");
  }
}

TEST_F(HttpTest, FullQueueDropsAndCounts) {
  client.setTotalTimeout(30s);
  client.setMaxParallel(1);
  client.setQueueCapacity(3);
  Server server(Server::Mode::Hang);
  auto first = client.get(server.url("0"));
  ASSERT_TRUE(server.waitForRequests(1));  // running, so it no longer takes a queue place

  std::vector<std::shared_ptr<fw::HttpRequest>> more;
  // One request runs and three places are free: requests 1 to 3 wait, 4 and 5 are dropped at once,
  // which gives the count of 2.
  for (int i = 1; i <= 5; ++i) more.push_back(client.get(server.url(std::to_string(i))));
  EXPECT_EQ(client.droppedCount(), 2u);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(more[size_t(i)]->isDone()) << i;
  for (int i = 3; i < 5; ++i) {
    EXPECT_TRUE(more[size_t(i)]->isDone()) << i;
    EXPECT_EQ(more[size_t(i)]->error(), "dropped: queue full");
  }
  // SetUp cleared the recent log, so these lines come from this test.
  int dropLines = 0;
  for (auto& l : fw::Log::recent())
    if (l.rfind("HTTP queue full, request dropped: ", 0) == 0) ++dropLines;
  EXPECT_EQ(dropLines, 2);
}
