#pragma once

#include <QDialog>

namespace platform::db {
class DataSet;
}

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// Shows a LOB, LONG or binary value as text, as a hexadecimal dump or as a picture, and saves it to or
// loads it from a file; on OK the caller writes the value back.
class TfrmLob : public QDialog
{
    Q_OBJECT

public:
    // The current record's value of the field goes into AStream; true when the dialog was closed with OK,
    // the value to write back being then in AStream. IsLong with a version before 10: the text is UTF-16
    // big-endian.
    static bool ShowWindow(
        platform::db::DataSet& data, int field, QByteArray& AStream, bool ReadOnly, int i_nDBVer, bool IsLong);

    // Text and bytes as the dialog keeps them: UTF-16, big-endian for LONG values of old servers.
    static QString StreamText(const QByteArray& stream, bool bigEndian);
    static QByteArray TextStream(const QString& text, bool bigEndian);
    // One line per 16 bytes, each byte as two upper-case hex digits with one blank between.
    static QString HexDump(const QByteArray& bytes);

    TfrmLob(QByteArray& stream, bool isBinaryField, bool isTextField, bool isLong, QWidget* owner = nullptr);
    void ChoosePage();
    void ShowValue();
    void StoreText();
    void SaveToFile();
    void LoadFromFile();

    QTabWidget* pagData = nullptr;
    QWidget* tabText = nullptr;
    QWidget* tabBinary = nullptr;
    QWidget* tabBMPImage = nullptr;
    QWidget* tabJpegImage = nullptr;
    QWidget* tabOther = nullptr;
    QPlainTextEdit* txtData = nullptr;
    QPlainTextEdit* txtBinary = nullptr;
    QLabel* imgBmp = nullptr;
    QLabel* imgJpeg = nullptr;
    QLabel* lblComment = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnLoadFromFile = nullptr;

private:
    void setupUi();
    void showPage(QWidget* page, bool visible);

    QByteArray& FStream;
    bool m_binaryField;
    bool m_textField;
    bool FIsLong;
};
