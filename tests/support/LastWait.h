// What a program said at the last key wait of a run on the fake platform:
// the utterances handed over after the wait before it was told and before
// it was.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/fake/FakePlatform.h"

namespace golf::testing {

class LastWait {
 public:
  explicit LastWait(FakePlatform& fake) {
    fake.onInputWanted = [this](FakePlatform& f, const InputWanted&) {
      before_ = told_;
      told_ = f.utterances().size();
    };
  }
  std::vector<Utterance> said(const FakePlatform& fake) const {
    const std::vector<Utterance>& all = fake.utterances();
    return {all.begin() + static_cast<std::ptrdiff_t>(before_),
            all.begin() + static_cast<std::ptrdiff_t>(told_)};
  }

 private:
  std::size_t before_ = 0;
  std::size_t told_ = 0;
};

}  // namespace golf::testing
