#include "fobjectfixture.h"

#include "connections/connectionshooks.h"
#include "connections/objectpane.h"
#include "controls/klcomctrls.h"
#include "shell/forms/klabort.h"
#include "shell/mainwindow/klcontrolbar.h"

#include <QPointer>

#include <optional>
#include <stdexcept>

namespace {

// Records what the editor factories were asked for.
class ConnectionWindowOpen : public ConnectionWindowTest
{
protected:
    static void registerEditor(int kind, TEditorFactory factory, TEditorFollowUp showRefObject = {})
    {
        connectionsHooks().editors[kind] = { std::move(factory), std::move(showRefObject) };
    }

    // Registers a factory under each kind that builds a window owned by the connection window.
    void registerRecording(std::initializer_list<int> kinds)
    {
        for (int kind : kinds) {
            registerEditor(kind, [this, kind](TfrmObject& owner, const TOpenArgs& args) -> QWidget* {
                factoryKind = kind;
                received = args;
                return TklForm::Create<CountingForm>(&owner);
            });
        }
    }

    std::optional<int> factoryKind;
    std::optional<TOpenArgs> received;
};

TEST_F(ConnectionWindowOpen, EachKindOpensItsEditorWithItsArguments)
{
    struct Case
    {
        int kind;
        int factory;
        QString schema;
        QString name;
        TOpenMode mode;
        int defTopRecord;
    };
    // asked for: schema "SCOTT", name "EMP.P1", mode omData, row limit 50
    const Case cases[] = {
        { 2, 2, "", "EMP.P1", omData, 0 },
        { 3, 3, "", "EMP.P1", omData, 0 },
        { 45, 45, "SCOTT", "EMP.P1", omData, 50 },
        { 46, 46, "SCOTT", "EMP.P1", omData, 0 },
        { 47, 47, "SCOTT", "EMP.P1", omData, 50 },
        { 48, 48, "SCOTT", "EMP.P1", omData, 0 },
        { 53, 53, "SCOTT", "EMP.P1", omData, 0 },
        { 56, 56, "SCOTT", "EMP.P1", omData, 0 },
        { 57, 57, "SCOTT", "EMP.P1", omData, 0 },
        { 60, 60, "SCOTT", "EMP.P1", omData, 0 },
        { 61, 61, "SCOTT", "EMP.P1", omData, 50 },
        { 64, 64, "SCOTT", "EMP.P1", omData, 0 },
        { 66, 66, "SCOTT", "EMP.P1", omDefine, 0 },
        { 67, 67, "", "EMP.P1", omData, 0 },
        { 69, 69, "", "EMP.P1", omData, 0 },
        { 72, 72, "", "EMP.P1", omData, 0 },
        { 73, 45, "SCOTT", "EMP", omData, 0 },
        { 74, 46, "SCOTT", "EMP", omData, 0 },
        { 97, 97, "", "EMP.P1", omDefine, 0 },
    };
    TfrmObject* form = scott();
    registerRecording({ 2, 3, 45, 46, 47, 48, 53, 56, 57, 60, 61, 64, 66, 67, 69, 72, 97 });
    for (const Case& c : cases) {
        factoryKind.reset();
        received.reset();
        QWidget* editor = form->OpenObject(c.kind, "SCOTT", "EMP.P1", omData, false, 50);
        ASSERT_TRUE(received.has_value()) << c.kind;
        EXPECT_NE(editor, nullptr) << c.kind;
        EXPECT_EQ(factoryKind, c.factory) << c.kind;
        EXPECT_EQ(received->ObjectType, c.kind);
        EXPECT_EQ(received->Schema, c.schema) << c.kind;
        EXPECT_EQ(received->ObjectName, c.name) << c.kind;
        EXPECT_EQ(received->OpenMode, c.mode) << c.kind;
        EXPECT_EQ(received->DefTopRecord, c.defTopRecord) << c.kind;
    }
}

TEST_F(ConnectionWindowOpen, KindsWithoutAnEditorOpenNothing)
{
    TfrmObject* form = scott();
    int calls = 0;
    for (int kind : { 1, 71, 129, 138, 999, 0, -1 })
        registerEditor(kind, [&](TfrmObject&, const TOpenArgs&) -> QWidget* {
            ++calls;
            return nullptr;
        });
    for (int kind : { 1, 71, 129, 138, 999, 0, -1 })
        EXPECT_EQ(form->OpenObject(kind, "SCOTT", "EMP", omDefine, false, 0), nullptr) << kind;
    EXPECT_EQ(calls, 0);
    // a kind of the table whose editor is not built into the program yet
    EXPECT_EQ(form->OpenObject(45, "SCOTT", "EMP", omDefine, false, 0), nullptr);
}

TEST_F(ConnectionWindowOpen, AKindHasAnEditorWhenItsRouteLeadsToARegisteredOne)
{
    registerRecording({ 46 });
    registerEditor(1, [](TfrmObject&, const TOpenArgs&) -> QWidget* { return nullptr; });
    EXPECT_TRUE(HasEditorFor(46));
    EXPECT_TRUE(HasEditorFor(74)); // a partition of an index opens the index editor
    EXPECT_FALSE(HasEditorFor(45));
    EXPECT_FALSE(HasEditorFor(1)); // the database opens nothing, whatever is registered
}

TEST_F(ConnectionWindowOpen, ErrorsOfTheEditorAreSwallowed)
{
    TfrmObject* form = scott();
    registerEditor(45, [](TfrmObject&, const TOpenArgs&) -> QWidget* { Abort(); });
    registerEditor(47, [](TfrmObject&, const TOpenArgs&) -> QWidget* { throw std::runtime_error("broken"); });
    registerEditor(58, [](TfrmObject&, const TOpenArgs&) -> QWidget* { throw 42; });
    EXPECT_EQ(form->OpenObject(45, "SCOTT", "EMP", omDefine, false, 0), nullptr);
    EXPECT_EQ(form->OpenObject(47, "SCOTT", "V", omDefine, false, 0), nullptr);
    EXPECT_EQ(form->OpenObject(58, "SCOTT", "S", omDefine, false, 0), nullptr);
}

TEST_F(ConnectionWindowOpen, SynonymFollowsItsReferenceOnlyWhenAsked)
{
    TfrmObject* form = scott();
    QList<QWidget*> followed;
    registerEditor(
        60, [](TfrmObject& owner, const TOpenArgs&) -> QWidget* { return TklForm::Create<CountingForm>(&owner); },
        [&](QWidget* editor) { followed.append(editor); });
    QWidget* plain = form->OpenObject(60, "SCOTT", "SYN", omDefine, false, 0);
    EXPECT_TRUE(followed.isEmpty());
    QWidget* withReference = form->OpenObject(60, "SCOTT", "SYN", omDefine, true, 0);
    EXPECT_EQ(followed, QList<QWidget*> { withReference });
    EXPECT_NE(plain, nullptr);

    // a failing follow-up still gives the window opened
    registerEditor(
        60, [](TfrmObject& owner, const TOpenArgs&) -> QWidget* { return TklForm::Create<CountingForm>(&owner); },
        [](QWidget*) { throw std::runtime_error("no target"); });
    QWidget* opened = form->OpenObject(60, "SCOTT", "SYN", omDefine, true, 0);
    EXPECT_NE(opened, nullptr);
    // ShowRefObject applies to synonyms only
    registerEditor(
        45, [](TfrmObject& owner, const TOpenArgs&) -> QWidget* { return TklForm::Create<CountingForm>(&owner); },
        [&](QWidget* editor) { followed.append(editor); });
    form->OpenObject(45, "SCOTT", "EMP", omDefine, true, 0);
    EXPECT_EQ(followed.size(), 1);
}

TEST_F(ConnectionWindowOpen, FocusMovesToTheToolBarAreaFirst)
{
    TfrmObject* form = scott();
    bool focusedFirst = false;
    registerEditor(45, [&](TfrmObject&, const TOpenArgs&) -> QWidget* {
        focusedFirst = frmMain->ctlTop->hasFocus() || frmMain->ctlTop->isAncestorOf(QApplication::focusWidget());
        return nullptr;
    });
    form->setFocus();
    form->OpenObject(45, "SCOTT", "EMP", omDefine, false, 0);
    EXPECT_TRUE(focusedFirst);
}

TEST_F(ConnectionWindowOpen, EditorsOwnedByTheWindowGoWithIt)
{
    TfrmObject* form = scott();
    registerRecording({ 45 });
    QPointer<QWidget> editor = form->OpenObject(45, "SCOTT", "EMP", omDefine, false, 0);
    ASSERT_FALSE(editor.isNull());
    closeWindow(form);
    EXPECT_TRUE(editor.isNull());
}

} // namespace

TEST_F(ConnectionWindowOpen, ADoubleClickOpensEverySelectedObjectAndNewObjectsGoToTheLoginSchema)
{
    TfrmObject* form = scott();
    QList<TOpenArgs> opened;
    for (int kind : { 47, 64 }) {
        registerEditor(kind, [&](TfrmObject&, const TOpenArgs& args) -> QWidget* {
            opened.append(args);
            return nullptr;
        });
    }
    GlobalOption.OpenMode = omSource;
    TklListView* list = form->ObjectPane()->lstObject;
    list->clear();
    const QList<QStringList> rows { { "V1", "SCOTT" }, { "V2", "SCOTT" }, { "L", "PUBLIC" } };
    const int kinds[] = { 47, 47, 64 };
    for (int i = 0; i < rows.size(); ++i) {
        auto* item = new QTreeWidgetItem(list, rows[i]);
        item->setData(0, Qt::UserRole, kinds[i]);
    }
    list->topLevelItem(0)->setSelected(true);
    list->topLevelItem(2)->setSelected(true);
    emit list->itemDoubleClicked(list->topLevelItem(0), 0);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].ObjectType, 47);
    EXPECT_EQ(opened[0].Schema, "SCOTT");
    EXPECT_EQ(opened[0].ObjectName, "V1");
    EXPECT_EQ(opened[0].OpenMode, omSource);
    EXPECT_EQ(opened[1].Schema, "PUBLIC");
    EXPECT_EQ(opened[1].ObjectName, "L");
    EXPECT_TRUE(list->selectedItems().isEmpty());

    form->actNewExecute(64);
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[2].Schema, "SCOTT");
    EXPECT_TRUE(opened[2].ObjectName.isEmpty());
    EXPECT_EQ(opened[2].OpenMode, omDefine);
}
