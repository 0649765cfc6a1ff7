// The texts of tests/support/rate_texts.txt: the one grammar of a rate, which every reader of one
// takes and refuses alike.
#pragma once

#include "support/read_file.h"

#include <sstream>
#include <string>
#include <vector>

namespace ca32k::testing {

struct RateText {
    std::string text;
    bool taken = false;
    std::string value; // of one taken: the rate, or "max"
};

inline std::vector<RateText> rate_texts() {
    std::istringstream lines(read_file(CA32K_SOURCE_DIR "/tests/support/rate_texts.txt"));
    std::vector<RateText> texts;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string verdict;
        RateText rate;
        words >> verdict >> rate.text >> rate.value;
        if (verdict != "take" && verdict != "refuse") {
            continue; // a comment
        }
        rate.taken = verdict == "take";
        if (rate.text == "''") {
            rate.text.clear();
        }
        texts.push_back(rate);
    }
    return texts;
}

} // namespace ca32k::testing
