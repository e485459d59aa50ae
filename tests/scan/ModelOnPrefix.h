#pragma once
// The main window model over the program's own categories and a prefix in
// a temporary folder, with a clipboard so that every category is there:
// the views as the window runs them, on real registry keys and files.

#include <memory>
#include <string>
#include <string_view>

#include "results/MainWindowModel.h"
#include "scan/Categories.h"
#include "support/FakeClipboard.h"
#include "support/PrefixFixture.h"

namespace kestrane::test {

class ModelOnPrefix : public PrefixTest {
protected:
    // Starts the model on the prefix as it stands (opened with open()).
    void startModel() {
        ctx->clipboard = &clipboard;
        model = std::make_unique<MainWindowModel>(*ctx, frontend, builtCategories());
        frontend.model = model.get();
    }
    const Category& category(std::string_view scan) const {
        const Category* c = model->category(scan);
        EXPECT_NE(c, nullptr) << scan;
        return *c;
    }
    ResultList& list(std::string_view name) { return *model->list(name); }
    // The count of the computer summary's row with this caption.
    std::string summaryCount(std::string_view caption) const {
        for (const auto& row : model->lvall().rows())
            if (row.caption == caption) return row.subitem(0);
        return "no row";
    }

    FakeClipboard clipboard;
    RecordingFrontend frontend;
    std::unique_ptr<MainWindowModel> model;
};

}  // namespace kestrane::test
