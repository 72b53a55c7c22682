#pragma once

#include <QLayout>
#include <QPushButton>
#include <QString>

// A push button of a window's row of commands: named for tests, leaving Enter to the list it
// stands under, and running the window's handler when clicked.
template <typename Window>
QPushButton *addCommandButton(QWidget *row, const char *name, const QString &caption, Window *window,
                              void (Window::*handler)())
{
    auto *button = new QPushButton(caption, row);
    button->setObjectName(QLatin1StringView(name));
    button->setAutoDefault(false);
    row->layout()->addWidget(button);
    QObject::connect(button, &QPushButton::clicked, window, handler);
    return button;
}
