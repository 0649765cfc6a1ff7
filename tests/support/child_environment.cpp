/*
 * Merges the inherited variables with the caller's changes in a map, so that each name comes out
 * once, in sorted order.
 */
#include "support/child_environment.h"

extern char** environ;

namespace ca32k::testing {

std::vector<std::string> child_environment(const std::map<std::string, std::string>& set_env,
                                           const std::vector<std::string>& unset_env) {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::size_t equals = text.find('=');
        // The first '=' splits the text: "A=b=c" gives the name A and the value "b=c".
        if (equals != std::string::npos) {
            variables[text.substr(0, equals)] = text.substr(equals + 1);
        }
    }
    for (const std::string& name : unset_env) {
        variables.erase(name);
    }
    // Set after the removals, so a name in both lists ends up set.
    for (const auto& [name, value] : set_env) {
        variables[name] = value;
    }
    std::vector<std::string> result;
    for (const auto& [name, value] : variables) {
        result.push_back(name + "=" + value);
    }
    return result;
}

} // namespace ca32k::testing
