#pragma once

#include <QMainWindow>

// The program's main window, from which the user reaches every other window.
class S_MAIN : public QMainWindow {
    Q_OBJECT

public:
    explicit S_MAIN(QWidget* parent = nullptr);
};
