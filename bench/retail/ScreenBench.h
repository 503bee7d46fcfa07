#pragma once

#include "Baza.h"
#include "Record.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

// What the sales-screen benchmarks share before their own work begins: the
// program's own look (the style sheet changes how every cell paints) and an
// SQLite file in a folder of its own, in the folder given (/dev/shm for the
// figure without the disk) or in the system's temporary folder.
namespace ScreenBench {

inline bool useProgramStyle(QApplication &app)
{
    QFile styleSheet(QStringLiteral(":/style/pos.qss"));
    if (!styleSheet.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "style sheet not found\n");
        return false;
    }
    app.setStyleSheet(QString::fromUtf8(styleSheet.readAll()));
    return true;
}

// The folder lives as long as the returned object; null when the folder or
// the database could not be made.
inline std::unique_ptr<QTemporaryDir> openDatabase(const char *folder, const QString &name)
{
    const QString base = folder ? QString::fromLocal8Bit(folder) : QDir::tempPath();
    auto dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/bench_%1-XXXXXX").arg(name));
    if (!dir->isValid()) {
        std::fprintf(stderr, "no folder for the database\n");
        return nullptr;
    }
    Baza::dbType = QStringLiteral("QSQLITE");
    Baza::dbName = dir->filePath(name + QStringLiteral(".db"));
    if (!Baza::instance()->database().isOpen()) {
        std::fprintf(stderr, "SQLite database did not open\n");
        return nullptr;
    }
    Record::loadSchema();
    return dir;
}

} // namespace ScreenBench
