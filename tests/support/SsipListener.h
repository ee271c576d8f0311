// A speech server of a test's own: it takes connections on a unix socket
// and answers the speech protocol libspeechd speaks (SSIP) as a server
// would, says nothing, and keeps what it was sent with the instant it
// arrived (the monotonic clock, as the game's). It ends with the test:
// its thread, its connections and its socket are gone when it is.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace golf::testing {

class SsipListener {
 public:
  using Clock = std::chrono::steady_clock;
  struct Received {
    Clock::time_point at;
    // The command as sent ("CANCEL SELF", "CHAR a", "SET SELF ..."), or
    // "SPEAK " and the message's text, its lines parted by "\n".
    std::string what;
  };

  explicit SsipListener(const std::filesystem::path& socket);
  ~SsipListener();
  SsipListener(const SsipListener&) = delete;
  SsipListener& operator=(const SsipListener&) = delete;

  // SPEECHD_ADDRESS for a client of this server.
  std::string address() const { return "unix_socket:" + socket_.string(); }
  std::vector<Received> received() const;
  // What was received but the connection's own settings (SET ...).
  std::vector<std::string> said() const;
  // Polls until `done` holds for what was received; false after `timeout`.
  bool waitFor(const std::function<bool(const std::vector<Received>&)>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // Closes the connections open now, as a server that goes away would.
  void dropConnections();
  // While false, commands are kept but never answered (a server that hangs).
  void setAnswering(bool answering) { answering_ = answering; }
  int connectionsAccepted() const { return accepted_; }

 private:
  struct Connection {
    int fd = -1;
    std::string pending;  // bytes not yet a whole line
    bool inData = false;
    std::vector<std::string> data;
  };
  void run();
  void lineFrom(Connection& connection, std::string line);
  void keep(std::string what);
  void reply(const Connection& connection, const std::string& text) const;

  std::filesystem::path socket_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::atomic<bool> answering_{true};
  std::atomic<int> accepted_{0};
  int messages_ = 0;
  mutable std::mutex mutex_;
  std::vector<Received> received_;
  std::thread thread_;
};

}  // namespace golf::testing
