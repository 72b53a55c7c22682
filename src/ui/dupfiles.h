#pragma once

#include "catalogue/filedat.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringView>

#include <utility>
#include <vector>

class BorderlessWindow;
class CatalogueDocument;
class DuplicateFilesModel;
class DuplicateSetsModel;
class ImageBt;
class Panel;
class Prompts;
struct DuplicateSetRow;
class QAction;
class QItemSelection;
class QLabel;
class QMenu;
class QSplitter;
class QTableView;
class QTimer;

// The result of a duplicate search, modal: the duplicate sets on the left, one row per MD5
// text, numbered in the order they came; the records of the selected set on the right. From
// there the user opens files, removes records from the catalogue and deletes files from disk.
// Its texts are English.
class DupFilesForm : public QDialog
{
    Q_OBJECT

public:
    // dateCaption: the caption of the main file list's date column, which this list repeats.
    DupFilesForm(Prompts &prompts, CatalogueDocument &document, const QString &dateCaption,
                 QWidget *parent = nullptr);
    ~DupFilesForm() override;

    // Files two records whose MD5 texts are equal, first before second in the search's order;
    // key is their hashText() value. They join the set of that key and text, or start a new set
    // of first. Sets are added before the window is shown.
    void addDuplicatePair(quint32 key, FileDat *first, FileDat *second);
    int setCount() const;
    // A set row's records, in order.
    const std::vector<FileDat *> &setRecords(int row) const;
    bool isDragging() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Every way of closing ends here: the set lists are let go.
    void done(int result) override;

private:
    using SetKey = std::pair<quint32, QStringView>; // the key and a view of the set's own text

    void buildTitlePanel();
    void buildLists();
    void buildMenu();
    void formShow();
    bool formKeyDown(int key, QObject *receiver);
    void setsListSelectItem(const QItemSelection &selected, const QItemSelection &deselected);
    void filesListSelectItem(const QItemSelection &selected, const QItemSelection &deselected);
    void filesListResize();
    void shellopenClick();
    void selectallBtClick();
    void removefilesBtClick();
    void deletefilesClick();

    // The set whose files are listed, or -1.
    int selectedSetRow() const;
    // The files list's selected rows, in list order.
    QList<int> selectedFileRows() const;
    // The same, or none after the message that a set and files must be selected.
    QList<int> selectionToProcess();
    // Takes the listed records out of their set and the files list, and drops the set when
    // none is left.
    void takeOutOfSet(int setRow, const std::vector<FileDat *> &records);
    // Takes records out of the selected set and disposes of them; the catalogue has changed.
    void removeFromCatalogue(const std::vector<FileDat *> &records);

    Prompts &m_prompts;
    CatalogueDocument &m_document;
    BorderlessWindow *m_borderless;
    bool m_shown = false;
    // While the sets are built: each set by its key and text, and the records already filed.
    QHash<SetKey, DuplicateSetRow *> m_setKeys;
    QSet<const FileDat *> m_filed;

    DuplicateSetsModel *m_setsModel;
    DuplicateFilesModel *m_filesModel;
    Panel *m_topPanel;
    ImageBt *m_closeBt;
    QSplitter *m_splitter;
    QTableView *m_setsList;
    QTableView *m_filesList;
    QMenu *m_popupMenu;
    QAction *m_removefilesBt;
    int m_hoverRow = -1;
};
