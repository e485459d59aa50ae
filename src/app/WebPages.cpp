/*
 * Builds the addresses of the remote home and update pages and finds the local help page among
 * candidate folders.
 */
#include "app/WebPages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace kestrane::app::web {

namespace {

const QString kSite = QStringLiteral("https://kestrane.example.org/");

}  // namespace

QUrl homepage() { return QUrl(kSite); }

QUrl updatePage() { return QUrl(kSite + QStringLiteral("update.html")); }

QUrl helpPage() { return helpPageFor(QCoreApplication::applicationDirPath()); }

QUrl helpPageFor(const QString& applicationDir) {
    const QDir here(applicationDir);
    const QStringList candidates{here.filePath(QStringLiteral("help/index.html")),
                                 here.filePath(QStringLiteral("../share/kestrane/help/index.html")),
                                 QStringLiteral(KESTRANE_SOURCE_HELP_DIR "/index.html")};
    // The first candidate that exists wins, canonicalized to drop any "..". If none exists, the
    // source-tree path is returned without a check.
    for (const auto& file : candidates)
        if (QFileInfo::exists(file)) return QUrl::fromLocalFile(QFileInfo(file).canonicalFilePath());
    return QUrl::fromLocalFile(candidates.last());
}

}  // namespace kestrane::app::web
