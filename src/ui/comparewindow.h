#pragma once

#include "catalogue/catalogue.h"
#include "copies/cataloguecompare.h"
#include "ui/toolwindowframe.h"

#include <QWidget>

#include <array>
#include <memory>

class CompareRowsModel;
class QLabel;
class QTabBar;
class QTableView;
class Prompts;
class Workspace;

// Two folders of the open catalogue, or the open catalogue and another one, compared by content:
// what only one side holds, the places that hold another content on each side, and the records
// without a digest, a tab each with its count. A record of the open catalogue leads to its place
// in the main window. Records the open catalogue disposes of leave the lists at once.
class CompareWindow : public QWidget, private CatalogueObserver
{
    Q_OBJECT

public:
    // The lists, in the order of the tabs.
    enum class List { OnlyInA, OnlyInB, Differing, Unknown };

    CompareWindow(Workspace &workspace, QWidget *parent);
    ~CompareWindow() override;

    // Compares two folders of the open catalogue, each with every folder below it.
    void compareFolders(const Folder *a, const Folder *b);
    // Compares the open catalogue with another, read from fileName, which the window keeps.
    void compareWithCatalogue(std::unique_ptr<Catalogue> other, const QString &fileName);

    const CatalogueComparison &comparison() const { return m_result; }
    void showList(List list);

private:
    void compare(const ComparedSide &a, const ComparedSide &b, const std::array<QString, 2> &captions);
    QWidget *buildCommandButtons();
    // The tabs' counts, the figures and the rows of the list shown, as the results are now.
    void refresh();
    void showRecordClick();
    // Drops every result that holds one of the records.
    template <typename Gone>
    void dropResults(Gone gone);

    void recordsAboutToBeRemoved(const std::vector<FileDat *> &records) override;
    void catalogueAboutToBeReset() override;

    Workspace &m_workspace;
    ToolWindowFrame m_frame;
    CompareRowsModel *m_model;
    QLabel *m_sidesLabel;
    QLabel *m_figuresLabel;
    QTabBar *m_tabs;
    QTableView *m_table;

    CatalogueComparison m_result;
    std::array<QString, 2> m_topPaths; // of the folders compared, kept in case they go
    std::unique_ptr<Catalogue> m_other; // side B when it is another catalogue
    bool m_bIsOpenCatalogue = false;
};
