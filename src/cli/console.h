#pragma once

#include "catalogue/progress.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// Standard output for results, standard error for messages, both in UTF-8.
class Console
{
public:
    void print(const QString &line);
    // A line whose bytes are given as they are to be written (a file name that is no UTF-8).
    void printBytes(const QByteArray &line);
    // "sumvane-cli: " + message, on standard error.
    void complain(const QString &message);
    // Writes out what is left of the results. Returns why the first of them that could not be
    // written was not (a full disk, a closed output), 0 when all were.
    int finish();

private:
    void noteWriteFailure();

    int m_writeError = 0;
};

// Where a command takes an output file, "-" names standard output, as for other tools.
bool namesStandardOutput(const QString &fileName);
// Standard output as a file for the core's writers, written through the same buffer as the
// results that Console prints.
QFile &standardOutputFile();

// A standard stream that the caller closed (">&-") keeps its number taken, so that no file
// opened later takes it and receives what was meant for the stream; using it still fails as on
// a closed stream. Called first thing, before anything opens a file.
void holdClosedStandardStreams();

// Shows how far a long piece of work has come, on standard error and only when that is a
// terminal, so that scripts and pipes never see it. The line is cleared when the work ends.
class TerminalProgress
{
public:
    explicit TerminalProgress(const QString &label);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress &) = delete;
    TerminalProgress &operator=(const TerminalProgress &) = delete;

    ProgressReport report();
    void setTotal(qint64 total);
    void advance(qint64 step);
    // Shows a line of its own instead of the label and the percentage.
    void showLine(const QString &text);

private:
    void show(int percent);

    QByteArray m_label;
    bool m_active;
    qint64 m_total = 0;
    qint64 m_bytesWritten = 0; // of a file being written, when the work tells it
    int m_shownPercent = -1;
};
