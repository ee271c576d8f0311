// A fake platform that fills chosen rows with '#' the moment a chosen key
// is read, so that a test sees only what the program wrote after that key
// (a view shown again, rather than one left standing).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/fake/FakePlatform.h"

namespace golf::testing {

class WipingPlatform : public FakePlatform {
 public:
  void wipeOnKey(const std::string& key, std::vector<int> rows) {
    wipes_.push_back(Wipe{key, std::move(rows)});
  }

  std::optional<KeyEvent> pollKey() override {
    std::optional<KeyEvent> key = FakePlatform::pollKey();
    if (!key) return key;
    for (const Wipe& wipe : wipes_) {
      if (wipe.key != key->text) continue;
      for (int row : wipe.rows) {
        for (int column = 1; column <= screenColumns; ++column) {
          putCell(row, column, Cell{'#', 0x07});
        }
      }
    }
    return key;
  }

 private:
  struct Wipe {
    std::string key;
    std::vector<int> rows;
  };
  std::vector<Wipe> wipes_;
};

}  // namespace golf::testing
