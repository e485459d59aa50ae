/*
 * Builds the category table by joining the registry, privacy and application areas, in that order.
 * It also turns a SharedView description into a Category for views that use the shared buttons.
 */
#include "scan/Categories.h"
#include "scan/SharedViews.h"
#include "scan/apps/ApplicationScanners.h"
#include "scan/privacy/PrivacyScanners.h"
#include "scan/registry/RegistryScanners.h"

namespace kestrane {

// Copies only the shared-view fields; presence, status texts and the other fields keep Category's
// defaults for the caller to set.
Category sharedViewCategory(SharedView view) {
    Category c;
    c.scan = std::move(view.scan);
    c.list = std::move(view.list);
    c.columns = std::move(view.columns);
    c.scanAction = std::move(view.scanAction);
    c.repair = std::move(view.repair);
    c.repairAction = std::move(view.repairAction);
    c.summaryRow = std::move(view.summaryRow);
    c.family = view.family;
    c.menu = view.menu;
    c.menuCaption = std::move(view.menuCaption);
    c.opener = std::move(view.opener);
    c.viewNumber = view.viewNumber;
    return c;
}

// Every category built so far, area by area.
std::vector<Category> builtCategories() {
    // The areas are appended one after another without sorting, so each keeps its own order.
    std::vector<Category> table = registryCategories();
    for (auto& c : privacyCategories())
        table.push_back(std::move(c));
    for (auto& c : applicationCategories())
        table.push_back(std::move(c));
    return table;
}

}  // namespace kestrane
