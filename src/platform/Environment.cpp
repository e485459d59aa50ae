/*
 * Builds the environment variables of a prefix from its registry store and expands %NAME%
 * references against them. read() fills the variables in a fixed order: the system root, the
 * machine environment values, the profile folder, the shell folder paths, then the user
 * environment values. set() replaces the value of a name that equalNames matches, so a later
 * source overrides an earlier one while the variable keeps its first spelling and position.
 * expand() only sees the variables set so far, which matters because read() expands USERPROFILE
 * partway through.
 */
#include "platform/Environment.h"

#include "platform/LaunchProbe.h"
#include "platform/Registry.h"
#include "platform/Text.h"

namespace kestrane::files {

namespace {

constexpr std::string_view kMachineEnvironment = "System\\CurrentControlSet\\Control\\Session Manager\\Environment";
constexpr std::string_view kUserEnvironment = "Environment";
constexpr std::string_view kProfileList = "Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
// The profile list entry for USERPROFILE is looked up under this one fixed SID.
constexpr std::string_view kUserSid = "S-1-5-21-0-0-0-1000";

// Every value of a key as text, in the registry's order.
void addValuesOf(PrefixEnvironment& env, const reg::RegistryStore& store, reg::Root root, std::string_view path) {
    // A missing key adds nothing. A value whose query fails is skipped. Each value is stored as
    // text(), which reads the data as UTF-16 up to its first zero unit, whatever its type.
    auto key = store.openKey(root, path, reg::KEY_READ);
    if (!key)
        return;
    for (const auto& name : store.valueNames(*key))
        if (auto v = store.queryValue(*key, name))
            env.set(name, v->text());
}

// Returns empty both when the key or value is missing and when the value is empty, and callers
// treat empty as absent.
std::string readText(const reg::RegistryStore& store, reg::Root root, std::string_view path, std::string_view name) {
    auto key = store.openKey(root, path, reg::KEY_READ);
    if (!key)
        return {};
    auto v = store.queryValue(*key, name);
    return v ? v->text() : std::string();
}

}  // namespace

PrefixEnvironment PrefixEnvironment::read(const reg::RegistryStore& store) {
    using reg::Root;
    PrefixEnvironment env;
    const std::string systemRoot = readText(store, Root::LocalMachine, reg::kNtCurrentVersionKey, "SystemRoot");
    if (!systemRoot.empty()) {
        env.set("SystemRoot", systemRoot);
        env.set("windir", systemRoot);
        // The drive comes from the first two characters: "C:\windows" gives "C:". A root without
        // ':' second sets no SystemDrive.
        if (systemRoot.size() >= 2 && systemRoot[1] == ':')
            env.set("SystemDrive", systemRoot.substr(0, 2));
    }
    // These come after SystemRoot, so a SystemRoot or windir value in the machine environment
    // overrides the one derived above.
    addValuesOf(env, store, Root::LocalMachine, kMachineEnvironment);
    // The profile: its folder from the profile list, else the folder that
    // holds the user's application data.
    std::string profile = readText(store, Root::LocalMachine, std::string(kProfileList) + "\\" +
                                                                       std::string(kUserSid), "ProfileImagePath");
    if (profile.empty()) {
        std::string appData = readText(store, Root::CurrentUser, reg::kShellFoldersKey, "AppData");
        auto cut = text::asciiLower(appData).rfind("\\appdata\\");
        if (cut != std::string::npos)
            profile = appData.substr(0, cut);
    }
    // The profile path may itself hold %...% references, so it is expanded with the variables set
    // so far.
    if (!profile.empty())
        env.set("USERPROFILE", env.expand(profile));
    for (auto [variable, folder] : {std::pair{"APPDATA", "AppData"}, std::pair{"LOCALAPPDATA", "Local AppData"}})
        if (std::string f = readText(store, Root::CurrentUser, reg::kShellFoldersKey, folder); !f.empty())
            env.set(variable, f);
    // This comes last, so user environment values override the machine ones and the shell folder
    // paths.
    addValuesOf(env, store, Root::CurrentUser, kUserEnvironment);
    return env;
}

// A linear scan, so a repeated set() on a name keeps the first spelling of that name.
void PrefixEnvironment::set(std::string name, std::string value) {
    for (auto& [n, v] : m_vars)
        if (text::equalNames(n, name)) {
            v = std::move(value);
            return;
        }
    m_vars.emplace_back(std::move(name), std::move(value));
}

std::optional<std::string> PrefixEnvironment::value(std::string_view name) const {
    for (const auto& [n, v] : m_vars)
        if (text::equalNames(n, name))
            return v;
    return std::nullopt;
}

std::string PrefixEnvironment::expand(std::string_view text) const {
    std::string out(text);
    // At most four rounds resolve references nested up to four deep. The loop also stops once no
    // '%' remains or a round changes nothing. The bound ends a self-referencing variable such as
    // A=%A%x after four rounds.
    for (int round = 0; round < 4 && out.find('%') != std::string::npos; ++round) {
        std::string next = expandVariables(out, m_vars);
        if (next == out)
            break;
        out = std::move(next);
    }
    return out;
}

// An unset name gives an empty string.
std::string PrefixEnvironment::expanded(std::string_view name) const {
    auto v = value(name);
    return v ? expand(*v) : std::string();
}

}  // namespace kestrane::files
