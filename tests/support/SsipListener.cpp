/*
 * Runs a small speech server on a thread of its own, which alone touches the connections and the
 * message count. It polls a wake pipe, the listening socket and the clients, cuts what arrives
 * into lines, stores commands and finished messages with their time and sends the replies. The
 * test's thread reads copies of that store under a mutex, and steers the listener by a byte in the
 * pipe or the atomic answering flag.
 */
#include "support/SsipListener.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <stdexcept>

namespace golf::testing {

namespace {

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(c));
  return text;
}

bool startsWith(const std::string& text, const std::string& head) {
  return text.compare(0, head.size(), head) == 0;
}

}  // namespace

SsipListener::SsipListener(const std::filesystem::path& socket)
    : socket_(socket) {
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = socket_.string();
  if (listener_ < 0 || path.size() >= sizeof address.sun_path) {
    throw std::runtime_error("cannot make the speech server's socket");
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) !=
          0 ||
      listen(listener_, 4) != 0 || pipe2(wake_, O_CLOEXEC) != 0) {
    throw std::runtime_error("cannot listen on " + path + ": " +
                             std::strerror(errno));
  }
  // Started last, because the thread uses the sockets and the pipe at once.
  thread_ = std::thread([this] { run(); });
}

SsipListener::~SsipListener() {
  // The thread sleeps in a poll without a timeout, so a byte must wake it; it is joined before the
  // descriptors it uses are closed.
  const char stop = 's';
  (void)!write(wake_[1], &stop, 1);
  thread_.join();
  close(listener_);
  close(wake_[0]);
  close(wake_[1]);
  std::filesystem::remove(socket_);
}

void SsipListener::run() {
  std::vector<Connection> connections;
  for (;;) {
    // Rebuilt each round: slot 0 is the pipe, slot 1 the listener, and connection i stands at slot
    // i + 2.
    std::vector<pollfd> watched{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    for (const Connection& c : connections)
      watched.push_back({c.fd, POLLIN, 0});
    if (poll(watched.data(), watched.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (watched[0].revents != 0) {
      char what = 0;
      (void)!read(wake_[0], &what, 1);
      if (what == 's') break;
      // 'd': the connections open now are dropped.
      for (Connection& c : connections) close(c.fd);
      connections.clear();
      // The results of this poll name closed descriptors now, so poll again; a client still
      // waiting to be accepted is reported anew.
      continue;
    }
    if ((watched[1].revents & POLLIN) != 0) {
      const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        connections.push_back(Connection{fd, {}, false, {}});
        ++accepted_;
      }
    }
    // Bounded by the watched list: a connection accepted just above has no slot yet and is served
    // next round.
    for (std::size_t i = 2; i < watched.size(); ++i) {
      if (watched[i].revents == 0) continue;
      Connection& c = connections[i - 2];
      char buffer[4096];
      const ssize_t got = read(c.fd, buffer, sizeof buffer);
      if (got <= 0) {
        close(c.fd);
        // Only marked here and erased after the loop, since erasing now would shift the later
        // connections away from their slots.
        c.fd = -1;
        continue;
      }
      c.pending.append(buffer, static_cast<std::size_t>(got));
      // One read may bring several lines or part of one: from "QUIT\r\nCH" the line QUIT is
      // handled and CH waits for more.
      for (std::size_t end;
           (end = c.pending.find("\r\n")) != std::string::npos;) {
        std::string line = c.pending.substr(0, end);
        c.pending.erase(0, end + 2);
        lineFrom(c, std::move(line));
      }
    }
    std::erase_if(connections, [](const Connection& c) { return c.fd < 0; });
  }
  for (Connection& c : connections) close(c.fd);
}

// After SPEAK a connection is in data mode, where lines are text and not commands until a lone dot
// ends the message; only then is it kept.
void SsipListener::lineFrom(Connection& c, std::string line) {
  if (c.inData) {
    if (line != ".") {
      // A line of the text that began with a dot was sent with two.
      if (startsWith(line, "..")) line.erase(0, 1);
      c.data.push_back(std::move(line));
      return;
    }
    c.inData = false;
    std::string text;
    for (const std::string& part : c.data) {
      if (!text.empty()) text += '\n';
      text += part;
    }
    c.data.clear();
    keep("SPEAK " + text);
    reply(c, "225-" + std::to_string(++messages_) +
                 "\r\n225 OK MESSAGE QUEUED\r\n");
    return;
  }
  const std::string command = upper(line.substr(0, line.find(' ')));
  if (command == "SPEAK") {
    c.inData = true;
    reply(c, "230 OK RECEIVING DATA\r\n");
    return;
  }
  keep(line);
  if (command == "CHAR" || command == "KEY") {
    reply(c, "225-" + std::to_string(++messages_) +
                 "\r\n225 OK MESSAGE QUEUED\r\n");
  } else if (command == "QUIT") {
    reply(c, "231 HAPPY HACKING\r\n");
  } else {
    reply(c, "200 OK\r\n");
  }
}

void SsipListener::keep(std::string what) {
  const std::lock_guard<std::mutex> lock(mutex_);
  received_.push_back(Received{Clock::now(), std::move(what)});
}

void SsipListener::reply(const Connection& c, const std::string& text) const {
  if (!answering_) return;
  (void)!send(c.fd, text.data(), text.size(), MSG_NOSIGNAL);
}

std::vector<SsipListener::Received> SsipListener::received() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

std::vector<std::string> SsipListener::said() const {
  std::vector<std::string> said;
  for (const Received& r : received()) {
    if (!startsWith(upper(r.what), "SET ")) said.push_back(r.what);
  }
  return said;
}

bool SsipListener::waitFor(
    const std::function<bool(const std::vector<Received>&)>& done,
    std::chrono::milliseconds timeout) {
  const auto until = Clock::now() + timeout;
  // Tested before the clock, so even a zero timeout checks once.
  while (!done(received())) {
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void SsipListener::dropConnections() {
  // Closing is left to the listener's thread, so the connections may still be open when this
  // returns.
  const char drop = 'd';
  (void)!write(wake_[1], &drop, 1);
}

}  // namespace golf::testing
