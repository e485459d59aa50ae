/*
 * Builds the machine and user folders a scan works with from a registry store, and creates the
 * program's own folders. resolve() reads the common-files, program-files and system-root folders
 * from the machine hive and the application-data folder from the user hive. It derives the system
 * drive's root from the system root, so the system root must be read first. createProgramFolders()
 * creates the backups and startbug folders only where they are absent.
 */
#include "platform/SystemFolders.h"

#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "platform/TextOps.h"

namespace kestrane::files {

namespace {

constexpr std::string_view kCurrentVersion = "Software\\Microsoft\\Windows\\CurrentVersion";

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::string systemDriveRootOf(std::string_view systemRoot) {
    // A root that starts with a drive letter and a colon gives that drive's root: "c:\Windows"
    // gives "c:\". Any other form, for example an empty value, goes to the removeSubstring
    // fallback.
    if (systemRoot.size() >= 2 && isDriveLetter(systemRoot[0]) && systemRoot[1] == ':')
        return std::string(systemRoot.substr(0, 2)) + "\\";
    return text::removeSubstring("WINDOWS", systemRoot);
}

SystemFolders SystemFolders::resolve(const reg::RegistryStore& store) {
    using reg::Root;
    SystemFolders f;
    f.commonFiles = reg::regReadString(store, Root::LocalMachine, kCurrentVersion, "CommonFilesDir");
    f.programFiles = reg::regReadString(store, Root::LocalMachine, kCurrentVersion, "ProgramFilesDir");
    f.systemRoot = reg::regReadString(store, Root::LocalMachine, reg::kNtCurrentVersionKey, "SystemRoot");
    // Must follow the systemRoot read above, since it is derived from that value.
    f.systemDriveRoot = systemDriveRootOf(f.systemRoot);
    f.appData = reg::regReadString(store, Root::CurrentUser, reg::kShellFoldersKey, "AppData");
    return f;
}

void SystemFolders::createProgramFolders(FileSystem& files) const {
    // Failures are not reported: a scanner that needs a folder finds it missing.
    if (!files.folderExists(backupsFolder()))
        files.createFolders(backupsFolder());
    if (!files.folderExists(startbugFolder()))
        files.createFolders(startbugFolder());
}

}  // namespace kestrane::files
