#pragma once
// Kills a process that saves a prefix's registry at moments spread over the
// write of the temporary file, what follows it and the rename, and checks
// what is left: the hive is its old bytes or its new ones, and the next
// start removes the temporary file a kill left.

#include <cstdint>
#include <filesystem>
#include <string>

namespace kestrane::test {

struct KillTrials {
    int trials = 0;
    int old = 0;           // the hive kept its old bytes (and its file)
    int fresh = 0;         // the hive has the new bytes (a new file)
    int leftovers = 0;     // temporary files found after the kill
    int removedAtStart = 0;  // of them, removed by the next start
    // Where the kills fell, as the prefix's folder shows it afterwards:
    int beforeWrite = 0;   // no temporary file yet
    int inWrite = 0;       // the temporary file holds the start of the new text
    int written = 0;       // it holds all of it and is not renamed yet
    int renamed = 0;       // the rename was done, the process had not ended
    int finished = 0;      // the process had ended before the kill
    std::string failure;   // the first trial whose hive was neither, or another fault
    // Of three uninterrupted saves, the longest times from the temporary
    // file's creation to the end of its write, to the rename, and from the
    // rename to the end of the process.
    double writeMilliseconds = 0;
    double renameMilliseconds = 0;
    double afterMilliseconds = 0;
};

// Runs `trials` kills on a prefix: each trial restores the old system.reg,
// forks a child that opens the prefix, sets one value in HKLM and saves
// (fresh time stamps from a fixed clock, so the new bytes are known), and
// kills it with SIGKILL. The parent watches the prefix's folder (inotify):
// a third of the kills fall at a random moment of the temporary file's
// write, a third between its end and the rename, a third after the rename
// (whether or not the process has ended by then); where each kill really
// fell is read from the folder afterwards. After each trial the prefix is
// opened again, which must remove what the killed save left. At the end the
// hive holds the new bytes, as an uninterrupted save leaves it.
//
// When `keep` names a folder, the hive as the first kill inside the write
// left it is copied there as "system.reg.old", and as the first kill after
// the rename left it as "system.reg.new" (one that found the process still
// running when there was one).
KillTrials killDuringSave(const std::filesystem::path& prefix, int trials, std::uint32_t seed,
                          const std::filesystem::path& keep = {});

// The figures of the trials on one line.
std::string describe(const KillTrials& r);

}  // namespace kestrane::test
