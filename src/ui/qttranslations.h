#pragma once

class QObject;

// Qt's own texts (the buttons of message boxes, file dialogs, context menus of text fields) in
// the interface's language, Chinese, so that the interface is Chinese throughout. Returns whether
// Qt's translations were found (Debian's qt6-translations-l10n holds them).
bool installQtTranslations(QObject *owner);
