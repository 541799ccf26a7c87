/*
 * Presents the templates of one version file as a tree and the text of the selected one in an
 * editor. The constructor builds the widgets, lists the version files and restores the placement,
 * but loads nothing; LoadTemplateFile must follow, as ShowWindow does. Loading fills FTplData,
 * from which BuildTemplateTree makes the nodes. A node carries only its title and a template mark,
 * so ShowNode looks the text up in FTplData by title, and tree and data must come from the same
 * file. A selection reaches ShowSelected through a short timer.
 */
#include "workbench/tools/ftmplate.h"

#include "controls/klstdctl.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klforms.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/kleditorapply.h"
#include "shell/settings/klregistry.h"
#include "sqleditor/memo/klmemo.h"
#include "workbench/tools/toolwindowplacement.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace ftmplatemsg {
const QString Caption = QStringLiteral("SQL テンプレート");
const QString Version = QStringLiteral("バージョン");
const QString Find = QStringLiteral("検索");
} // namespace ftmplatemsg

namespace ftmplateconst {
const QString SettingsName = QStringLiteral("TEMPLATE");
const QString Extension = QStringLiteral(".tpl");
constexpr int CategoryPicture = 72;
constexpr int TemplatePicture = 93;
constexpr int ChangeDelay = 50;
} // namespace ftmplateconst

TfrmTemplate* TfrmTemplate::ShowWindow(const QString& SelectWord)
{
    // WA_DeleteOnClose frees the window only once it is closed, so until it has been shown a
    // failed load must delete it by hand.
    auto* window = new TfrmTemplate(ProgramDir(), SelectWord, MainWindowWidget());
    try {
        window->LoadTemplateFile();
    } catch (...) {
        delete window;
        throw;
    }
    window->txtFind->setFocus();
    window->show();
    return window;
}

TfrmTemplate::TfrmTemplate(const QString& folder, const QString& SelectWord, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
    , FFolder(folder)
{
    setObjectName(QStringLiteral("frmTemplate"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ftmplatemsg::Caption);
    setWindowIcon(MainWindowPicture(ftmplateconst::TemplatePicture));
    resize(560, 420);
    setupUi();
    // Needs the editor that setupUi creates. The properties are read back afterwards, so the
    // bracket pair is set on top of the user's options.
    ApplyEditorOptions(txtSQL);
    platform::editorkit::EditorProp prop = txtSQL->Prop();
    // Entry 0 is written below, so an empty list first gets one.
    if (prop.view.brackets.isEmpty())
        prop.view.brackets.append(platform::editorkit::Bracket {});
    prop.view.brackets[0].left = QStringLiteral("{ ");
    prop.view.brackets[0].right = QStringLiteral(" }");
    txtSQL->ApplyProp(prop);
    // shown in upper case, sorted; each entry keeps its file's own name
    QMap<QString, QString> versions;
    // The upper-case name is the key, so names differing only in case share one entry. The order
    // is that of text, not of numbers: "ORA10" comes before "ORA9".
    for (const QFileInfo& file :
        QDir(FFolder).entryInfoList({ QStringLiteral("*") + ftmplateconst::Extension }, QDir::Files))
        versions.insert(file.completeBaseName().toUpper(), file.fileName());
    for (auto it = versions.cbegin(); it != versions.cend(); ++it)
        cmbVersion->addItem(it.key(), it.value());
    // Preselects the last name in text order; with no files the index is -1, which means no
    // selection.
    cmbVersion->setCurrentIndex(cmbVersion->count() - 1);
    txtFind->setText(SelectWord.toUpper().trimmed());
    // Makes the initial word the saved state, so leaving the field untouched does not count as a
    // change and does not rebuild the tree.
    txtFind->Save();
    ReadSettings();
    // activated comes only from a choice by the user, so filling the list in code never loads a
    // file.
    connect(cmbVersion, &QComboBox::activated, this, [this] { RunCommand([this] { LoadTemplateFile(); }); });
}

TfrmTemplate::~TfrmTemplate()
{
    WriteSettings();
}

void TfrmTemplate::setupUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* top = new QHBoxLayout;
    cmbVersion = new QComboBox(this);
    cmbVersion->setObjectName(QStringLiteral("cmbVersion"));
    txtFind = new TklStrEdit(this);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->SetCharCase(ecUpperCase);
    txtFind->SetAutoSave(true);
    top->addWidget(new QLabel(ftmplatemsg::Version, this));
    top->addWidget(cmbVersion);
    top->addWidget(new QLabel(ftmplatemsg::Find, this));
    top->addWidget(txtFind, 1);
    layout->addLayout(top);
    auto* splitter = new QSplitter(this);
    lstTemplate = new QTreeWidget(splitter);
    lstTemplate->setObjectName(QStringLiteral("lstTemplate"));
    lstTemplate->setHeaderHidden(true);
    txtSQL = new TklMemo(splitter);
    txtSQL->setObjectName(QStringLiteral("txtSQL"));
    txtSQL->setReadOnly(true);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({ 180, 380 });
    layout->addWidget(splitter, 1);

    FChangeDelay = new QTimer(this);
    FChangeDelay->setSingleShot(true);
    FChangeDelay->setInterval(ftmplateconst::ChangeDelay);
    connect(FChangeDelay, &QTimer::timeout, this, [this] { RunCommand([this] { ShowSelected(); }); });
    // Each change of selection restarts the timer, so moving quickly through the tree loads only
    // the node on which the selection rests.
    connect(lstTemplate, &QTreeWidget::currentItemChanged, FChangeDelay, qOverload<>(&QTimer::start));
    // editingFinished also comes when the field merely loses focus; the check for a change avoids
    // a needless rebuild then.
    connect(txtFind, &QLineEdit::editingFinished, this, [this] {
        if (txtFind->IsChanged())
            RunCommand([this] { BuildTemplateTree(); });
    });
}

void TfrmTemplate::LoadTemplateFile()
{
    const QString file = cmbVersion->currentData().toString();
    // If Load raises an error, the assignment does not take place, and FTplData and the tree still
    // belong together.
    FTplData
        = TTemplateFile::Load(FFolder + (file.isEmpty() ? cmbVersion->currentText() + ftmplateconst::Extension : file));
    BuildTemplateTree();
}

void TfrmTemplate::BuildTemplateTree()
{
    const TSqlWaitCursor wait;
    // While signals are blocked, clearing the tree and setting the current item do not start the
    // timer. A start still pending from the old tree is stopped as well.
    const QSignalBlocker block(lstTemplate);
    FChangeDelay->stop();
    lstTemplate->clear();
    QTreeWidgetItem* category = nullptr;
    for (const TTemplateFile::THeader& header : FTplData.Headers()) {
        if (header.Category) {
            // A category is expanded once its children are in place: when the next category
            // begins, or after the loop for the last one.
            if (category)
                category->setExpanded(true);
            category = new QTreeWidgetItem(lstTemplate, { header.Title });
            category->setIcon(0, MainWindowPicture(ftmplateconst::CategoryPicture));
            continue;
        }
        // Templates that come before the first category become top-level nodes.
        auto* node = category ? new QTreeWidgetItem(category, { header.Title })
                              : new QTreeWidgetItem(lstTemplate, { header.Title });
        node->setIcon(0, MainWindowPicture(ftmplateconst::TemplatePicture));
        // This mark separates templates from categories, which carry no data in this role and so
        // read as false.
        node->setData(0, Qt::UserRole, true);
    }
    if (category)
        category->setExpanded(true);

    const QString find = txtFind->text();
    if (!find.trimmed().isEmpty()) {
        // The nodes are collected first, so that none is deleted under the running iterator.
        QList<QTreeWidgetItem*> templates;
        for (QTreeWidgetItemIterator it(lstTemplate); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toBool())
                templates.append(*it);
        for (auto it = templates.crbegin(); it != templates.crend(); ++it) {
            // The word is looked for in the template's text, case-sensitively; a match in the
            // title alone does not keep the node. Categories stay even when they lose all their
            // templates.
            if (!FTplData.GetTemplateBody((*it)->text(0)).join(u'\n').contains(find.trimmed()))
                delete *it;
        }
    }
    if (lstTemplate->topLevelItemCount() == 0)
        return;
    lstTemplate->scrollToTop();
    lstTemplate->setCurrentItem(lstTemplate->topLevelItem(0));
    if (find.isEmpty())
        return;
    // Goes to the first node in tree order whose title contains the word. Categories are visited
    // too; for one of them ShowNode empties the editor. ShowNode is called directly because the
    // blocked signals leave the timer idle.
    for (QTreeWidgetItemIterator it(lstTemplate); *it; ++it) {
        if ((*it)->text(0).contains(find)) {
            lstTemplate->setCurrentItem(*it);
            ShowNode(*it);
            return;
        }
    }
}

void TfrmTemplate::ShowSelected()
{
    ShowNode(lstTemplate->currentItem());
}

void TfrmTemplate::ShowNode(const QTreeWidgetItem* node)
{
    const TSqlWaitCursor wait;
    // No selection and a category both give an empty editor.
    if (!node || !node->data(0, Qt::UserRole).toBool()) {
        txtSQL->SetText(QString());
        return;
    }
    txtSQL->SetLines(FTplData.GetTemplateBody(node->text(0)));
    txtSQL->SetRowCol(0, 0);
}

void TfrmTemplate::ReadSettings()
{
    TklRegistry reg;
    if (RestoreToolWindowPlacement(*this, reg, ftmplateconst::SettingsName, TPlacementOrigin::Stored))
        return;
    // the first opening: in the middle of the main window
    if (const QWidget* main = parentWidget())
        move(main->geometry().center() - rect().center());
}

void TfrmTemplate::WriteSettings()
{
    TklRegistry reg;
    StoreToolWindowPlacement(*this, reg, ftmplateconst::SettingsName);
}
