#include "platform/linux/speech/SpeechOutput.h"

#include <fcntl.h>
#include <libspeechd.h>
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <utility>

namespace golf {

namespace {

// How long the end of the game waits for the speech thread to let the
// server go; a server that does not answer is not waited for.
constexpr std::chrono::milliseconds closingWait{500};

enum class WordsKind { Text, Character };

struct Words {
  WordsKind kind = WordsKind::Text;
  std::string text;
};

SPDConnection* openConnection(const std::string& client) {
  char* error = nullptr;
  SPDConnection* connection = spd_open2(client.c_str(), "main", nullptr,
                                        SPD_MODE_SINGLE, nullptr, 1, &error);
  std::free(error);
  // The sound players and the shell the game starts are no clients.
  if (connection != nullptr) fcntl(connection->socket, F_SETFD, FD_CLOEXEC);
  return connection;
}

bool send(SPDConnection* connection, const Words& words) {
  if (words.kind == WordsKind::Character) {
    const std::string name = words.text == " " ? "space" : words.text;
    return spd_char(connection, SPD_MESSAGE, name.c_str()) == 0;
  }
  return spd_say(connection, SPD_MESSAGE, words.text.c_str()) >= 0;
}

}  // namespace

struct SpeechOutput::Channel {
  std::mutex mutex;
  std::condition_variable changed;
  bool cancelWanted = false;
  // Each is sent after a cancel of what is being said, in order.
  std::deque<Words> waiting;
  bool stopping = false;
  std::promise<void> closed;

  // `replaces`: words not sent yet are dropped first (a new screen's words
  // make them stale); else they keep their turn (typed characters).
  void hand(std::optional<Words> words, bool replaces) {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      if (replaces) waiting.clear();
      if (words) {
        waiting.push_back(std::move(*words));
      } else {
        cancelWanted = true;
      }
    }
    changed.notify_one();
  }
};

namespace {

// The speech thread: it alone talks to the server.
void run(const std::shared_ptr<SpeechOutput::Channel>& channel,
         const std::string& client) {
  SPDConnection* connection = openConnection(client);
  bool reconnected = false;
  for (;;) {
    std::optional<Words> words;
    {
      std::unique_lock<std::mutex> lock(channel->mutex);
      channel->changed.wait(lock, [&] {
        return channel->stopping || channel->cancelWanted ||
               !channel->waiting.empty();
      });
      if (channel->stopping) break;
      // Words bring their own cancel.
      channel->cancelWanted = false;
      if (!channel->waiting.empty()) {
        words = std::move(channel->waiting.front());
        channel->waiting.pop_front();
      }
    }
    if (connection == nullptr) continue;  // silent for good
    bool sent = spd_cancel(connection) == 0;
    if (sent && words) sent = send(connection, *words);
    if (sent || connection->stream != nullptr) continue;
    // The server has gone: once it is reached again, what was being said
    // is said anew; after that a loss leaves the game silent.
    spd_close(connection);
    connection = nullptr;
    if (reconnected) continue;
    reconnected = true;
    connection = openConnection(client);
    if (connection != nullptr && words) send(connection, *words);
  }
  if (connection != nullptr) spd_close(connection);
  channel->closed.set_value();
}

}  // namespace

SpeechOutput::SpeechOutput(const std::string& client)
    : channel_(std::make_shared<Channel>()) {
  // The speech thread takes no signals: they belong to the game's thread.
  // A server gone away is then an error of the write (EPIPE), not a signal
  // that ends the game.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  thread_ = std::thread([channel = channel_, client] { run(channel, client); });
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

SpeechOutput::~SpeechOutput() {
  std::future<void> closed = channel_->closed.get_future();
  {
    const std::lock_guard<std::mutex> lock(channel_->mutex);
    channel_->stopping = true;
  }
  channel_->changed.notify_one();
  if (closed.wait_for(closingWait) == std::future_status::ready) {
    thread_.join();
  } else {
    // A server that keeps the thread waiting: the thread keeps what it
    // uses and ends with the program.
    thread_.detach();
  }
}

void SpeechOutput::say(std::string text) {
  channel_->hand(Words{WordsKind::Text, std::move(text)}, true);
}

void SpeechOutput::sayCharacter(std::string character) {
  channel_->hand(Words{WordsKind::Character, std::move(character)}, false);
}

void SpeechOutput::cancel() { channel_->hand(std::nullopt, true); }

}  // namespace golf
