// A fake platform that notes what a program asks to be swept of the
// temporary files killed writes leave (the fake's own writes leave none).
#pragma once

#include <string>
#include <vector>

#include "platform/fake/FakePlatform.h"

namespace golf::testing {

class SweptPlatform : public FakePlatform {
 public:
  void removeStaleTemporaries(const std::vector<std::string>& names) override {
    swept.push_back(names);
  }
  std::vector<std::vector<std::string>> swept;
};

}  // namespace golf::testing
