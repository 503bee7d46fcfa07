/*
 * Walks the checkout on disk and gives tests its source files, their text and line numbers;
 * nothing is cached, so a changed file shows at the next call.
 */
#include "ProgramSources.h"

#include "TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <algorithm>

QStringList ProgramSources::files(const QStringList &suffixes)
{
    // A walk of no tree finds nothing wrong in it: the tree must be there.
    TestEnv::sourceFile(QStringLiteral("CMakeLists.txt"));
    const QDir root(TestEnv::sourceDir());
    // Compared with the names of the top folders only: a deeper folder called build is still
    // walked, and files lying directly in the root are not listed.
    const QStringList skipped{"tests", "bench", "build", "build-asan", "run", ".git"};
    QStringList found;
    for (const QString &folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (skipped.contains(folder))
            continue;
        QDirIterator it(root.filePath(folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (std::any_of(suffixes.cbegin(), suffixes.cend(), [&](const QString &s) { return file.endsWith(s); }))
                found << file;
        }
    }
    return found;
}

QString ProgramSources::text(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

int ProgramSources::lineOf(const QString &text, int position)
{
    return text.leftRef(position).count(QLatin1Char('\n')) + 1;
}
