// Opera and Firefox: the cookies, cache, history and session files of their
// profile folders. Firefox names its profiles in profiles.ini; every profile
// it lists there is examined.

#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "scan/ApplicationList.h"
#include "scan/FileList.h"
#include "scan/apps/ApplicationScanners.h"

namespace kestrane {

namespace {

using reg::Root;

// The info text that addApplicationFileRow receives for every row.
constexpr std::string_view kInfo = "Internet Cache";
// This profile is added when its folder exists, even if profiles.ini does not list it.
constexpr std::string_view kLegacyProfile = "lugoaffv.default";
// Read limit for profiles.ini: 1 << 20 = 1,048,576 bytes.
constexpr std::size_t kMaxProfilesIni = 1 << 20;

// Reads the named value from the current user's shell folders key. Callers treat an empty result
// as no folder and add no sources for it.
std::string shellFolder(ScanContext& ctx, std::string_view value) {
    return reg::regReadString(ctx.store, Root::CurrentUser, reg::kShellFoldersKey, value);
}

// "each match" keeps every entry the pattern lists; "all entries" leaves out
// "." and "..": listSources leaves them out for both, and no pattern here
// can list them but "*.*".
void profileScan(ScanContext& ctx, ResultList& list, const std::vector<FileSource>& sources) {
    for (const auto& path : listSources(ctx, sources))
        addApplicationFileRow(ctx, list, path, kInfo);
    // The progress ramp runs after all rows are added, even when there were no sources.
    ctx.ramp(0, 100);
}

}  // namespace

// Turns profiles.ini text into profile folder names relative to Profiles, joined with backslashes.
// Only sections with IsRelative=1 and a Path starting with "profiles/" in any case count, after
// backslashes become slashes. For example, "Profiles/abc.default" gives "abc.default" and
// "Profiles\\a\\b" gives "a\\b", while "Profiles/../x", "Profiles/" and "Profiles/a/" are dropped.
// Duplicates are kept once, and the legacy profile goes last.
std::vector<std::string> firefoxProfiles(std::string_view profilesIni, bool lugoaffvExists) {
    std::vector<std::string> profiles;
    for (const auto& section : ini::parse(profilesIni)) {
        if (section.value("IsRelative").value_or("") != "1")
            continue;
        std::string path = section.value("Path").value_or("");
        for (char& c : path)
            if (c == '\\') c = '/';
        // Inside the Profiles folder only: no absolute path, no "..", no empty part.
        if (text::asciiLower(path.substr(0, 9)) != "profiles/")
            continue;
        std::string rest = path.substr(9);
        std::string name;
        bool inside = !rest.empty();
        for (std::size_t start = 0; inside && start <= rest.size();) {
            std::size_t slash = rest.find('/', start);
            // When no slash follows, npos takes the rest of the text as the last part.
            std::string part = rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            if (part.empty() || part == "." || part == ".." || part.find(':') != std::string::npos)
                inside = false;
            else
                name += (name.empty() ? "" : "\\") + part;
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
        if (inside && std::find(profiles.begin(), profiles.end(), name) == profiles.end())
            profiles.push_back(name);
    }
    if (lugoaffvExists && std::find(profiles.begin(), profiles.end(), kLegacyProfile) == profiles.end())
        profiles.emplace_back(kLegacyProfile);
    return profiles;
}

// Without an AppData folder the sources stay empty, so only the progress ramp runs. cache4 is
// listed in full with "*.*", and the other entries are single named files.
void operabro(ScanContext& ctx, ResultList& lvopera) {
    const std::string appData = shellFolder(ctx, "AppData");
    std::vector<FileSource> sources;
    if (!appData.empty()) {
        const std::string profile = appData + "\\Opera\\Opera\\profile\\";
        sources = {{profile, "cookies*.dat"}, {profile + "cache4\\", "*.*"}, {profile, "global.dat"},
                   {profile, "opera.dir"},    {profile, "download.dat"},    {profile, "vlink4.dat"},
                   {profile + "sessions\\", "autosave.win"}};
    }
    profileScan(ctx, lvopera, sources);
}

// Needs AppData and a file system. A missing or unreadable profiles.ini reads as empty, which
// leaves only the legacy profile, and only if its folder exists. Each profile adds its Cache
// folder under Local AppData when that folder is known, plus its two history files.
void mozillabro(ScanContext& ctx, ResultList& lvmozilla) {
    const std::string appData = shellFolder(ctx, "AppData");
    const std::string localAppData = shellFolder(ctx, "Local AppData");
    std::vector<FileSource> sources;
    if (!appData.empty() && ctx.files) {
        const std::string firefox = appData + "\\Mozilla\\Firefox\\";
        const std::string ini = ctx.files->readFile(firefox + "profiles.ini", kMaxProfilesIni).value_or("");
        const bool legacy = ctx.files->folderExists(firefox + "Profiles\\" + std::string(kLegacyProfile));
        for (const auto& name : firefoxProfiles(ini, legacy)) {
            if (!localAppData.empty())
                sources.push_back({localAppData + "\\Mozilla\\Firefox\\Profiles\\" + name + "\\Cache\\", "*.*"});
            const std::string profile = firefox + "Profiles\\" + name + "\\";
            sources.push_back({profile, "history.dat"});
            sources.push_back({profile, "formhistory.dat"});
        }
    }
    profileScan(ctx, lvmozilla, sources);
}

// Both browsers repair through applicationListRepair in Value mode.
void removeopera(ScanContext& ctx, ResultList& lvopera) { applicationListRepair(ctx, lvopera, ApplicationRepair::Value); }

void removemozilla(ScanContext& ctx, ResultList& lvmozilla) {
    applicationListRepair(ctx, lvmozilla, ApplicationRepair::Value);
}

}  // namespace kestrane
