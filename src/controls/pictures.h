#pragma once

#include <QIcon>
#include <QObject>
#include <QPixmap>

// The program's own pictures: flat glyphs drawn with QPainter on first use and kept for the
// rest of the run. Use them on the GUI thread once a QGuiApplication exists.
namespace Pictures {
Q_NAMESPACE

enum class Picture {
    // The folder tree's image list: a folder's image index is its position here.
    FolderEmpty,
    FolderEmptySelected,
    FolderFiles,
    FolderFilesSelected,
    // The file list's image list, by position.
    FilePending,
    FileDone,
    FileMissing,
    FileComputing,
    // The command buttons of the main window.
    NewFolder,
    RemoveFolder,
    AddFiles,
    AddFolder,
    Comments,
    RemoveFiles,
    CheckDuplicates,
    CheckAllDuplicates,
    LoadCatalogue,
    SaveCatalogue,
    MoreOptions,
    // Menu commands that no button shares.
    SelectAll,
    Count,
    RealPath,
    CheckExistence,
    ShellOpen,
    OpenFolder,
    RemoveRealPath,
    DeleteFiles,
    Tip,
    CopyMd5,
    AddSubfolder,
    Rename,
    MoveToRoot,
    Sort,
    Expand,
    Collapse,
    SearchMd5,
    RestartAll,
    Recalculate,
    Skip,
    Stop,
    ExportCsv,
    // The picker windows' buttons.
    PreviousFolder,
    LargeIcons,
    SmallIcons,
    ListView,
    ReportView,
    Accept,
    Cancel,
    // A duplicate set in the duplicates window.
    DuplicateSet,
    // The title-bar image buttons, 21 x 21.
    Minimize,
    Exit,
    Close,
};
Q_ENUM_NS(Picture)

struct TitleButtonPictures {
    QPixmap normal;
    QPixmap hover;
    QPixmap pressed;
};

// The picture at its natural size: 21 x 21 for the title-bar buttons, 16 x 16 for the rest.
QPixmap pixmap(Picture picture);

// The picture plus a greyed, faded version of it for the disabled state.
QIcon commandIcon(Picture picture);

// A folder's picture pair: imageIndex (0 or 2) when shown, imageIndex + 1 when selected.
// Any other index gives a null icon.
QIcon folderIcon(int imageIndex);

// The file list's picture for image index 0..3; a null pixmap for any other index.
QPixmap fileImage(int index);

// The three faces of Minimize, Exit and Close, opaque on the title colour; null pixmaps
// for any other picture.
TitleButtonPictures titleButtonPictures(Picture picture);

} // namespace Pictures
