/*
 * Picks, creates, fills and edits the table that holds the script names for a connection's
 * database. Choosing a connection makes its window FOwner, whose connection serves the checks, the
 * DDL and the grid; cmbDBNameChange then puts the registered name into the boxes and Reload opens
 * the rows. Editing either box closes the grid, and Register opens it again after checking the
 * table and, if the user agrees, creating it. The boxes are the shared state: the commands read
 * schema and table from them afresh. Only a Register that runs to its end changes the registered
 * name.
 */
#include "connections/script/fnametable.h"

#include "connections/fobject.h"
#include "connections/script/nametable.h"
#include "controls/rdata.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klconnectionowner.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"
#include "shell/forms/klwindowbounds.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/kloption.h"
#include "shell/sqlquoting.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

namespace fnametablemsg {
const QString Caption = QStringLiteral("スクリプト名テーブル");
const QString CaptionEdit = QStringLiteral("スクリプト名テーブル編集 - %1.%2 @ %3");
const QString Register = QStringLiteral("登録(&C)");
const QString InitData = QStringLiteral("初期データ登録");
const QString Close = QStringLiteral("終了(&X)");
const QString Database = QStringLiteral("データベース");
const QString Schema = QStringLiteral("スキーマ");
const QString Table = QStringLiteral("テーブル");
const QString EnterName = QStringLiteral("名前を入力して下さい。");
const QString EnterSchema = QStringLiteral("スキーマ名を入力して下さい。");
const QString NotFound = QStringLiteral("テーブルが見つかりません。");
const QString CreateIt = QStringLiteral("テーブルが見つかりません。新規作成しますか？");
const QString BadLayout = QStringLiteral("テーブルレイアウトが一致しません。");
const QString AskInitData = QStringLiteral("初期データを登録しますか？");
const QString AllObjects = QStringLiteral("全オブジェクトを登録する(非チェック時は所有オブジェクトのみ)");
} // namespace fnametablemsg

namespace fnametablesql {
// A prefix: callers append the table reference. The four columns are also the layout test, since
// Oracle answers ORA-00904 when one of them does not exist.
const QString Rows = QStringLiteral("SELECT OWNER, OBJECT_NAME, OBJECT_TYPE, SCRIPT_NAME FROM ");
// Compares owner and name as exact, case-sensitive strings, so the boxes must hold them as the
// dictionary spells them. Views and synonyms do not count as a table here.
const QString TableExists = QStringLiteral("SELECT OBJECT_NAME FROM   ALL_OBJECTS WHERE  OBJECT_TYPE = 'TABLE' AND    "
                                           "OWNER = :OWNER AND    OBJECT_NAME = :OBJECT_NAME");
// DBA_SYNONYMS needs dictionary privileges, so it serves DBAMODE connections only; the
// ALL_SYNONYMS twin covers what the login user can access. Both return owner first and table
// second, the order FindTable reads them in.
const QString DBASynonym = QStringLiteral(
    "SELECT TABLE_OWNER, TABLE_NAME FROM DBA_SYNONYMS WHERE OWNER = :AOWNER AND SYNONYM_NAME = :ANAME");
const QString AllSynonym = QStringLiteral(
    "SELECT TABLE_OWNER, TABLE_NAME FROM ALL_SYNONYMS WHERE OWNER = :AOWNER AND SYNONYM_NAME = :ANAME");
} // namespace fnametablesql

const QString kPublicOwner = QStringLiteral("PUBLIC");

// One key for both loading and saving, so the bounds written on closing are the ones found at the
// next opening.
QString fnametableSettingsKey()
{
    return QString::fromLatin1(SettingsRootKey) + QStringLiteral("\\GUI\\NAMETABLE");
}

} // namespace

TfrmNameTable::TfrmNameTable(QWidget* parent)
    : QDialog(parent)
{
    setupUi();
}

void TfrmNameTable::setupUi()
{
    setObjectName(QStringLiteral("frmNameTable"));
    setWindowTitle(fnametablemsg::Caption);
    auto* layout = new QVBoxLayout(this);
    auto* boxes = new QGridLayout;
    cmbDBName = new QComboBox(this);
    cmbSchema = new QComboBox(this);
    cmbName = new QComboBox(this);
    cmbSchema->setEditable(true);
    cmbName->setEditable(true);
    boxes->addWidget(new QLabel(fnametablemsg::Database, this), 0, 0);
    boxes->addWidget(cmbDBName, 0, 1, 1, 3);
    boxes->addWidget(new QLabel(fnametablemsg::Schema, this), 1, 0);
    boxes->addWidget(cmbSchema, 1, 1);
    boxes->addWidget(new QLabel(fnametablemsg::Table, this), 1, 2);
    boxes->addWidget(cmbName, 1, 3);
    layout->addLayout(boxes);
    auto* buttons = new QHBoxLayout;
    btnRegister = new QPushButton(fnametablemsg::Register, this);
    btnInitData = new QToolButton(this);
    btnInitData->setText(fnametablemsg::InitData);
    // With InstantPopup a click on the button only opens its menu; the menu action is what starts
    // InitDataClick.
    btnInitData->setPopupMode(QToolButton::InstantPopup);
    popInitData = new QMenu(btnInitData);
    connect(popInitData->addAction(fnametablemsg::InitData), &QAction::triggered, this,
        [this] { RunCommand([&] { InitDataClick(); }); });
    btnInitData->setMenu(popInitData);
    btnClose = new QPushButton(fnametablemsg::Close, this);
    buttons->addWidget(btnRegister);
    buttons->addWidget(btnInitData);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    fraData = new TfraData(this);
    fraData->setOwnerKind(TDataOwnerKind::Other);
    layout->addWidget(fraData, 1);
    // There is nothing to fill until Reload has opened a table.
    btnInitData->setEnabled(false);
    resize(640, 420);

    connect(btnRegister, &QPushButton::clicked, this, &TfrmNameTable::btnRegisterClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    // The activated signal comes from a user's choice only, so filling the list in FillConnections
    // does not load a connection by itself.
    connect(cmbDBName, &QComboBox::activated, this, [this] { RunCommand([&] { cmbDBNameChange(); }); });
    // Unlike activated, editTextChanged also fires when code sets the text. The rows of the
    // previous name are closed at once instead of staying below a new name.
    connect(cmbSchema, &QComboBox::editTextChanged, this, &TfrmNameTable::CloseTable);
    connect(cmbName, &QComboBox::editTextChanged, this, &TfrmNameTable::CloseTable);
    // Picking a schema only lists its tables; the rows appear after Register has checked the
    // chosen one.
    connect(cmbSchema, &QComboBox::activated, this, [this] {
        if (!FOwner)
            return;
        QStringList tables;
        FOwner->GetObject(tables, cmbSchema->currentText().trimmed(), QStringLiteral("TABLE"));
        cmbName->clear();
        cmbName->addItems(tables);
        // Adding items to an empty combo box selects the first one, so the text is cleared to make
        // the user name a table deliberately.
        cmbName->setEditText(QString());
    });
}

// Lists the open connection windows and selects the caller's. Other kinds of child window are
// skipped by the cast.
void TfrmNameTable::FillConnections(TfrmObject* current)
{
    cmbDBName->clear();
    TMainWindowAccess* main = MainWindow();
    const QWidgetList children = main ? main->MDIChildren() : QWidgetList {};
    for (QWidget* child : children) {
        if (auto* form = qobject_cast<TfrmObject*>(child))
            cmbDBName->addItem(ConnectionText(form->dbsMain.params()), QVariant::fromValue<QObject*>(form));
    }
    // The caller's window need not be among the main window's children; it is added then, so that
    // it can still be selected.
    if (current && cmbDBName->findData(QVariant::fromValue<QObject*>(current)) < 0)
        cmbDBName->addItem(ConnectionText(current->dbsMain.params()), QVariant::fromValue<QObject*>(current));
    // Without a caller findData gives -1, nothing is selected, and cmbDBNameChange returns early.
    cmbDBName->setCurrentIndex(cmbDBName->findData(QVariant::fromValue<QObject*>(current)));
}

// Puts the window into its state without a table; Reload is the way back. It may be called
// repeatedly, as happens while the boxes are being filled.
void TfrmNameTable::CloseTable()
{
    fraData->query().close();
    FTableShown = false;
    btnInitData->setEnabled(false);
}

void TfrmNameTable::cmbDBNameChange()
{
    FOwner = qobject_cast<TfrmObject*>(cmbDBName->currentData().value<QObject*>());
    if (!FOwner)
        return;
    // The grid's query is closed before it is moved to another connection.
    CloseTable();
    fraData->setConnection(&FOwner->dbsMain);
    fraData->setDatabaseVersion(FOwner->DBVer);
    const QString database = FOwner->dbsMain.params().database();
    QString schema;
    QString table;
    SplitNameTable(NameTableOf(database), schema, table);
    QStringList users;
    FOwner->GetUser(users, true);
    cmbSchema->clear();
    cmbSchema->addItems(users);
    // Replaces the text that addItems selected with the registered schema.
    cmbSchema->setEditText(schema);
    cmbName->setEditText(table);
    setWindowTitle(fnametablemsg::CaptionEdit.arg(schema, table, database));
    // Must come last: each change of the boxes above closes the table again. If either box ends up
    // empty, Reload leaves the grid closed.
    Reload();
}

void TfrmNameTable::Reload()
{
    const QString schema = cmbSchema->currentText().trimmed();
    const QString table = cmbName->currentText().trimmed();
    if (!FOwner || schema.isEmpty() || table.isEmpty())
        return;
    // The grid gets the plain name, for example SCOTT.NAMES, while the SELECT uses the form
    // NameTableReference builds.
    fraData->TableName = schema + u'.' + table;
    fraData->setSQL(fnametablesql::Rows + NameTableReference(schema, table));
    fraData->Prepare();
    fraData->Open();
    // Reached only when Open did not throw, so a failed query does not enable the initial data
    // button.
    FTableShown = true;
    btnInitData->setEnabled(true);
}

bool TfrmNameTable::FindTable(QString& owner, QString& table)
{
    if (owner == kPublicOwner) {
        platform::db::Query& synonym = FOwner->OpenSQL(
            FOwner->DBAMODE ? fnametablesql::DBASynonym : fnametablesql::AllSynonym, { owner, table });
        const bool found = !synonym.eof();
        if (found) {
            // The fields are read before the query is closed below.
            owner = synonym.field(0).asString();
            table = synonym.field(1).asString();
        }
        synonym.close();
        if (!found)
            return false;
    }
    platform::db::Query& exists = FOwner->OpenSQL(fnametablesql::TableExists, { owner, table });
    const bool found = !exists.eof();
    exists.close();
    return found;
}

// Checks the table of the boxes, creates it on request, shows it and stores its name. Each false
// return comes before SetNameTableOf, so the registered name stays as it was. Errors other than
// DatabaseError leave the method unhandled.
bool TfrmNameTable::Register(bool fromButton)
{
    const QString schema = cmbSchema->currentText().trimmed();
    const QString table = cmbName->currentText().trimmed();
    if (table.isEmpty()) {
        ShowMessageBox(fnametablemsg::EnterName, MB_OK | MB_ICONWARNING);
        cmbName->setFocus();
        return false;
    }
    if (schema.isEmpty()) {
        ShowMessageBox(fnametablemsg::EnterSchema, MB_OK | MB_ICONWARNING);
        cmbSchema->setFocus();
        return false;
    }
    try {
        // FindTable overwrites its arguments, so it works on copies. The name as entered is the
        // one created and registered: a public synonym stays registered as the synonym, not as its
        // target.
        QString owner = schema;
        QString name = table;
        if (!FindTable(owner, name)) {
            // PUBLIC is no schema a table can be created in, so the offer to create one is left
            // out.
            if (schema == kPublicOwner) {
                ShowMessageBox(fnametablemsg::NotFound, MB_OK | MB_ICONWARNING);
                return false;
            }
            if (ShowMessageBox(fnametablemsg::CreateIt, MB_YESNO | MB_ICONQUESTION) != IDYES)
                return false;
            // The columns match those of the Rows query, so a table made here passes the layout
            // check below.
            FOwner->ExecuteSQL(QStringLiteral("CREATE TABLE ") + QuoteIdentifier(schema) + u'.' + QuoteIdentifier(table)
                + QStringLiteral("(  OWNER       VARCHAR2(255),  OBJECT_NAME VARCHAR2(255),"
                                 "  OBJECT_TYPE VARCHAR2(255),  SCRIPT_NAME VARCHAR2(255))"));
            // Asks its own question; answering no there skips the rows but not the registration.
            if (fromButton)
                InitDataClick();
        }
        try {
            // Opening and closing the SELECT is enough to make the server check the column names;
            // no row is read.
            platform::db::Query& layout = FOwner->OpenSQL(fnametablesql::Rows + NameTableReference(schema, table));
            layout.close();
        } catch (const platform::db::DatabaseError& error) {
            // ORA-00904 is Oracle's invalid identifier error: the table exists but lacks one of
            // the four columns. Other database errors fall through to Reload.
            if (error.message().contains(QStringLiteral("ORA-00904"))) {
                ShowMessageBox(fnametablemsg::BadLayout, MB_OK | MB_ICONWARNING);
                return false;
            }
        }
        Reload();
    } catch (const platform::db::DatabaseError&) {
        // Any other database error of the checks leaves the choice to the user.
    }
    // Stored under the database name, not the connection, so connections to the same database
    // share one name table. This line is also reached after a database error swallowed above.
    SetNameTableOf(FOwner->dbsMain.params().database(), NameTableReference(schema, table));
    return true;
}

void TfrmNameTable::btnRegisterClick()
{
    if (!FOwner)
        return;
    RunCommand([&] { Register(true); });
}

// Also called by Register for a table just created, while its button is still disabled; hence its
// own checks of owner and boxes.
void TfrmNameTable::InitDataClick()
{
    const QString schema = cmbSchema->currentText().trimmed();
    const QString table = cmbName->currentText().trimmed();
    if (!FOwner || schema.isEmpty() || table.isEmpty())
        return;
    bool allObjects = false;
    if (ShowMessageDialog(
            fnametablemsg::AskInitData, MB_YESNO | MB_ICONQUESTION, { { fnametablemsg::AllObjects, &allObjects } })
        != IDYES)
        return;
    // USER_OBJECTS has no OWNER column, so the login user's name is selected as a literal under
    // that alias. Both cursors then deliver the same three columns to the loop.
    const QString cursor = allObjects
        ? QStringLiteral("  CURSOR CDATA IS SELECT OWNER, OBJECT_NAME, OBJECT_TYPE FROM ALL_OBJECTS;")
        : QStringLiteral("  CURSOR CDATA IS SELECT ") + QuoteLiteral(FOwner->LoginUserName())
            + QStringLiteral(" OWNER, OBJECT_NAME, OBJECT_TYPE FROM USER_OBJECTS;");
    // A PL/SQL block copies the rows on the server, without fetching them here. Table EMP of SCOTT
    // becomes the row SCOTT, EMP, TABLE, EMP.SQL. The block only inserts: existing rows stay, and
    // a second run adds the same objects again.
    FOwner->ExecuteSQL(
        QStringList { QStringLiteral("DECLARE"), cursor, QStringLiteral("BEGIN"),
            QStringLiteral("  FOR RDATA IN CDATA LOOP"), QStringLiteral("    BEGIN"),
            QStringLiteral("      INSERT INTO ") + QuoteIdentifier(schema) + u'.' + QuoteIdentifier(table),
            QStringLiteral(
                "        VALUES(RDATA.OWNER, RDATA.OBJECT_NAME, RDATA.OBJECT_TYPE, RDATA.OBJECT_NAME || '.SQL');"),
            QStringLiteral("    END;"), QStringLiteral("  END LOOP;"), QStringLiteral("END;") },
        false);
    // Reopens the query, so that the grid shows the inserted rows.
    Reload();
}

void TfrmNameTable::ShowWindow(TfrmObject* AOwner)
{
    TfrmNameTable window(MainWindowWidget());
    LoadWindowBounds(fnametableSettingsKey(), window);
    window.FillConnections(AOwner);
    // Selecting an entry in code does not emit activated, so the first load is started by hand.
    RunCommand([&] { window.cmbDBNameChange(); });
    ExecModal(window);
    // Ends the grid's query while the connection window is still in use, before the dialog is
    // destroyed.
    window.CloseTable();
    SaveWindowBounds(fnametableSettingsKey(), window);
}
