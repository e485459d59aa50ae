#pragma once
// The folders of a Wine prefix whose user is "me", as the privacy
// categories read them: the machine's program-files folder and system
// root, the user's shell folders and TEMP, and the user's local Windows
// folder below the prefix.

#include <filesystem>
#include <string>

namespace kestrane::test {

inline const std::string kSystem = R"(
[Software\\Microsoft\\Windows\\CurrentVersion] 1
"ProgramFilesDir"="C:\\Program Files"

[Software\\Microsoft\\Windows NT\\CurrentVersion] 1
"SystemRoot"="C:\\windows"
)";
inline const std::string kShellFolders = R"(
[Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders] 1
"AppData"="C:\\users\\me\\AppData\\Roaming"
"Cache"="C:\\users\\me\\AppData\\Local\\Microsoft\\Windows\\INetCache"
"Cookies"="C:\\users\\me\\AppData\\Local\\Microsoft\\Windows\\INetCookies"
"History"="C:\\users\\me\\AppData\\Local\\Microsoft\\Windows\\History"
"Local AppData"="C:\\users\\me\\AppData\\Local"
"Recent"="C:\\users\\me\\AppData\\Roaming\\Microsoft\\Windows\\Recent"

[Environment] 1
"TEMP"="C:\\users\\me\\Temp"
)";
inline const std::filesystem::path kLocal = "drive_c/users/me/AppData/Local/Microsoft/Windows";

}  // namespace kestrane::test
