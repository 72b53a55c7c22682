#pragma once

#include "controls/pictures.h"

#include <QDialog>
#include <QDir>
#include <QList>
#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <QTreeView>

class Panel;
class Prompts;
class BorderlessWindow;
class QAbstractItemView;
class QButtonGroup;
class QFileSystemModel;
class QLabel;
class QListView;
class QPushButton;
class QSplitter;
class QToolButton;

// The disk folders from the file system's root down, hidden ones included, sorted by name.
// Symbolic links to folders show as folders; nothing here opens them by itself.
class ShellTreeView : public QTreeView
{
public:
    explicit ShellTreeView(QWidget *parent = nullptr);

    // The selected folder's path, or empty when no folder is selected.
    QString selectedPath() const;
    // Selects a folder, opening the folders above it so it can be seen.
    void selectPath(const QString &path);
    // Closes the selected folder and every folder open below it.
    void collapseSelected();

    // Typing into the tree does not search it.
    void keyboardSearch(const QString &) override {}

private:
    void collapseBranch(const QModelIndex &index);
    void keepSelectionInView();

    QFileSystemModel *m_model;
    bool m_followSelection = false;
};

// The entries of one disk folder, hidden ones included, sorted by name, in four view styles:
// large icons, small icons, list, and report with columns. Several entries can be selected.
class ShellListView : public QStackedWidget
{
    Q_OBJECT

public:
    enum class Style { LargeIcons, SmallIcons, List, Report };

    // kinds: QDir::Files or QDir::AllDirs, the entries to show.
    explicit ShellListView(QDir::Filters kinds, QWidget *parent = nullptr);

    QString folder() const;
    void setFolder(const QString &path);
    void setStyle(Style style);
    // The view that shows the entries in the current style.
    QAbstractItemView *currentView() const;
    bool isView(const QObject *object) const;

    int entryCount() const;
    QString entryPath(int row) const;
    bool isFolder(int row) const;
    // The entry the keyboard is on, or -1.
    int currentRow() const;
    // The selected entries' rows, in list order.
    QList<int> selectedRows() const;
    // Adds the entries to the selection; the others keep their state.
    void select(const QList<int> &rows);

Q_SIGNALS:
    // The selection or the entries changed.
    void changed();
    void entryDoubleClicked(int row);

private:
    QModelIndex entry(int row) const;
    void showRoot(const QModelIndex &root);
    void rowsAboutToGo(const QModelIndex &parent, int first, int last);

    QFileSystemModel *m_model;
    QListView *m_iconView;
    QTreeView *m_reportView;
};

// What tells the two picker windows apart besides their behaviour.
struct PickerLayout
{
    QString objectName;
    QString caption;
    QDir::Filters listKinds;
    // Source texts, marked with QT_TRANSLATE_N_NOOP in the PickerWindow context: the number of
    // entries, and of selected entries, as %n.
    const char *entriesText;
    const char *selectedText;
    int prevLeft;
    int selectAllLeft;
    int bevelLeft;
    int bevelWidth;
};

// A modal, borderless window that lets the user choose disk entries: a folder tree, a list of
// the tree's folder, a row of small buttons, a state label, and accept and cancel buttons.
// Accepting appends the chosen full paths to the caller's list, which is cleared when the
// window is shown, and remembers the folder for the next window of the same kind.
class PickerWindow : public QDialog
{
    Q_OBJECT

public:
    bool isDragging() const;

protected:
    // remembered: the folder the previous accept remembered, with a trailing separator.
    PickerWindow(const PickerLayout &layout, Prompts &prompts, QStringList &chosen,
                 QString &remembered, QWidget *parent);

    // Whether a path stands for an entry of the kind this window chooses.
    virtual bool isChoosable(const QString &path) const = 0;
    virtual bool acceptAllowed() const = 0;
    // The paths an accept takes: the selected entries that are choosable, in list order.
    virtual QStringList choice() const;
    virtual void listDblClick(int row) = 0;

    Prompts &prompts() const { return m_prompts; }
    ShellTreeView *shellTree() const { return m_tree; }
    ShellListView *shellList() const { return m_list; }
    QToolButton *addSmallButton(const QString &name, int left, const QString &hint,
                                Pictures::Picture picture);
    void acceptBtClick();
    // Shows a folder in the list; the tree follows.
    void showFolder(const QString &path);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildWorkArea(QDir::Filters listKinds);
    void buildBottomPanel(const PickerLayout &layout);
    void formShow();
    bool formKeyDown(int key, QObject *receiver);
    void updateSelectionState();
    void shellTreeViewChange();
    void selectAllBtClick();
    void prevBtClick();
    void listModeBtClick(int tag);

    Prompts &m_prompts;
    QStringList &m_chosen;
    QString &m_remembered;
    const char *m_entriesText;
    const char *m_selectedText;
    bool m_shown = false;
    BorderlessWindow *m_borderless;

    QSplitter *m_splitter;
    ShellTreeView *m_tree;
    ShellListView *m_list;
    Panel *m_bottomPanel;
    QPushButton *m_acceptBt;
    QPushButton *m_cancelBt;
    QLabel *m_stateLabel;
    QToolButton *m_prevBt;
    QToolButton *m_selectAllBt;
    QButtonGroup *m_viewButtons;
};
