#pragma once

#include "ui/prompts.h"

#include <cstdio>

// Prompts that nobody answers, for benchmarks that drive the window: messages go to standard
// error, questions are answered No, dialogs are cancelled, and the folder picker hands over the
// folders given to it.
class BenchPrompts : public Prompts
{
public:
    QStringList folders;

    void information(const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void error(const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    Answer confirm(const QString &, Answer) override { return Answer::No; }
    Answer confirmOrCancel(const QString &) override { return Answer::No; }
    std::optional<QString> inputText(const QString &, const QString &, const QString &) override { return {}; }
    std::optional<QString> inputLines(const QString &, const QString &, const QString &) override { return {}; }
    FileDialogAnswer openFileName(const FileDialogRequest &) override { return {}; }
    FileDialogAnswer saveFileName(const FileDialogRequest &) override { return {}; }
    QStringList chooseFiles() override { return {}; }
    QStringList chooseFolders() override { return folders; }
    Folder *chooseCatalogueFolder(Catalogue &, const QString &) override { return nullptr; }
};
