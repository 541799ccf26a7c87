/*
 * Keeps a field's value in one byte array and lets each tab decode it anew when it comes to the
 * front. ShowWindow fills the caller's array from the record, has ChoosePage pick the opening tab
 * and ShowValue render it; after that ShowValue runs again on every tab change. Typed text reaches
 * the array only through StoreText once the dialog is accepted, while pasting a picture or loading
 * a file replaces the bytes at once. The array therefore counts as a result only when ShowWindow
 * returns true.
 */
#include "controls/flob.h"

#include "shell/forms/filedialogtexts.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"
#include "shell/forms/klwindowbounds.h"
#include "shell/help/klhhelp.h"
#include "shell/klsub.h"
#include "shell/settings/kleditorapply.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"

#include "platform/db/dberror.h"
#include "platform/db/records/dataset.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using platform::db::FieldType;

namespace {

// SaveToFile maps the chosen filter to an extension by position, so the order of these four
// entries must match its extension table.
const QString kFilter
    = QStringLiteral("BMPファイル(*.bmp)|*.bmp|JPEGファイル(*.jpg)|*.jpg|テキストファイル(*.txt)|*.txt|"
                     "すべてのファイル(*.*)|*.*");
const QString kAskLarge = QStringLiteral("5000バイト以上ありますが表示しますか？");
const QString kLoaded = QStringLiteral("ファイルからデータを読込みました。");

// ShowWindow reads the dialog's size from this key before showing it and writes it back to the
// same key afterwards.
QString flobSettingsKey()
{
    return QString::fromLatin1(SettingsRootKey) + QStringLiteral("\\GUI\\MEMO");
}

} // namespace

QString TfrmLob::StreamText(const QByteArray& stream, bool bigEndian)
{
    // Two bytes make one character, so an odd last byte is dropped: 5 bytes give 2 characters.
    QString text(stream.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The byte order only swaps the two offsets. The bytes 30 42 read big-endian give U+3042,
        // read little-endian U+4230.
        const auto hi = uchar(stream[2 * i + (bigEndian ? 0 : 1)]);
        const auto lo = uchar(stream[2 * i + (bigEndian ? 1 : 0)]);
        text[i] = QChar(char16_t(hi << 8 | lo));
    }
    return text;
}

// Inverse of StreamText: "A" becomes 00 41 big-endian and 41 00 little-endian. UTF-16 units are
// copied one by one, so surrogate pairs survive, and no byte order mark or terminator is added.
QByteArray TfrmLob::TextStream(const QString& text, bool bigEndian)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        bytes[2 * i + (bigEndian ? 0 : 1)] = char(c >> 8);
        bytes[2 * i + (bigEndian ? 1 : 0)] = char(c & 0xff);
    }
    return bytes;
}

QString TfrmLob::HexDump(const QByteArray& bytes)
{
    QStringList lines;
    // The bound includes the size itself, and the first line shorter than 16 bytes ends the loop.
    // 20 bytes give lines of 16 and 4; 16 bytes give one full line and an empty one; no bytes give
    // a single empty line, hence an empty string.
    for (qsizetype at = 0; at <= bytes.size(); at += 16) {
        const QByteArray line = bytes.mid(at, 16);
        lines << QString::fromLatin1(line.toHex(' ').toUpper());
        if (line.size() < 16)
            break;
    }
    return lines.join(u'\n');
}

// The stream is held by reference and changed in place, so it must outlive the dialog.
TfrmLob::TfrmLob(QByteArray& stream, bool isBinaryField, bool isTextField, bool isLong, QWidget* owner)
    : QDialog(owner)
    , FStream(stream)
    , m_binaryField(isBinaryField)
    , m_textField(isTextField)
    , FIsLong(isLong)
{
    setupUi();
}

void TfrmLob::setupUi()
{
    setObjectName(QStringLiteral("frmLob"));
    setWindowTitle(QStringLiteral("値の入力"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    pagData = new QTabWidget(this);
    layout->addWidget(pagData, 1);

    tabText = new QWidget;
    txtData = new QPlainTextEdit(tabText);
    (new QVBoxLayout(tabText))->addWidget(txtData);
    tabBinary = new QWidget;
    txtBinary = new QPlainTextEdit(tabBinary);
    txtBinary->setReadOnly(true);
    (new QVBoxLayout(tabBinary))->addWidget(txtBinary);
    ApplyEditorOptions(txtData);
    ApplyEditorOptions(txtBinary);

    tabBMPImage = new QWidget;
    auto* bmpLayout = new QVBoxLayout(tabBMPImage);
    auto* bmpBar = new QHBoxLayout;
    auto* btnEditCopy = new QToolButton(tabBMPImage);
    btnEditCopy->setText(QStringLiteral("コピー"));
    auto* btnEditPaste = new QToolButton(tabBMPImage);
    btnEditPaste->setText(QStringLiteral("貼り付け"));
    bmpBar->addWidget(btnEditCopy);
    bmpBar->addWidget(btnEditPaste);
    bmpBar->addStretch();
    bmpLayout->addLayout(bmpBar);
    imgBmp = new QLabel(tabBMPImage);
    bmpLayout->addWidget(imgBmp, 1);
    // The label holds no pixmap until a BMP has been decoded or pasted; copying then leaves the
    // clipboard as it was.
    connect(btnEditCopy, &QToolButton::clicked, this, [this] {
        if (!imgBmp->pixmap().isNull())
            QApplication::clipboard()->setPixmap(imgBmp->pixmap());
    });
    // The clipboard picture is always stored as BMP, whatever form it was copied in. A clipboard
    // without an image changes neither the label nor the bytes.
    connect(btnEditPaste, &QToolButton::clicked, this, [this] {
        const QImage image = QApplication::clipboard()->image();
        if (image.isNull())
            return;
        imgBmp->setPixmap(QPixmap::fromImage(image));
        QBuffer buffer(&FStream);
        // Emptied before writing, as otherwise the tail of a longer old value would remain behind
        // a shorter new picture.
        FStream.clear();
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
    });

    tabJpegImage = new QWidget;
    imgJpeg = new QLabel(tabJpegImage);
    (new QVBoxLayout(tabJpegImage))->addWidget(imgJpeg);

    tabOther = new QWidget;
    auto* otherLayout = new QVBoxLayout(tabOther);
    otherLayout->addWidget(
        new QLabel(QStringLiteral("特殊な形式のデータにつきましては、ファイルを中継し、"), tabOther));
    otherLayout->addWidget(
        new QLabel(QStringLiteral("他のアプリケーションにて内容の確認・修正を行ってください。"), tabOther));
    auto* btnSaveToFile = new QPushButton(QStringLiteral("内容をファイルに保存"), tabOther);
    btnLoadFromFile = new QPushButton(QStringLiteral("ファイルの内容をセット"), tabOther);
    otherLayout->addWidget(btnSaveToFile);
    otherLayout->addWidget(btnLoadFromFile);
    otherLayout->addStretch();
    connect(btnSaveToFile, &QPushButton::clicked, this, &TfrmLob::SaveToFile);
    connect(btnLoadFromFile, &QPushButton::clicked, this, &TfrmLob::LoadFromFile);

    pagData->addTab(tabText, QStringLiteral("文字列"));
    pagData->addTab(tabBinary, QStringLiteral("バイナリ値"));
    pagData->addTab(tabBMPImage, QStringLiteral("BMPイメージ"));
    pagData->addTab(tabJpegImage, QStringLiteral("JPEGイメージ"));
    pagData->addTab(tabOther, QStringLiteral("その他"));

    auto* bottom = new QHBoxLayout;
    lblComment = new QLabel(QStringLiteral("CLOB 項目の値は、OK ボタン押下時に即時 COMMIT されます。"), this);
    bottom->addWidget(lblComment, 1);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    auto* btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    auto* btnHelp = new QPushButton(QStringLiteral("ヘルプ"), this);
    bottom->addWidget(btnOk);
    bottom->addWidget(btnCancel);
    bottom->addWidget(btnHelp);
    layout->addLayout(bottom);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelpContext(HelpContextOf(this)); });
    // Connected only after the tabs are added, because adding the first one already emits
    // currentChanged and ShowValue would run on a half-built dialog.
    connect(pagData, &QTabWidget::currentChanged, this, &TfrmLob::ShowValue);
    resize(560, 400);
}

// Tab visibility goes by index, so the page must have been added to pagData before this is called.
void TfrmLob::showPage(QWidget* page, bool visible)
{
    pagData->setTabVisible(pagData->indexOf(page), visible);
}

// Picks the opening tab from the first bytes of the value and only then from the field type, so a
// picture in any kind of field opens as a picture.
void TfrmLob::ChoosePage()
{
    // Hiding and selecting tabs changes the current one. With signals blocked ShowValue does not
    // run for each change, which could ask the large-value question too early or twice; the caller
    // renders the final tab itself.
    const QSignalBlocker block(pagData);
    showPage(tabBMPImage, false);
    showPage(tabJpegImage, false);
    showPage(tabOther, m_binaryField);
    // A BMP file starts with the letters BM, a JPEG file with the bytes FF D8. Without a match
    // both picture tabs stay hidden.
    if (FStream.startsWith("BM")) {
        showPage(tabBMPImage, true);
        pagData->setCurrentWidget(tabBMPImage);
    } else if (FStream.startsWith("\xFF\xD8")) {
        showPage(tabJpegImage, true);
        pagData->setCurrentWidget(tabJpegImage);
    } else if (m_textField) {
        pagData->setCurrentWidget(tabText);
    } else {
        // An empty value has nothing to dump, so it opens on the text tab, where one can be typed.
        pagData->setCurrentWidget(FStream.isEmpty() ? tabText : tabBinary);
    }
}

void TfrmLob::ShowValue()
{
    QWidget* page = pagData->currentWidget();
    if (page == tabText) {
        txtData->setPlainText(StreamText(FStream, FIsLong));
    } else if (page == tabBinary) {
        // Cleared before the question so that declining leaves an empty page instead of an old
        // dump. 4999 bytes are shown without asking; 5000 bytes ask first, with No as the default,
        // and would fill 313 lines.
        txtBinary->clear();
        if (FStream.size() >= 5000 && ShowMessageBox(kAskLarge, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return;
        txtBinary->setPlainText(HexDump(FStream));
    } else if ((page == tabBMPImage || page == tabJpegImage) && !FStream.isEmpty()) {
        QPixmap picture;
        // Bytes that do not decode in the tab's format leave the label as it was, without a
        // message.
        if (picture.loadFromData(FStream, page == tabBMPImage ? "BMP" : "JPEG"))
            (page == tabBMPImage ? imgBmp : imgJpeg)->setPixmap(picture);
    }
}

void TfrmLob::StoreText()
{
    // Text is encoded only while its tab is in front. On the other tabs the array already holds
    // the value, and writing the editor's text over it would destroy binary or picture data.
    if (pagData->currentWidget() == tabText)
        FStream = TextStream(txtData->toPlainText(), FIsLong);
}

// Writes the bytes exactly as held, so text goes out as UTF-16 in the byte order of the field, not
// in a local code page.
void TfrmLob::SaveToFile()
{
    TFileDialogOptions options;
    options.title = filedialogtexts::SaveTitle;
    options.filter = kFilter;
    options.overwritePrompt = true;
    const TFileChoice choice = SaveFileDialog(options);
    if (choice.files.isEmpty())
        return;
    QString name = choice.files.first();
    if (!IsKnownFileExtension(name)) {
        static const char* const extensions[] = { ".bmp", ".jpg", ".txt", ".bmp" };
        // The filter index counts from 1: 3 appends ".txt", while 4, all files, appends ".bmp".
        // Clamping keeps an index outside 1 to 4 within the table.
        name += QString::fromLatin1(extensions[std::clamp(choice.filterIndex, 1, 4) - 1]);
    }
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw platform::db::DatabaseError(file.errorString());
    file.write(FStream);
    file.close();
    ShowMessageBox(filedialogtexts::Saved, MB_OK | MB_ICONINFORMATION);
}

void TfrmLob::LoadFromFile()
{
    TFileDialogOptions options;
    options.title = filedialogtexts::OpenTitle;
    options.filter = kFilter;
    const TFileChoice choice = OpenFileDialog(options);
    if (choice.files.isEmpty())
        return;
    QFile file(choice.files.first());
    if (!file.open(QIODevice::ReadOnly))
        throw platform::db::DatabaseError(file.errorString());
    // The whole file replaces the value without conversion, so a text file must already be in the
    // encoding StreamText expects.
    FStream = file.readAll();
    ShowMessageBox(kLoaded, MB_OK | MB_ICONINFORMATION);
    // With this tab in front, StoreText leaves the loaded bytes alone when it runs after accept.
    pagData->setCurrentWidget(tabOther);
    accept();
}

bool TfrmLob::ShowWindow(
    platform::db::DataSet& data, int field, QByteArray& AStream, bool ReadOnly, int i_nDBVer, bool IsLong)
{
    const FieldType type = data.field(field).column.type;
    // Big-endian text applies only to a LONG below version number 100000: 90200 with IsLong set
    // selects it, 100000 does not.
    const bool isLong = IsLong && i_nDBVer < 100000;
    try {
        const QVariant value = data.fieldValue(field);
        // Byte arrays are taken as they are; every other value goes through its string form and is
        // encoded in the order StreamText will decode.
        AStream = value.typeId() == QMetaType::QByteArray ? value.toByteArray() : TextStream(value.toString(), isLong);
    } catch (const platform::db::DatabaseError&) {
        ShowMessageBox(
            QStringLiteral("LOB情報を取得出来ませんでした。\nデータを再取得して下さい。"), MB_OK | MB_ICONWARNING);
        Abort();
    }
    // The binary flag decides whether the file tab is offered, the text flag which tab opens when
    // the bytes are no known picture.
    const bool binary = type == FieldType::Blob || type == FieldType::LongBytes;
    const bool text = type == FieldType::Clob || type == FieldType::NClob || type == FieldType::WideLongString;
    TfrmLob dialog(AStream, binary, text, isLong, QApplication::activeWindow());
    dialog.lblComment->setVisible(i_nDBVer < 100000);
    // Without OK the dialog can only be cancelled. Loading a file accepts the dialog by itself, so
    // its button has to go off as well.
    if (ReadOnly || !data.fieldCanModify(field)) {
        dialog.btnOk->setEnabled(false);
        dialog.btnLoadFromFile->setEnabled(false);
        dialog.txtData->setReadOnly(true);
    }
    LoadWindowSize(flobSettingsKey(), dialog);
    dialog.ChoosePage();
    // ChoosePage blocked the tab signal, so the first page must be rendered explicitly.
    dialog.ShowValue();
    const bool ok = ExecModal(dialog) == QDialog::Accepted;
    // The editor is read while the dialog still exists; after Cancel its text is discarded.
    if (ok)
        dialog.StoreText();
    SaveWindowSize(flobSettingsKey(), dialog);
    return ok;
}
