// The rows of the category table for the applications, in the order of
// the applications summary: the five applets, always there, then the
// applications that get a row when they were found at start (by a key, or
// by a folder below the application-data folder). Their views, 13 to 28,
// are on the shared buttons.

#include "platform/RegistryStore.h"
#include "scan/ApplicationList.h"
#include "scan/SharedViews.h"
#include "scan/StatusTexts.h"
#include "scan/apps/ApplicationScanners.h"

namespace kestrane {

namespace {

using reg::Root;

// Found when its key under `root` exists.
Presence key(Root root, std::string path) {
    // Fields not named here keep their defaults.
    return {.probe = Presence::Probe::Key, .root = root, .path = std::move(path)};
}

// An application's row: `caption` names its summary row and menu item;
// the drivers' status texts name it `scanName`, its view `viewName`.
// Without `presence` it is an applet, always in the summary.
Category application(std::string scan, std::string list, std::vector<Column> columns, CategoryAction scanAction,
                     std::string repair, CategoryAction repairAction, std::string caption, std::string opener,
                     int viewNumber, const std::string& scanName, const std::string& viewName,
                     Presence presence = {}) {
    // caption is passed twice, as the summary row and as the menu caption, so both show the same
    // text; it is copied rather than moved for that reason. Every row is of the Recentlist family
    // under Menu::Applications, so its summary row goes to lvapply.
    Category c = sharedViewCategory({std::move(scan), std::move(list), std::move(columns), std::move(scanAction),
                                     std::move(repair), std::move(repairAction), caption, BadgeFamily::Recentlist,
                                     Menu::Applications, caption, std::move(opener), viewNumber});
    c.presence = std::move(presence);
    // The scan and repair statuses use scanName, while the opener and remove statuses use viewName
    // with a two-space argument.
    c.scanStatus = status::scanning(scanName);
    c.repairStatus = status::repairing(scanName);
    c.openerStatus = status::scanning(viewName, "  ");
    c.removeStatus = status::repairing(viewName, "  ");
    // WhenEmpty: after Remove Checked Items the summary row reads "0", and the badge changes only
    // when the list is empty.
    c.removeReport = RemoveReport::WhenEmpty;
    return c;
}

}  // namespace

std::vector<Category> applicationCategories() {
    // The applets share appletColumns, the key-found applications use applicationListColumns, and
    // Flash Player uses applicationListColumns(false).
    const auto applets = appletColumns();
    const auto lists = applicationListColumns();
    std::vector<Category> t;
    // The push order is the order of the applications summary, since buildSummaryLists walks this
    // table in sequence.
    t.push_back(application("mspaint", "lvpaint", applets, mspaint, "removepaint", removepaint, "MS Paint",
                            "MSPaint1Click", 13, "MS Paint", "MS Paint"));
    t.push_back(application("mswordpad", "lvwordpad", applets, mswordpad, "removewordpad", removewordpad, "MS Wordpad",
                            "MSWordpad1Click", 14, "MS Wordpad", "MS Wordpad"));
    t.push_back(application("mmc", "lvmmc", applets, mmc, "removemmc", removemmc, "MS Management Console",
                            "MSMangementConsole1Click", 15, "Management Console", "Management Console"));
    // Overrides only the "after" text of this row's repair status.
    t.back().repairStatus.after = "Status : Repaired MS Management Console";
    t.push_back(application("regedit", "lvregedit", applets, regedit, "removeregedit", removeregedit,
                            "Registry Editor", "RegistryEditor1Click", 16, "Registry Editor", "Registry Editor"));
    t.push_back(application("winplay", "lvwinplay", applets, winplay, "removewinplay", removewinplay, "Media Player",
                            "MediaPlayer1Click", 17, "Media Player", "Media Player"));
    t.push_back(application("msoffice", "lvoffice", lists, msoffice, "removeoffice", removeoffice, "Microsoft Office",
                            "microoffice", 18, "MS Office", "MS Office",
                            key(Root::CurrentUser, "\\Software\\Microsoft\\Office")));
    t.push_back(application("operabro", "lvopera", lists, operabro, "removeopera", removeopera, "Opera", "broopera",
                            19, "Opera", "Opera", key(Root::CurrentUser, "\\SOFTWARE\\Opera Software")));
    t.push_back(application("mozillabro", "lvmozilla", lists, mozillabro, "removemozilla", removemozilla,
                            "Mozilla Firefox", "bromozilla", 20, "Mozilla", "Mozilla",
                            key(Root::LocalMachine, "\\SOFTWARE\\Mozilla")));
    t.push_back(application("winwinzip", "lvwinzip", lists, winwinzip, "removewinzip", removewinzip, "WinZip",
                            "winzipzip", 21, "WinZip", "WinZip",
                            key(Root::CurrentUser, "\\Software\\Nico Mak Computing\\WinZip")));
    t.push_back(application("winwinrar", "lvwinrar", lists, winwinrar, "removewinrar", removewinrar, "WinRAR",
                            "winrarrar", 22, "WinRAR", "WinRAR", key(Root::CurrentUser, "\\Software\\WinRAR")));
    // One row per Acrobat Reader version. For example, v = 5 gives "Acrobat Reader 5.0", the key
    // "\\Software\\Adobe\\Acrobat Reader\\5.0\\AVGeneral", the scanner acrobat5 (index v - 5 = 0)
    // and view number 18 + 5 = 23. Versions 6 and 7 get views 24 and 25.
    for (int v : {5, 6, 7}) {
        const std::string version = std::to_string(v) + ".0";
        const std::string name = "Acrobat Reader " + version;
        const std::string settings = "\\Software\\Adobe\\Acrobat Reader\\" + version + "\\AVGeneral";
        const CategoryAction scans[] = {acrobat5, acrobat6, acrobat7};
        const CategoryAction repairs[] = {removeacrobat5, removeacrobat6, removeacrobat7};
        t.push_back(application("acrobat" + std::to_string(v), "lvacrobat" + std::to_string(v), lists, scans[v - 5],
                                "removeacrobat" + std::to_string(v), repairs[v - 5], name,
                                "adobeacrobat" + std::to_string(v), 18 + v, name, name,
                                key(Root::CurrentUser, settings)));
    }
    // View numbers continue at 26 after the three Acrobat rows.
    t.push_back(application("Nero", "lvnero", lists, Nero, "removenero", removenero, "Nero Burning ROM", "nerorom", 26,
                            "Nero Burning ROM", "Nero Burning ROM",
                            key(Root::CurrentUser, "\\Software\\ahead\\Nero - Burning Rom")));
    t.push_back(application("dap", "lvdap", lists, dap, "removedap", removedap, "Download Accelerator Plus", "daplus",
                            27, "Download Accelerator Plus", "Download Accelerator",
                            key(Root::CurrentUser, "\\Software\\SpeedBit\\Download Accelerator")));
    // Replaces the whole repair status, so both its texts name "Download Accelerator" instead of
    // the scan name.
    t.back().repairStatus = status::repairing("Download Accelerator");
    // This is the one row found by a folder rather than a key: applicationFound needs
    // "\\Macromedia\\Flash Player" to exist below appData.
    t.push_back(application("Flashplay", "lvflashplay", applicationListColumns(false), Flashplay, "removeflashplay",
                            removeflashplay, "Macromedia Flash Player", "flashplayer", 28, "Flash Player",
                            "Flash Player",
                            {.probe = Presence::Probe::AppDataFolder, .path = "\\Macromedia\\Flash Player"}));
    return t;
}

}  // namespace kestrane
