#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A run of the built sumvane-cli (SUMVANE_CLI_PATH): its exit status and what it wrote.
struct CliRun
{
    int exitCode = -1; // -1: it did not end normally within two minutes
    QString out;
    QString err;

    QStringList outLines() const { return out.split(u'\n', Qt::SkipEmptyParts); }
};

inline CliRun runCli(const QStringList &arguments, const QString &workingFolder = QString())
{
    QProcess process;
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(QString::fromUtf8(SUMVANE_CLI_PATH), arguments);
    CliRun run;
    if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
