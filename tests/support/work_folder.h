// A test's own folder for the files it makes and the logs of what it runs: made fresh in /tmp,
// and removed once the test has passed, or kept for a look after a failure.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace ca32k::testing {

// /tmp/ca32k-NAME-XXXXXX, made; "" (and the test failed) when it cannot be.
inline std::string make_work_folder(const std::string& name) {
    std::string pattern = "/tmp/ca32k-" + name + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make " << pattern;
        return "";
    }
    return pattern;
}

// Removes the folder if the test has passed so far; otherwise keeps it and says where.
inline void remove_work_folder(const std::string& folder) {
    if (folder.empty()) {
        return;
    }
    if (::testing::Test::HasFailure()) {
        std::fprintf(stderr, "logs kept in %s\n", folder.c_str());
        return;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace ca32k::testing
