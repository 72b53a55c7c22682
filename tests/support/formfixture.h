#pragma once

#include "digest/digestqueue.h"
#include "scriptedprompts.h"
#include "ui/sumvaneform.h"

#include <QHash>
#include <QStringList>

#include <memory>

class QTableView;
class QToolButton;
class QTreeView;
class FileListModel;

// A shown main window with scripted prompts, and ways to reach its parts by name.
struct FormFixture
{
    static const QStringList CommandButtons;

    ScriptedPrompts prompts;
    std::unique_ptr<SumvaneForm> form = std::make_unique<SumvaneForm>(prompts);

    FormFixture();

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
