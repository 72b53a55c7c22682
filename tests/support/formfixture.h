#pragma once

#include "digest/digestqueue.h"
#include "scriptedprompts.h"
#include "ui/sumvaneform.h"

#include <QHash>
#include <QStringList>

#include <memory>

class QAbstractItemModel;
class QTableView;
class QToolButton;
class QTreeView;
class FileListModel;

// A shown main window with scripted prompts, and ways to reach its parts by name.
struct FormFixture
{
    static const QStringList CommandButtons;

    ScriptedPrompts prompts;
    Workspace workspace;
    std::unique_ptr<SumvaneForm> form = std::make_unique<SumvaneForm>(workspace, prompts);

    FormFixture();

    // Checks a model, and the models behind it when it is a proxy, against the rules of item
    // models for as long as it lives: each change the test makes must keep rows, indexes and
    // signals consistent. The main window's file list is checked from the start.
    static void testModel(QAbstractItemModel *model);
    // Checks the models that the views of a window show.
    static void testModelsOf(const QWidget *window);

    template <typename T = QWidget>
    T *child(const QString &name) const
    {
        T *found = form->findChild<T *>(name);
        if (!found)
            qFatal("no child named %s", qPrintable(name));
        return found;
    }
    QToolButton *button(const QString &name) const;
    QTreeView *tree() const;
    QTableView *list() const;
    FileListModel *listModel() const;
    QString status() const;

    QHash<QString, bool> enabledStates() const;
    void setAllButtons(bool enabled);
    // Makes a folder current, as selecting it in the tree does.
    void selectFolder(Folder *folder);
    // A root folder with records named file0, file1 ... of 600 bytes each, made current.
    Folder *selectFolderWithRecords(int records);
    // Selects list rows as a click with the control key would, one after another.
    void selectRows(const QList<int> &rows);
};
