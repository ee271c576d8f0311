/*
 * Plays a program through without a person: the program's announcements of what input it wants and
 * its key waits come in through overrides of the fake platform, and seeded draws decide the keys
 * sent back. An announcement is kept until the next key wait with no scripted key left, where the
 * screen is logged, an answer is chosen to suit the announcement, and the wait is run again.
 * Meters differ, as their keys are scheduled at once, when they are announced. The log and the
 * platform's own records are joined into one transcript, which is hashed into the digest. Both
 * depend on the order and number of draws, so an added or skipped draw changes the rest of a
 * session.
 */
#include "golden/AutoPlayer.h"

#include <algorithm>
#include <cstdio>

#include "core/Keys.h"

namespace golf::testing {
namespace {

// A key or a screen's bytes as text that a diff shows: the code-page-437
// bytes above 126 and the controls as \xNN.
std::string printable(const std::string& bytes) {
  // The backslash is escaped too, as \x5c, so a literal backslash in the data can't be mistaken
  // for the start of an escape.
  std::string text;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte <= 126 && byte != '\\') {
      text += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      text += escaped;
    }
  }
  return text;
}

// These words go into the transcript, so changing one changes the digests.
const char* kindName(InputKind kind) {
  switch (kind) {
    case InputKind::AnyKey:
      return "any";
    case InputKind::Meter:
      return "meter";
    case InputKind::OneOfKeys:
      return "one-of";
    case InputKind::Text:
      return "text";
  }
  return "?";
}

std::string wantedText(const InputWanted& wanted) {
  std::string text = kindName(wanted.kind);
  for (const std::string& key : wanted.keys) text += " " + printable(key);
  return text;
}

bool contains(const std::vector<std::string>& keys, const std::string& key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The keys that take the player elsewhere: the recalls, the exit menu and
// the leave question, with what answers the menu and the question.
struct Detour {
  std::string key;
  std::string followUp;
};
// Drawn from by index with equal chance, so Esc, listed twice, comes up in two of five detours,
// once with each follow-up.
const Detour detours[] = {
    {keys::F1, ""},   {keys::F2, ""},   {keys::Esc, "r"},
    {keys::Esc, "s"}, {keys::F10, "n"},
};

// A meter left running by a fault stops after this many notes.
constexpr int longestMeter = 600;

}  // namespace

// The seed is read from choices_, not from the parameter, which has been moved from by then; this
// needs choices_ declared before state_.
AutoPlayer::AutoPlayer(Choices choices)
    : choices_(std::move(choices)), state_(choices_.seed) {}

// Gives a number from 0 to below - 1. The product is shifted before the remainder is taken. below
// must not be 0, and neither must the seed, since a zero state stays zero.
std::uint64_t AutoPlayer::draw(std::uint64_t below) {
  // xorshift64*: the same numbers on every machine and build.
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  return (state_ * 2685821657736338717ULL >> 11) % below;
}

void AutoPlayer::play(const std::function<void()>& program) {
  const bool ended = runScripted(program);
  log_ << (ended ? "the program ended\n" : "the session is over\n");
}

void AutoPlayer::inputWanted(const InputWanted& wanted) {
  FakePlatform::inputWanted(wanted);
  wanted_ = wanted;
  log_ << "wanted " << wantedText(wanted) << " at " << now().count() << "\n";
  if (wanted.kind != InputKind::Meter) return;
  // The cues are three notes; a stop beyond the top note is on the way
  // down, one on the first note a void swing or the putt meter's rest.
  const int stop = 1 + static_cast<int>(draw(110));
  // About one meter in twelve also gets an F10, always before the stop: with stop at 40, F10 falls
  // on a count from 3 to 42 and the space on 43. The "n" is left for the next key wait.
  if (draw(12) == 0) {
    keyDuringNote(3 + static_cast<int>(draw(static_cast<std::uint64_t>(stop))),
                  keys::F10);
    followUp_ = "n";
  }
  keyDuringNote(3 + stop, " ");
  notesSinceStop_ = 0;
}

// Scripted keys go first. The second wait is outside the try, so running out there, like the throw
// at the session's limit, passes on to the caller.
void AutoPlayer::waitForKey(std::optional<TimePoint> deadline) {
  try {
    FakePlatform::waitForKey(deadline);
    return;
  } catch (const ScriptExhausted&) {
    // A key wait with nothing scripted for it: the player's turn.
  }
  writeScreen();
  // keyWaits_ grows only in answer(), so a limit of 400 allows 400 answers; the 401st wait still
  // has its screen logged before the session ends.
  if (keyWaits_ >= choices_.longestSession) throw ScriptExhausted();
  answer();
  FakePlatform::waitForKey(deadline);
}

void AutoPlayer::startTone(int frequencyHz, int counts, TimePoint endsAt) {
  FakePlatform::startTone(frequencyHz, counts, endsAt);
  // Tones of frequency 0 are not counted. The count restarts at each answer and each announced
  // meter, so only an unbroken run of notes reaches the limit.
  if (frequencyHz > 0 && ++notesSinceStop_ > longestMeter) {
    log_ << "a meter ran on: stopped\n";
    keyAt(now(), " ");
    notesSinceStop_ = 0;
  }
}

// The order of the answers decides, not the row: an earlier entry wins even when a later one
// matches higher up the screen. Empty means that no text matched.
std::string AutoPlayer::screenAnswer() const {
  for (const ScreenAnswer& answer : choices_.answers) {
    for (int row = 1; row <= screenRows; ++row) {
      if (rowText(row).find(answer.text) != std::string::npos) {
        return answer.key;
      }
    }
  }
  return {};
}

void AutoPlayer::answer() {
  ++keyWaits_;
  notesSinceStop_ = 0;
  // Taken and cleared before anything is chosen, so a follow-up lasts for one wait only and is
  // dropped if that wait does not offer its key.
  const std::string followUp = std::move(followUp_);
  followUp_.clear();
  const std::string onScreen = screenAnswer();
  // This wait is already counted, so with endAfterWaits at 300 the way out is first tried at the
  // 301st.
  const bool ending = !choices_.ending.empty() &&
                      keyWaits_ > choices_.endAfterWaits &&
                      (choices_.ending[0] == keys::Esc ||
                       contains(wanted_.keys, choices_.ending[0]));
  std::vector<std::string> given;
  if (!followUp.empty() && (wanted_.kind != InputKind::OneOfKeys ||
                            contains(wanted_.keys, followUp))) {
    given = {followUp};
  } else if (ending) {
    given = {choices_.ending[0]};
    if (choices_.ending.size() > 1) followUp_ = choices_.ending[1];
  } else if (!onScreen.empty()) {
    // Screen answers are not checked against the avoided keys, and they come before any draw, so
    // no detour can replace them.
    given = {onScreen};
  } else if (wanted_.kind != InputKind::Text && draw(9) == 0) {
    const Detour& detour = detours[draw(std::size(detours))];
    given = {detour.key};
    followUp_ = detour.followUp;
  } else if (wanted_.kind == InputKind::Text) {
    // entries must not be empty here, or draw would divide by zero.
    const std::string& entry = choices_.entries[draw(choices_.entries.size())];
    for (char c : entry) given.emplace_back(1, c);
    given.emplace_back(keys::Enter);
  } else {
    // A choice's answers, or any key: then also one of those that mean
    // something of their own ("y" to keep a sound player).
    std::vector<std::string> open;
    if (wanted_.kind != InputKind::OneOfKeys) open.emplace_back(" ");
    for (const std::string& key : wanted_.keys) {
      if (!contains(choices_.avoided, key)) open.push_back(key);
    }
    // When all the offered keys are avoided, a space is given and nothing is drawn.
    given = {open.empty() ? std::string(" ") : open[draw(open.size())]};
  }
  log_ << "keys";
  for (const std::string& key : given) log_ << " " << printable(key);
  log_ << "\n";
  typeKeys(given);
}

void AutoPlayer::writeScreen() {
  log_ << "wait at " << now().count() << " cursor " << cursorRow() << ","
       << cursorColumn() << (cursorVisible() ? " shown" : " hidden") << "\n";
  for (int row = 1; row <= screenRows; ++row) {
    log_ << printable(trimmedRow(row)) << " |";
    // The attributes in runs: "07*80", "1f*28 07*52".
    int column = 1;
    while (column <= screenColumns) {
      const std::uint8_t attribute = cell(row, column).attribute;
      int run = 0;
      // The first cell always matches its own attribute, so each run is at least one long and the
      // outer loop moves on.
      while (column <= screenColumns &&
             cell(row, column).attribute == attribute) {
        ++run;
        ++column;
      }
      char text[16];
      std::snprintf(text, sizeof text, " %02x*%d", attribute, run);
      log_ << text;
    }
    log_ << "\n";
  }
}

// Each section opens with its count, so a missing or extra record shows there as well as in its
// own line.
std::string AutoPlayer::transcript() const {
  std::ostringstream all;
  all << log_.str();
  all << "tones " << tones().size() << "\n";
  for (const RecordedTone& tone : tones()) {
    all << tone.frequencyHz << " " << tone.counts << " "
        << tone.startedAt.count() << "\n";
  }
  all << "commands " << commands().size() << "\n";
  for (const RecordedCommand& command : commands()) {
    all << printable(command.line) << " "
        << (command.mode == CommandMode::Background ? "background"
                                                    : "interactive")
        << " " << command.at.count() << "\n";
  }
  all << "meter calls " << visibleMeterEvents().size() << "\n";
  for (const VisibleMeterEvent& event : visibleMeterEvents()) {
    switch (event.kind) {
      case VisibleMeterEvent::Kind::Note:
        all << "note "
            << (event.ladder == MeterLadder::Swing ? "swing" : "putt") << " "
            << event.note << " " << event.audibleAt.count();
        break;
      case VisibleMeterEvent::Kind::Stopped:
        all << "stopped";
        break;
      case VisibleMeterEvent::Kind::Sample:
        all << "sample " << event.sample;
        break;
    }
    all << " " << event.at.count() << "\n";
  }
  all << "utterances " << utterances().size() << "\n";
  for (const Utterance& utterance : utterances()) {
    all << "said " << static_cast<int>(utterance.kind);
    for (const std::string& line : utterance.lines) {
      all << " | " << printable(line);
    }
    all << "\n";
  }
  all << "file events " << fileEvents.size() << "\n";
  for (const std::string& event : fileEvents) all << event << "\n";
  for (const auto& [name, content] : files) {
    all << "file " << name << " " << printable(content) << "\n";
  }
  return all.str();
}

// The cast to unsigned char keeps bytes above 127 from being sign-extended, which would make the
// hash depend on whether char is signed. The multiplication is meant to wrap at 64 bits.
std::uint64_t AutoPlayer::digest() const {
  // FNV-1a.
  std::uint64_t hash = 14695981039346656037ULL;
  for (char c : transcript()) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

}  // namespace golf::testing
