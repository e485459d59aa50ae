/*
 * Parses a regedit command line and either exports a prefix's whole registry to a .reg file or
 * imports one into it. run() collects the options and the file, takes the prefix from --prefix,
 * else $WINEPREFIX, else $HOME/.wine, and hands off to exportTo or importFrom. Errors go to the
 * error stream through fail (exit 1) or usage (exit 2, with the usage text). Exports replace the
 * target only once every byte is written and synced; imports change the registry in memory, ask,
 * and only then save.
 */
#include "RegeditCommand.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/RegFile.h"
#include "platform/RegistryStore.h"
#include "platform/WriteAll.h"

namespace kestrane::regedit {

namespace fs = std::filesystem;

namespace {

// Printed to the output stream for --help, and to the error stream after every usage error.
constexpr const char* kUsage =
    "Usage: regedit [--prefix DIR] /e FILE     export the whole registry to FILE\n"
    "       regedit [--prefix DIR] [/i] FILE   import FILE after a confirmation\n"
    "       regedit [--prefix DIR] /s FILE     import FILE without asking\n"
    "       regedit [--prefix DIR] --answered /i FILE\n"
    "                                          import FILE, its questions answered as a caller\n"
    "                                          that presses Enter on the confirmation and closes\n"
    "                                          the completion message would answer them\n"
    "Options may also be written -e, -i, -s or in upper case. The prefix is DIR,\n"
    "else $WINEPREFIX, else ~/.wine.\n";

// "/e", "-E", ...: the option letter in lower case, or 0.
char optionLetter(const std::string& arg) {
    // Only two-character arguments count, so /home/f.reg is never an option. OR-ing 0x20 turns an
    // ASCII capital into its small letter: 'E' (0x45) becomes 'e' (0x65).
    if (arg.size() != 2 || (arg[0] != '/' && arg[0] != '-'))
        return 0;
    const char c = static_cast<char>(arg[1] | 0x20);
    return c == 'e' || c == 'i' || c == 's' ? c : 0;
}

// Writes the file through a temporary file beside it, so that nobody ever
// sees half an export; `fill` hands it its bytes a piece at a time.
bool writeFileAtomically(const std::string& file,
                         const std::function<bool(const std::function<bool(std::string_view)>&)>& fill,
                         std::string& problem) {
    // mkstemp fills in the six X's with a unique name beside the target, so the rename below stays
    // on one filesystem and replaces the target in one step.
    std::string tmp = file + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        problem = std::strerror(errno);
        return false;
    }
    // umask can only be read by setting it, so it is set to 0 and put straight back; the file then
    // gets the mode a newly created one would have, e.g. 0666 & ~022 = 0644, instead of mkstemp's
    // owner-only mode.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bool ok = ::fchmod(fd, 0666 & ~mask) == 0;
    files::WritebackWriter writer(fd);
    // The writer's error number is put in errno so that the message below names it.
    ok = ok && fill([&](std::string_view bytes) {
        if (const int error = writer.write(bytes)) {
            errno = error;
            return false;
        }
        return true;
    });
    // The bytes must be on disk before the rename makes them the target's contents.
    ok = ok && ::fsync(fd) == 0;
    if (!ok)
        problem = std::strerror(errno);
    ::close(fd);
    if (ok && ::rename(tmp.c_str(), file.c_str()) != 0) {
        problem = std::strerror(errno);
        ok = false;
    }
    // Any failure removes the temporary file, so none is left beside the target.
    if (!ok)
        ::unlink(tmp.c_str());
    return ok;
}

// The questions answered as a caller that presses Enter on the confirmation
// (its default button, yes) and closes the completion message would answer
// them. No window is shown.
class AnsweredPrompter final : public Prompter {
public:
    bool confirm(const std::string&, const std::string&) override { return true; }
    void inform(const std::string&, const std::string&) override {}
};

}  // namespace


// One "regedit: " line on the error stream and exit 1; usage below also prints the usage text and
// exits 2.
int RegeditCommand::fail(const std::string& message) {
    m_err << "regedit: " << message << '\n';
    return kExitFailure;
}

int RegeditCommand::usage(const std::string& problem) {
    m_err << "regedit: " << problem << '\n' << kUsage;
    return kExitUsage;
}

int RegeditCommand::run(const std::vector<std::string>& args) {
    std::string prefix;
    std::string file;
    bool exporting = false, importing = false, silent = false, answered = false;
    // Options come in any order; a later --prefix replaces an earlier one, and /e or /i takes the
    // next argument as the file.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h" || arg == "/?") {
            m_out << kUsage;
            return kExitOk;
        }
        if (arg == "--prefix" || arg.rfind("--prefix=", 0) == 0) {
            if (arg == "--prefix" && i + 1 == args.size())
                return usage("--prefix needs a folder");
            // 9 is the length of "--prefix=", so --prefix=/p gives /p; an empty value falls back
            // to the environment below.
            prefix = arg == "--prefix" ? args[++i] : arg.substr(9);
            continue;
        }
        if (arg == "--answered") {
            answered = true;
            continue;
        }
        const char option = optionLetter(arg);
        if (option == 's') {
            silent = true;
            continue;
        }
        if (option == 'e' || option == 'i') {
            (option == 'e' ? exporting : importing) = true;
            if (i + 1 == args.size())
                return usage(arg + " needs a file name");
            if (!file.empty())
                return usage("only one file can be given");
            file = args[++i];
            continue;
        }
        // Anything left is the file unless it looks like an option: a dash argument longer than
        // one character, or a slash and one character, so /x is refused.
        if (arg.size() > 1 && (arg[0] == '-' || (arg[0] == '/' && arg.size() == 2)))
            return usage("unknown option " + arg);
        if (!file.empty())
            return usage(exporting ? "/e exports the whole registry; a key cannot be given"
                                   : "only one file can be given");
        file = arg;
    }
    // Checked after the loop, so the order of /e and /s does not matter.
    if (exporting && (importing || silent || answered))
        return usage("/e cannot be combined with /i, /s or --answered");
    if (file.empty())
        return usage("no file given");

    if (prefix.empty())
        prefix = m_env.winePrefix;
    if (prefix.empty()) {
        if (m_env.home.empty())
            return fail("no prefix given, and neither $WINEPREFIX nor $HOME is set");
        prefix = (fs::path(m_env.home) / ".wine").string();
    }
    if (exporting)
        return exportTo(prefix, file);
    // --answered swaps in a prompter local to this call; otherwise the constructor's prompter
    // asks.
    if (answered) {
        AnsweredPrompter prompter;
        return importFrom(prefix, file, silent, prompter);
    }
    return importFrom(prefix, file, silent, m_prompter);
}

int RegeditCommand::exportTo(const fs::path& prefix, const std::string& file) {
    auto store = reg::RegistryStore::openPrefix(prefix);
    if (!store)
        return fail(store.error().message);
    m_store = std::move(store.value());
    std::string problem;
    const reg::RegistryStore& registry = *m_store;
    if (!writeFileAtomically(
            file, [&](const std::function<bool(std::string_view)>& write) { return reg::exportRegistry(registry, write); },
            problem))
        return fail("cannot write " + file + ": " + problem);
    return kExitOk;
}


int RegeditCommand::importFrom(const fs::path& prefix, const std::string& file, bool silent, Prompter& prompter) {
    // The file is applied to the registry in memory as it is read, and the
    // registry is written only after the confirmation. A broken file is
    // reported before anyone is asked about it, and before a prefix that
    // cannot be read.
    auto store = reg::RegistryStore::openPrefix(prefix);
    if (!store) {
        // The callback discards every operation: the file is parsed only so that its error, if
        // any, is reported first.
        if (Status read = reg::readRegFile(file, [](reg::RegOperation&&) {}); !read)
            return fail("cannot import " + read.error().message);
        return fail(store.error().message);
    }
    m_store = std::move(store.value());
    reg::ImportReport report;
    // The change is applied in memory and counted into report; nothing is written yet.
    if (auto s = reg::importRegistryFile(*m_store, file, &report); !s)
        return fail("cannot import " + s.error().message);

    if (!silent && !prompter.confirm(kTitle, "Are you sure you want to add the information in " + file +
                                                   " to the registry of the Wine prefix " + prefix.string() + "?"))
        return fail("nothing was imported.");
    // Reached only after a yes or under /s.
    if (auto s = m_store->save(); !s)
        return fail(s.error().message);

    if (!silent) {
        std::ostringstream text;
        text << "The keys and values contained in " << file << " have been successfully added to the registry.";
        // Whatever the import skipped follows the completion sentence: one line for keys below
        // links, one per root the prefix lacks.
        if (report.belowLinks)
            text << "\n" << report.belowLinks
                 << " keys below link keys were left out: the keys the links point to hold them.";
        for (const auto& root : report.otherRoots)
            text << "\n" << root << " was left out: the prefix has no such hive.";
        prompter.inform(kTitle, text.str());
    }
    return kExitOk;
}

}  // namespace kestrane::regedit
