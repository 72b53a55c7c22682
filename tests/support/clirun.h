#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A run of a program, most often the built sumvane-cli (SUMVANE_CLI_PATH): its exit status and
// what it wrote.
struct CliRun
{
    int exitCode = -1; // -1: it did not end normally within two minutes
    QString out;
    QString err;

    QStringList outLines() const { return out.split(u'\n', Qt::SkipEmptyParts); }
    // The lines of standard output in sorted order.
    QStringList lines() const
    {
        QStringList sorted = outLines();
        sorted.sort();
        return sorted;
    }
};

// Waits for a started process to end.
inline CliRun finished(QProcess &process)
{
    CliRun run;
    if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

inline CliRun runProgram(const QString &program, const QStringList &arguments, const QString &workingFolder = QString())
{
    QProcess process;
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    return finished(process);
}

inline CliRun runCli(const QStringList &arguments, const QString &workingFolder = QString())
{
    return runProgram(QString::fromUtf8(SUMVANE_CLI_PATH), arguments, workingFolder);
}
