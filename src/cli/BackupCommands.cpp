/*
 * Implements the backup subcommands on top of a Session opened from the global options. addTo
 * registers one subcommand for each Kind and stores the parsed flag and name in members. execute
 * then checks the name, opens the session, maps the backups folder to a host path and dispatches
 * on the kind to the model or the BackupFolder. Optimize takes its own path through optimize,
 * which runs the optimizer's walk and counts what it showed. Each failure is written to io.err and
 * mapped to one of the exit statuses.
 */
#include "cli/BackupCommands.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "backup/BackupFolder.h"
#include "cli/Session.h"

namespace kestrane::cli {

namespace {

nlohmann::ordered_json rowJson(const BackupRow& row, const std::filesystem::path& folder) {
    // path joins the host folder and the file name, so it is a host path even though file is only
    // a name.
    return {{"file", row.file}, {"path", (folder / row.file).string()}, {"date", row.date}, {"time", row.time}};
}

}  // namespace

void BackupCommand::addTo(CLI::App& app) {
    switch (m_kind) {
    case Kind::Backup:
        m_app = app.add_subcommand("backup", "Back up the whole registry into the backups folder");
        m_app->add_flag("--json", m_json, "Print one JSON object");
        break;
    case Kind::List:
        m_app = app.add_subcommand("backups", "List the registry backups");
        m_app->add_flag("--json", m_json, "Print one JSON array");
        break;
    case Kind::Restore:
        m_app = app.add_subcommand("restore", "Load a registry backup back into the registry");
        m_app->add_option("NAME", m_name, "The backup's file name")->required();
        break;
    case Kind::Delete:
        m_app = app.add_subcommand("delete-backup", "Delete a registry backup");
        m_app->add_option("NAME", m_name, "The backup's file name")->required();
        break;
    case Kind::Optimize:
        m_app = app.add_subcommand("optimize", "Run the registry optimizer's walk (it only reads the registry)");
        break;
    }
    // fallthrough passes options the subcommand does not know, such as --prefix given after
    // "backup", on to the parent parser.
    m_app->fallthrough();
}

int BackupCommand::optimize(const GlobalOptions& options, Io& io) {
    auto opened = Session::open(options, io);
    if (auto* status = std::get_if<int>(&opened)) return *status;
    MainWindowModel& model = std::get<std::unique_ptr<Session>>(opened)->model();
    std::size_t keys = 0, values = 0;
    std::string lastNode, lastValue;
    // Each step compares the panel's labels with those of the step before, so a key or value name
    // counts once however many consecutive steps show it.
    model.optimizer().stepped = [&](const OptimizerPanel& p) {
        if (p.labelnode != lastNode) ++keys;
        if (p.labelvalues != lastValue) ++values;
        lastNode = p.labelnode;
        lastValue = p.labelvalues;
    };
    model.OBoptimizeClick();
    // The callback captures locals by reference, so it is cleared before they go out of scope.
    model.optimizer().stepped = nullptr;
    const OptimizerPanel& panel = model.optimizer();
    io.out << panel.hivetext << "\n" << panel.labelvalues << "\n"
           << "Keys shown: " << keys << ", value names shown: " << values << "\n"
           << model.status() << "\n";
    return kExitOk;
}

int BackupCommand::execute(const GlobalOptions& options, Io& io) {
    if (m_kind == Kind::Optimize) return optimize(options, io);
    // The name is checked before any session opens, so a path such as "../x.reg" is a usage error
    // that never touches a prefix.
    if ((m_kind == Kind::Restore || m_kind == Kind::Delete) && !backup::plainFileName(m_name)) {
        io.err << "kestrane-cli: \"" << m_name << "\" is not a file of the backups folder: give its file name only\n";
        return kExitUsage;
    }
    auto opened = Session::open(options, io);
    if (auto* status = std::get_if<int>(&opened)) return *status;
    Session& session = *std::get<std::unique_ptr<Session>>(opened);
    backup::BackupFolder& backups = session.computer().backups();
    // Only a new backup makes the folder; reading it adds nothing to the prefix.
    auto folder = backups.hostFolder(m_kind == Kind::Backup);
    if (!folder) {
        io.err << "kestrane-cli: " << folder.error().message << "\n";
        return kExitFailure;
    }

    switch (m_kind) {
    case Kind::Backup: {
        MainWindowModel& model = session.model();
        Status made = model.backupreg();
        session.frontend().finish();
        if (!made) {
            io.err << "kestrane-cli: the registry backup failed: " << made.error().message << "\n";
            return kExitFailure;
        }
        // The file, date and time come from the last row of the backups list; with an empty list
        // the row is empty and the plain output is the folder path alone. Binding the temporary to
        // a const reference keeps it alive.
        const BackupRow& row = model.LVbackup().rows().empty()
                                   ? BackupRow{}
                                   : BackupRow{model.LVbackup().rows().back().caption,
                                               model.LVbackup().rows().back().subitem(0),
                                               model.LVbackup().rows().back().subitem(1)};
        // error_handler_t::replace writes invalid UTF-8 in names as replacement characters instead
        // of throwing.
        if (m_json)
            io.out << rowJson(row, *folder).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
        else
            io.out << (*folder / row.file).string() << "\n";
        return kExitOk;
    }
    case Kind::List: {
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        for (const auto& row : backups.list()) {
            // Plain output is one tab-separated line per backup: file, date and time.
            if (m_json)
                rows.push_back(rowJson(row, *folder));
            else
                io.out << row.file << "\t" << row.date << "\t" << row.time << "\n";
        }
        if (m_json) io.out << rows.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
        return kExitOk;
    }
    case Kind::Restore: {
        // The wineserver check comes before restore so that this case gives kExitRefused rather
        // than a failure.
        if (auto pid = backups.wineServer()) {
            io.err << "kestrane-cli: a wineserver (pid " << *pid << ") serves " << session.prefix().string()
                   << ". Close all Wine programs of this prefix first; nothing was changed.\n";
            return kExitRefused;
        }
        Status restored = backups.restore(m_name, {}).status;
        if (!restored) {
            io.err << "kestrane-cli: " << restored.error().message << "\n";
            // A missing backup is reported as a usage error; other errors are failures.
            return restored.error().kind == ErrorKind::NotFound ? kExitUsage : kExitFailure;
        }
        io.out << "Restored " << (*folder / m_name).string() << "\n";
        return kExitOk;
    }
    // Optimize has already returned at the top of execute.
    case Kind::Optimize:
        break;
    case Kind::Delete: {
        Status removed = backups.remove(m_name);
        if (!removed) {
            io.err << "kestrane-cli: " << removed.error().message << "\n";
            return removed.error().kind == ErrorKind::NotFound ? kExitUsage : kExitFailure;
        }
        // A successful delete prints nothing.
        return kExitOk;
    }
    }
    return kExitUsage;
}

}  // namespace kestrane::cli
