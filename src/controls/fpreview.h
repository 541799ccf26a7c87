#pragma once

#include <QDialog>

class QAction;
class QLabel;
class QScrollArea;
class QToolBar;

// The print preview: one recorded page at a time on a white sheet, zoomed from 50 % to 200 %, in place of the
// main window while it is shown.
class TfrmPreview : public QDialog
{
    Q_OBJECT

public:
    // True when the user chose to print.
    static bool ShowWindow();

    explicit TfrmPreview(QWidget* owner = nullptr);

    QToolBar* tolPreview = nullptr;
    QAction* actPrint = nullptr;
    QAction* actPrevPage = nullptr;
    QAction* actNextPage = nullptr;
    QAction* actZoomUp = nullptr;
    QAction* actZoomDown = nullptr;
    QAction* actExit = nullptr;
    QScrollArea* scrPreview = nullptr;
    QLabel* imgPreview = nullptr;

    int Page() const { return FPage; }
    double Rate() const { return FRate; }
    void actPrevPageExecute();
    void actNextPageExecute();
    void actZoomUpExecute();
    void actZoomDownExecute();
    // Draws the page shown onto the sheet at the zoom.
    void DrawPage();

private:
    void setupUi();
    void UpdateActions();

    int FPage = 1;
    double FRate = 1.0;
};
