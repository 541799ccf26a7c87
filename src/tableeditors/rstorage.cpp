#include "tableeditors/rstorage.h"

#include "controls/klstdctl.h"
#include "shell/widgethelpers.h"

#include <QGridLayout>
#include <QLabel>

namespace {

namespace msg {
const QString PctFree = QStringLiteral("空き %");
const QString TrnInit = QStringLiteral("ﾄﾗﾝ数　初期");
const QString TrnMax = QStringLiteral("最大");
const QString Tablespace = QStringLiteral("表領域");
const QString Initial = QStringLiteral("ｴｸｽﾃﾝﾄｻｲｽﾞ 初期");
const QString Next = QStringLiteral("　追加");
const QString PctInc = QStringLiteral("増加率 %");
const QString Min = QStringLiteral("ｴｸｽﾃﾝﾄ数 初期");
const QString Max = QStringLiteral("　最大");
const QString List = QStringLiteral("空きﾘｽﾄ数");
const QString ListG = QStringLiteral("ｸﾞﾙｰﾌﾟ");
const QString BufPool = QStringLiteral("ﾊﾞｯﾌｧﾌﾟｰﾙ");
const QString Logging = QStringLiteral("REDOに記録");
} // namespace msg

constexpr int kBytesUnit = 4;

} // namespace

TfraStorage::TfraStorage(QWidget* AOwner)
    : QWidget(AOwner)
{
    setupUi();
}

void TfraStorage::setupUi()
{
    auto* grid = new QGridLayout(this);
    int row = 0;
    const auto number = [&](const QString& label, int column) {
        auto* edit = new TklNumEdit(this);
        grid->addWidget(new QLabel(label, this), row, column);
        grid->addWidget(edit, row, column + 1);
        connect(edit, &QLineEdit::textEdited, this, &TfraStorage::Changed);
        return edit;
    };
    const auto units = [&](int column) {
        auto* combo = new TklComboBox(this);
        combo->addItems(SizeUnits());
        combo->setCurrentIndex(kBytesUnit);
        grid->addWidget(combo, row, column);
        connect(combo, &QComboBox::activated, this, &TfraStorage::Changed);
        return combo;
    };
    txtPctFree = number(msg::PctFree, 0);
    ++row;
    txtTrnInit = number(msg::TrnInit, 0);
    txtTrnMax = number(msg::TrnMax, 3);
    ++row;
    grid->addWidget(new QLabel(msg::Tablespace, this), row, 0);
    cmbTBS = new TklComboBox(this);
    cmbTBS->setObjectName(QStringLiteral("cmbTBS"));
    cmbTBS->setEditable(true);
    cmbTBS->SetCharCase(ecUpperCase);
    grid->addWidget(cmbTBS, row, 1, 1, 2);
    connect(cmbTBS, &QComboBox::currentTextChanged, this, [this] {
        if (cmbTBS->hasFocus())
            emit Changed();
    });
    connect(cmbTBS, &QComboBox::activated, this, &TfraStorage::Changed);
    ++row;
    txtInit = number(msg::Initial, 0);
    cmbInit = units(2);
    txtNext = number(msg::Next, 3);
    cmbNext = units(5);
    ++row;
    txtPctInc = number(msg::PctInc, 0);
    ++row;
    txtMin = number(msg::Min, 0);
    txtMax = number(msg::Max, 3);
    ++row;
    txtList = number(msg::List, 0);
    txtListG = number(msg::ListG, 3);
    ++row;
    grid->addWidget(new QLabel(msg::BufPool, this), row, 0);
    cmbBufPool = new TklComboBox(this);
    cmbBufPool->addItems({ QStringLiteral("KEEP"), QStringLiteral("RECYCLE"), QStringLiteral("DEFAULT") });
    cmbBufPool->setCurrentIndex(-1);
    grid->addWidget(cmbBufPool, row, 1);
    connect(cmbBufPool, &QComboBox::activated, this, &TfraStorage::Changed);
    ++row;
    chkLogging = new TklCheckBox(msg::Logging, this);
    chkLogging->setChecked(true);
    grid->addWidget(chkLogging, row, 0, 1, 2);
    connect(chkLogging, &QCheckBox::clicked, this, &TfraStorage::Changed);
    grid->setRowStretch(row + 1, 1);
    grid->setColumnStretch(6, 1);
}

void TfraStorage::SetTablespaces(const QStringList& names)
{
    const QSignalBlocker blocker(cmbTBS);
    const QString text = cmbTBS->currentText();
    cmbTBS->clear();
    cmbTBS->addItems(names);
    cmbTBS->setCurrentText(text);
}

void TfraStorage::ShowDefine(const TSegmentAttributes& segment, const QString& initialBytes, const QString& nextBytes)
{
    const QSignalBlocker blocker(this);
    txtPctFree->setText(segment.PctFree);
    txtTrnInit->setText(segment.IniTrans);
    txtTrnMax->setText(segment.MaxTrans);
    cmbTBS->setCurrentText(segment.Tablespace);
    SetSizeEdit(initialBytes, *txtInit, *cmbInit);
    SetSizeEdit(nextBytes, *txtNext, *cmbNext);
    txtPctInc->setText(segment.PctIncrease);
    txtMin->setText(segment.MinExtents);
    txtMax->setText(segment.MaxExtents);
    txtList->setText(segment.FreeLists);
    txtListG->setText(segment.FreeListGroups);
    cmbBufPool->setCurrentIndex(cmbBufPool->findText(segment.BufferPool));
    chkLogging->setChecked(segment.Logging);
}

TSegmentAttributes TfraStorage::Attributes() const
{
    TSegmentAttributes segment;
    segment.PctFree = txtPctFree->text().trimmed();
    segment.IniTrans = txtTrnInit->text().trimmed();
    segment.MaxTrans = txtTrnMax->text().trimmed();
    segment.Tablespace = cmbTBS->currentText().trimmed();
    segment.Initial = txtInit->text().trimmed();
    segment.InitialUnit = cmbInit->currentIndex() < 0 ? kBytesUnit : cmbInit->currentIndex();
    segment.Next = txtNext->text().trimmed();
    segment.NextUnit = cmbNext->currentIndex() < 0 ? kBytesUnit : cmbNext->currentIndex();
    segment.MinExtents = txtMin->text().trimmed();
    segment.MaxExtents = txtMax->text().trimmed();
    segment.PctIncrease = txtPctInc->text().trimmed();
    segment.FreeLists = txtList->text().trimmed();
    segment.FreeListGroups = txtListG->text().trimmed();
    segment.BufferPool = cmbBufPool->currentText();
    segment.Logging = chkLogging->isChecked();
    return segment;
}
