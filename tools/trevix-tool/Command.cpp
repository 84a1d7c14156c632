/*
 * Keeps the list of trevix-tool subcommands and the helpers that read options from a subcommand's
 * arguments. Each static CommandRegistration appends to the vector returned by Commands(). That
 * vector is a function-local static created on its first call, so registrations made from other
 * files' static initialisers find it ready whatever their order. The option helpers scan the
 * argument list from the front and compare whole strings.
 */
#include "tools/trevix-tool/Command.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace trevix::tool {

std::vector<CommandInfo>& Commands() {
    static std::vector<CommandInfo> commands;
    return commands;
}

CommandRegistration::CommandRegistration(std::string name, std::string usage, CommandFunction run,
                                         CommandNeeds needs) {
    Commands().push_back({std::move(name), std::move(usage), std::move(run), needs});
}

std::string OptionValue(std::span<const std::string> args, std::string_view name,
                        std::string fallback) {
    // The first occurrence wins, and a name standing as the last argument has no value, so
    // fallback is returned.
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == name)
            return args[i + 1];
    return fallback;
}

std::optional<double> NumberOption(std::span<const std::string> args, std::string_view name,
                                   double fallback) {
    // An option present without a value gets "" from OptionValue, which the empty check turns into
    // nullopt.
    if (!HasOption(args, name))
        return fallback;
    const std::string text = OptionValue(args, name);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || errno != 0 || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool HasOption(std::span<const std::string> args, std::string_view name) {
    return std::find(args.begin(), args.end(), name) != args.end();
}

std::vector<std::string> Positionals(std::span<const std::string> args,
                                     std::initializer_list<std::string_view> valueOptions) {
    std::vector<std::string> result;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i].starts_with("--")) {
            // A listed option skips its value, so "--out x" leaves x out; any other "--" argument
            // is taken as a flag.
            if (std::find(valueOptions.begin(), valueOptions.end(), args[i]) != valueOptions.end())
                ++i;
            continue;
        }
        result.push_back(args[i]);
    }
    return result;
}

} // namespace trevix::tool
