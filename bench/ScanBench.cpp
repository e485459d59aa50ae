// The progressive registry analysis over the large generated registry,
// unpaced: values naming files that exist and files that do not.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "LargeRegistry.h"
#include "platform/LaunchProbe.h"
#include "platform/Pacer.h"
#include "platform/PrefixFileSystem.h"
#include "platform/RegistryStore.h"
#include "platform/SystemFolders.h"
#include "scan/registry/RegistryScanners.h"

namespace fs = std::filesystem;

namespace {

// A prefix whose system.reg is the large registry, with some of the files
// its values name.
const fs::path& benchPrefix() {
    // Built once per process and reused by every iteration and later runs; the "ready" marker,
    // written last, shows that the build finished.
    static const fs::path prefix = [] {
        fs::path p = fs::temp_directory_path() / "kestrane-bench-prefix-v1";
        if (fs::exists(p / "ready"))
            return p;  // made by an earlier run
        fs::remove_all(p);
        fs::create_directories(p / "dosdevices");
        fs::create_symlink("../drive_c", p / "dosdevices" / "c:");
        // SystemRoot is appended so that C:\windows resolves to the drive_c/windows folder created
        // below.
        std::string text = kestrane::bench::largeRegistryText();
        text += "\n[Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion] 1796791980\n\"SystemRoot\"=\"C:\\\\windows\"\n";
        std::ofstream(p / "system.reg", std::ios::binary) << text;
        std::ofstream(p / "user.reg", std::ios::binary)
            << "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000\n\n"
               "#arch=win64\n";
        fs::create_directories(p / "drive_c/windows/system32");
        std::ofstream(p / "drive_c/windows/notepad.exe") << "x";
        // Only some of the named files are made: vendors 0, 2 … 14, products 0, 5 … 45, items 0, 4
        // … 396, so 8 × 10 × 100 = 8,000 files. For v = 2, prod = 5, i = 8, k is 40000 + 2000 + 8
        // = 42008, giving Vendor002/Product05/bin/item42008.exe.
        for (int v = 0; v < 15; v += 2)
            for (int prod = 0; prod < 50; prod += 5) {
                char dir[128];
                std::snprintf(dir, sizeof dir, "drive_c/Program Files/Vendor%03d/Product%02d/bin", v, prod);
                fs::create_directories(p / dir);
                for (int i = 0; i < 400; i += 4) {
                    int k = v * 20000 + prod * 400 + i;
                    std::ofstream(p / dir / ("item" + std::to_string(k) + ".exe")) << "x";
                }
            }
        std::ofstream(p / "ready") << "";
        return p;
    }();
    return prefix;
}

// The store, file system, folders and launch probe are built once, outside the timing; each
// iteration gets a new context and list so findings never add up across runs.
void BM_ProgressiveAnalysis(benchmark::State& state) {
    auto store = kestrane::reg::RegistryStore::openPrefix(benchPrefix());
    if (!store.ok()) {
        state.SkipWithError(store.error().message.c_str());
        return;
    }
    kestrane::files::PrefixFileSystem files(benchPrefix());
    auto folders = kestrane::files::SystemFolders::resolve(*store.value());
    kestrane::files::LaunchProbe probe(
        files, kestrane::files::LaunchProbe::prefixSearchFolders(*store.value(), folders.systemRoot));
    kestrane::NoPacer pacer;
    std::size_t rows = 0;
    for (auto _ : state) {
        kestrane::ScanContext ctx{*store.value(), &files, &probe, &folders, nullptr, pacer, {}};
        kestrane::ResultList list;
        kestrane::files::FileAction action(files);
        kestrane::Deep(ctx, list);
        rows = list.count();
    }
    // The counter holds the count from the last iteration.
    state.counters["findings"] = static_cast<double>(rows);
}
// MinTime(2) keeps the loop going for at least two seconds.
BENCHMARK(BM_ProgressiveAnalysis)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
