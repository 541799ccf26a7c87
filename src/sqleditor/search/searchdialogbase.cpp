/*
 * Builds the widgets that the find and the replace dialog share and moves their state between the
 * boxes, the L_ fields and the registry. ReadSettings fills the widgets from the registry and from
 * L_sSearchText, which has to be set before the call. On confirmation Finish has TakeTexts collect
 * and store the input, adjusts L_wSearchOptions and accepts the dialog; ResultOptions then merges
 * the match boxes into those options. The match boxes and the position are stored under the
 * dialog's own key, the message and wrap boxes and the search history under the SEARCH key that
 * both dialogs use.
 */
#include "sqleditor/search/searchdialogbase.h"

#include "shell/settings/klregistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

using namespace platform::editorkit;

namespace {

constexpr int kHistoryMax = 32;
constexpr int kFrameAllowance = 32; // room for the window frame the desktop adds
const QString kOptions = QStringLiteral("Options");
const QString kSearchItems = QStringLiteral("SearchItems");

// A missing value or a text that is not a number counts as off, because toInt then gives 0.
bool ReadFlag(TklRegistry& registry, const QString& name)
{
    return registry.GetString(name, QStringLiteral("0")).toInt() != 0;
}

void WriteFlag(TklRegistry& registry, const QString& name, bool on)
{
    registry.writeString(name, on ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList ReadHistory(TklRegistry& registry)
{
    // Skipping empty parts makes an unset value an empty list; a plain split would give one empty
    // entry.
    return registry.GetString(QStringLiteral("Text"), QString()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

} // namespace

QString SearchDialogProductKey(const QString& executableFileName)
{
    // Just the file name is examined, so an "R" or a "13" in a folder name of the path has no
    // effect.
    const QString name = QFileInfo(executableFileName).fileName();
    return name.contains(QStringLiteral("13")) && name.toUpper().contains(u'R') ? QStringLiteral("KL13R")
                                                                                : QStringLiteral("KL13");
}

void PushHistory(QStringList& history, const QString& text)
{
    // Removing the equal entry first means that reusing a text in a full history drops nothing: 32
    // entries become 31, then 32 again. A new text makes 33, and the oldest goes. The comparison
    // is case-sensitive. The text must not be a reference into the list itself, since this removal
    // would destroy it before it is prepended.
    history.removeOne(text);
    history.prepend(text);
    while (history.size() > kHistoryMax)
        history.removeLast();
}

TfrmEditSearchBase::TfrmEditSearchBase(
    const QString& keyName, const QString& caption, const QSize& clientSize, QWidget* parent)
    : QDialog(parent)
    , m_keyName(keyName)
{
    setWindowTitle(caption);
    resize(clientSize);
    // KeyPath and SearchKeyPath are built from this value, so it has to be set before settings are
    // read or stored.
    KL_VER = SearchDialogProductKey(QCoreApplication::applicationFilePath());
    m_grid = new QGridLayout(this);
    cmbSearch = new QComboBox(this);
    cmbSearch->setObjectName(QStringLiteral("cmbSearch"));
    cmbSearch->setEditable(true);
    cmbSearch->setMaxVisibleItems(16);
    cmbSearch->setFont(QFont(QStringLiteral("ＭＳ ゴシック")));
    // Enter must not add the typed text to the list, because TakeTexts maintains the order and the
    // length of the history.
    cmbSearch->setInsertPolicy(QComboBox::NoInsert);
    AddLabel(QStringLiteral("検索する文字列(&T):"), cmbSearch, 0);
    m_grid->addWidget(cmbSearch, 0, 1);
    // The group and its layout have to exist before the first AddOption, which puts its box into
    // both.
    grpOptions = new QGroupBox(QStringLiteral("オプション"), this);
    m_options = new QVBoxLayout(grpOptions);
    chkMatchCase = AddOption(QStringLiteral("大/小文字の区別(&C)"));
    chkWholeWord = AddOption(QStringLiteral("単語単位で探す(&W)"));
    chkIncludeCRLF = AddOption(QStringLiteral("改行・スペースを無視(&L)"));
    chkNotFindMsg = AddOption(QStringLiteral("見つからない時にメッセージを表示する"));
    chkResearch = AddOption(QStringLiteral("先頭（末尾）から再検索する"));
    // The group takes rows 2 to 6 of columns 0 and 1. Row 1 stays free below the search text, and
    // column 2 belongs to the buttons of AddButton.
    m_grid->addWidget(grpOptions, 2, 0, 5, 2);
}

QCheckBox* TfrmEditSearchBase::AddOption(const QString& caption)
{
    auto* box = new QCheckBox(caption, grpOptions);
    m_options->addWidget(box);
    return box;
}

void TfrmEditSearchBase::AddLabel(const QString& caption, QWidget* buddy, int row)
{
    auto* label = new QLabel(caption, this);
    label->setBuddy(buddy);
    m_grid->addWidget(label, row, 0);
}

QString TfrmEditSearchBase::KeyPath() const
{
    // The two-argument arg replaces both places in one pass, so a percent sign in a value is not
    // expanded again. For the key name "SEARCH" the result equals SearchKeyPath.
    return QStringLiteral("\\Software\\Zentravik\\%1\\EDITOR\\%2").arg(KL_VER, m_keyName);
}

QString TfrmEditSearchBase::SearchKeyPath() const
{
    return QStringLiteral("\\Software\\Zentravik\\%1\\EDITOR\\SEARCH").arg(KL_VER);
}

QPushButton* TfrmEditSearchBase::AddButton(const QString& caption, int row)
{
    auto* button = new QPushButton(caption, this);
    m_grid->addWidget(button, row, 2);
    return button;
}

// A key that does not open leaves its widgets as they are. The history is appended to the combo,
// so a second call on the same dialog would list it twice.
void TfrmEditSearchBase::ReadSettings()
{
    TklRegistry registry;
    if (registry.openKey(KeyPath() + u'\\' + kOptions, false)) {
        chkMatchCase->setChecked(ReadFlag(registry, QStringLiteral("MatchCase")));
        chkWholeWord->setChecked(ReadFlag(registry, QStringLiteral("WholeWord")));
        chkIncludeCRLF->setChecked(ReadFlag(registry, QStringLiteral("IncludeCRLF")));
        registry.closeKey();
    }
    if (registry.openKey(SearchKeyPath() + u'\\' + kOptions, false)) {
        chkNotFindMsg->setChecked(ReadFlag(registry, QStringLiteral("NotFindMsg")));
        chkResearch->setChecked(ReadFlag(registry, QStringLiteral("Research")));
        registry.closeKey();
    }
    if (registry.openKey(SearchKeyPath() + u'\\' + kSearchItems, false)) {
        cmbSearch->addItems(ReadHistory(registry));
        registry.closeKey();
    }
    // Adding items to an empty combo selects the first one and shows its text, so the edit text is
    // set explicitly, even when it is to be empty.
    if (!L_sSearchText.isEmpty())
        cmbSearch->setEditText(L_sSearchText);
    else
        cmbSearch->setEditText(QString());
    cmbSearch->setFocus();
}

void TfrmEditSearchBase::TakeTexts()
{
    // Copied before the combo is cleared, since clear() also empties the edit field.
    const QString typed = cmbSearch->currentText();
    QStringList history;
    for (int i = 0; i < cmbSearch->count(); ++i)
        history.append(cmbSearch->itemText(i));
    // An empty search text leaves L_sSearchText and the history unchanged, but the settings below
    // are still written.
    if (!typed.isEmpty()) {
        L_sSearchText = typed;
        PushHistory(history, typed);
        cmbSearch->clear();
        cmbSearch->addItems(history);
        cmbSearch->setEditText(typed);
    }
    L_bNotFindMsg = chkNotFindMsg->isChecked();
    L_bResearch = chkResearch->isChecked();

    TklRegistry registry;
    if (registry.openKey(KeyPath() + u'\\' + kOptions, true)) {
        WriteFlag(registry, QStringLiteral("MatchCase"), chkMatchCase->isChecked());
        WriteFlag(registry, QStringLiteral("WholeWord"), chkWholeWord->isChecked());
        WriteFlag(registry, QStringLiteral("IncludeCRLF"), chkIncludeCRLF->isChecked());
        registry.closeKey();
    }
    if (registry.openKey(SearchKeyPath() + u'\\' + kOptions, true)) {
        WriteFlag(registry, QStringLiteral("NotFindMsg"), L_bNotFindMsg);
        WriteFlag(registry, QStringLiteral("Research"), L_bResearch);
        registry.closeKey();
    }
    if (registry.openKey(SearchKeyPath() + u'\\' + kSearchItems, true)) {
        registry.writeString(QStringLiteral("Text"), history.join(QStringLiteral("\r\n")));
        registry.closeKey();
    }
}

void TfrmEditSearchBase::Finish(TSearchOptions set, TSearchOptions clear)
{
    // TakeTexts is virtual, so a derived dialog's own texts are taken here too, before accept()
    // lets the caller go on with the result.
    TakeTexts();
    // Bits are cleared before others are set, so a bit in both arguments ends up set. For example
    // 0110 with clear 0010 and set 1000 gives 1100.
    L_wSearchOptions = TSearchOptions((L_wSearchOptions & ~clear) | set);
    accept();
}

TSearchOptions TfrmEditSearchBase::ResultOptions() const
{
    // The four bits that the boxes control are dropped first, so an unchecked box switches its
    // option off; other bits pass through. The one CRLF box stands for two bits.
    TSearchOptions options = L_wSearchOptions & ~(sfrWholeWord | sfrMatchCase | sfrIncludeCRLF | sfrIncludeSpace);
    if (chkWholeWord->isChecked())
        options |= sfrWholeWord;
    if (chkMatchCase->isChecked())
        options |= sfrMatchCase;
    if (chkIncludeCRLF->isChecked())
        options |= sfrIncludeCRLF | sfrIncludeSpace;
    return options;
}

void TfrmEditSearchBase::RestorePosition()
{
    TklRegistry registry;
    int left = 0;
    int top = 0;
    if (registry.openKey(KeyPath(), false)) {
        left = registry.GetString(QStringLiteral("Left"), QStringLiteral("0")).toInt();
        top = registry.GetString(QStringLiteral("Top"), QStringLiteral("0")).toInt();
        registry.closeKey();
    }
    // The size the dialog takes when shown: at least what its layout needs.
    resize(size().expandedTo(minimumSizeHint()));
    // 0/0 means that nothing is stored, so a dialog left exactly there is centred next time. Over
    // a window of 800 x 600 at 100/100, whose centre is 499/399, a 400 x 200 dialog goes to
    // 299/299.
    if (left == 0 && top == 0) {
        const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
        const QScreen* own = QGuiApplication::primaryScreen();
        const QRect over = window ? window->frameGeometry() : own ? own->availableGeometry() : QRect(0, 0, 1024, 768);
        left = over.center().x() - width() / 2;
        top = over.center().y() - height() / 2;
    }
    // The stored point may lie on a screen that is no longer connected; the primary screen then
    // takes its place.
    const QScreen* screen = QGuiApplication::screenAt(QPoint(left, top));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // On a screen spanning 0 to 1919, a dialog 400 wide gets at most 1919 - 400 - 32 = 1487 as
        // its left edge. The outer max wins when the dialog is larger than the screen, which keeps
        // its top left corner visible.
        left = std::max(area.left(), std::min(left, area.right() - width() - kFrameAllowance));
        top = std::max(area.top(), std::min(top, area.bottom() - height() - kFrameAllowance));
    }
    move(left, top);
}

void TfrmEditSearchBase::StorePosition()
{
    TklRegistry registry;
    if (registry.openKey(KeyPath(), true)) {
        // x() and y() include the window frame, as move() does, so storing and restoring does not
        // shift the dialog.
        registry.writeString(QStringLiteral("Left"), QString::number(x()));
        registry.writeString(QStringLiteral("Top"), QString::number(y()));
        registry.closeKey();
    }
}
