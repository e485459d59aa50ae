/*
 * Implements the undo subcommand. addTo registers its flags and the NAME argument on the parser.
 * Execute, which runs afterwards, checks how they were combined and opens a session on the prefix.
 * It then either prints the undo folder's entries or applies one named file, turning any failure
 * into an exit code.
 */
#include "cli/UndoCommand.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "backup/BackupFolder.h"
#include "cli/Session.h"

namespace kestrane::cli {

void UndoCommand::addTo(CLI::App& app) {
    m_app = app.add_subcommand("undo", "List the undo files of repairs, or load one back into the registry");
    auto* list = m_app->add_flag("--list", m_list, "List the undo files, the oldest first");
    m_app->add_flag("--json", m_json, "With --list: print one JSON array");
    auto* name = m_app->add_option("NAME", m_name, "The undo file to load back");
    // The parser itself rejects --list given together with NAME, before execute runs.
    list->excludes(name);
    // Options the subcommand does not know are passed up to the parent app, so global options may
    // follow "undo".
    m_app->fallthrough();
}

int UndoCommand::execute(const GlobalOptions& options, Io& io) {
    // These checks come before the session is opened, so a usage error returns kExitUsage without
    // reading the prefix.
    if (!m_list && m_name.empty()) {
        io.err << "kestrane-cli: undo: give --list, or the name of an undo file\n";
        return kExitUsage;
    }
    if (m_json && !m_list) {
        io.err << "kestrane-cli: undo: --json goes with --list\n";
        return kExitUsage;
    }
    // With --list the name is empty and goes unchecked. Otherwise a name with a folder part stops
    // here, before the registry is opened.
    if (!m_list && !backup::plainFileName(m_name)) {
        io.err << "kestrane-cli: \"" << m_name << "\" is not a file of the undo folder: give its file name only\n";
        return kExitUsage;
    }
    auto opened = Session::open(options, io);
    // Session::open yields either an exit status or the session; a status is handed back
    // unchanged.
    if (auto* status = std::get_if<int>(&opened)) return *status;
    Session& session = *std::get<std::unique_ptr<Session>>(opened);
    backup::UndoFolder& undo = session.computer().undo();
    // The folder's host path is needed to print full paths. An error here ends the command before
    // anything is listed or applied.
    auto folder = undo.hostFolder(false);
    if (!folder) {
        io.err << "kestrane-cli: " << folder.error().message << "\n";
        return kExitFailure;
    }
    if (m_list) {
        // Rows are collected only with --json, keeping the keys in insertion order. Without it,
        // each entry is printed as a tab-separated line inside the loop.
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        for (const auto& row : undo.list()) {
            if (m_json)
                rows.push_back({{"file", row.file},
                                {"path", (*folder / row.file).string()},
                                {"date", row.date},
                                {"time", row.time}});
            else
                io.out << row.file << "\t" << row.date << "\t" << row.time << "\n";
        }
        // The replace handler puts U+FFFD in place of invalid UTF-8 in a file name instead of
        // throwing.
        if (m_json) io.out << rows.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
        return kExitOk;
    }
    Status applied = undo.apply(m_name);
    if (!applied) {
        io.err << "kestrane-cli: " << applied.error().message << "\n";
        // A running wineserver or a registry changed on disk is a refusal, an unknown name is a
        // usage error, and anything else is a failure.
        switch (applied.error().kind) {
        case ErrorKind::WineRunning:
        case ErrorKind::ChangedOnDisk: return kExitRefused;
        case ErrorKind::NotFound: return kExitUsage;  // no undo file of that name
        default: return kExitFailure;
        }
    }
    io.out << "Loaded back " << (*folder / m_name).string() << "\n";
    return kExitOk;
}

}  // namespace kestrane::cli
