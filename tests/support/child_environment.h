// The environment for a child process: this process's, less some variables, plus others.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace ca32k::testing {

// "NAME=value" texts, ready for execve.
std::vector<std::string> child_environment(const std::map<std::string, std::string>& set_env,
                                           const std::vector<std::string>& unset_env);

} // namespace ca32k::testing
