#pragma once
// The fixed rows of the computer summary, lvall, and the "Category" texts of
// both summaries. The rows of lvapply are those of the applications found,
// in the order of the category table.

#include <array>
#include <string_view>

namespace kestrane {

struct ComputerRow {
    std::string_view caption;
    std::string_view category;  // the "Category" column; empty for row 0
    bool checkedAtStart;
};

inline constexpr std::string_view kRegistryColumn = "Registry";
inline constexpr std::string_view kPrivacyColumn = "Privacy Threats";
inline constexpr std::string_view kApplicationsColumn = "Applications";

// Row 0 switches the registry backup; the family of a row's category says
// whether it counts as registry errors or as privacy threats, and the
// model checks it against the row's "Category" column when it starts.
inline constexpr std::array<ComputerRow, 21> kComputerRows{{
    {"Create Registry Backup", "", false},
    {"Running While Startup", "Registry", true},
    {"Uninstaller Bugs", "Registry", true},
    {"Unused Extensions", "Registry", true},
    {"Missing ActiveX and DLLs", "Registry", true},
    {"Help Files", "Registry", true},
    {"Fonts Registration", "Registry", true},
    {"Virtual Components", "Registry", true},
    {"Obsolete Software", "Registry", true},
    {"Recent Documents", "Privacy Threats", true},
    {"Recycle Bin", "Privacy Threats", true},
    {"Temporary Files", "Privacy Threats", true},
    {"Clipboard", "Privacy Threats", true},
    {"Memory Dumps", "Privacy Threats", true},
    {"Chkdsk Files", "Privacy Threats", true},
    {"Log Files", "Privacy Threats", true},
    {"Cookies", "Privacy Threats", true},
    {"History", "Privacy Threats", true},
    {"Temporary IE", "Privacy Threats", true},
    {"Advanced Privacy Threats Analysis", "Privacy Threats", true},
    {"Progressive Registry Analysis", "Registry", false},
}};

inline constexpr int kBackupRow = 0;

}  // namespace kestrane
