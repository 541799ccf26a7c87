// Figures of the user administration on the embedded database: the user list opening on 10,000 users, 1,000 roles
// and 100 profiles (its users page filled), and the user editor opening on a user holding 500 privileges (its
// definition page with the role, system and object privilege lists filled).
#include "admin/ftoolwindow.h"
#include "admin/users/fuserlist.h"
#include "benchdatabase.h"
#include "benchwindows.h"
#include "connections/fobject.h"
#include "controls/klchklst.h"
#include "controls/klcomctrls.h"
#include "controls/klstdctl.h"
#include "securityeditors/privileges/privilegelists.h"
#include "securityeditors/user/fuser.h"

#include <QCoreApplication>
#include <QListWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kUsers = 10000;
constexpr int kRoles = 1000;
constexpr int kProfiles = 100;
constexpr int kTables = 90;
// 90 tables with five privileges each, 30 roles and 20 system privileges: 500 grants.
const QStringList kTablePrivileges { "SELECT", "INSERT", "UPDATE", "DELETE", "ALTER" };
constexpr int kGrantedRoles = 30;
const QStringList kSystemPrivileges { "CREATE SESSION", "CREATE TABLE", "CREATE VIEW", "CREATE SEQUENCE",
    "CREATE SYNONYM", "CREATE PROCEDURE", "CREATE TRIGGER", "CREATE TYPE", "CREATE MATERIALIZED VIEW",
    "CREATE DATABASE LINK", "ALTER SESSION", "SELECT ANY TABLE", "INSERT ANY TABLE", "UPDATE ANY TABLE",
    "DELETE ANY TABLE", "CREATE ANY TABLE", "DROP ANY TABLE", "ALTER ANY TABLE", "CREATE ANY INDEX",
    "SELECT ANY DICTIONARY" };
const QString kGrantee = QStringLiteral("HOLDER");

// The profiles P001 to P100, the roles R0001 to R1000, the users U00001 to U10000 spread over the profiles, and
// HOLDER with its 500 grants on the tables of the schema GOODS.
void buildUsers()
{
    auto admin = bench::Logon("KLADMIN", "kladmin");
    QStringList statements;
    for (int p = 1; p <= kProfiles; ++p)
        statements.append(QStringLiteral("CREATE PROFILE P%1 LIMIT SESSIONS_PER_USER %2 IDLE_TIME 30")
                              .arg(p, 3, 10, QLatin1Char('0'))
                              .arg(p % 5 + 1));
    for (int r = 1; r <= kRoles; ++r)
        statements.append(QStringLiteral("CREATE ROLE R%1").arg(r, 4, 10, QLatin1Char('0')));
    for (int u = 1; u <= kUsers; ++u) {
        statements.append(QStringLiteral("CREATE USER U%1 IDENTIFIED EXTERNALLY DEFAULT TABLESPACE USERS PROFILE P%2")
                              .arg(u, 5, 10, QLatin1Char('0'))
                              .arg(u % kProfiles + 1, 3, 10, QLatin1Char('0')));
    }
    statements.append(QStringLiteral("CREATE USER GOODS IDENTIFIED BY goods QUOTA UNLIMITED ON USERS"));
    statements.append(QStringLiteral("CREATE USER ") + kGrantee + QStringLiteral(" IDENTIFIED BY holder"));
    for (int t = 1; t <= kTables; ++t) {
        const QString table = QStringLiteral("GOODS.T%1").arg(t, 3, 10, QLatin1Char('0'));
        statements.append(QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (ID NUMBER PRIMARY KEY)"));
        for (const QString& privilege : kTablePrivileges)
            statements.append(QStringLiteral("GRANT %1 ON %2 TO %3").arg(privilege, table, kGrantee));
    }
    for (int r = 1; r <= kGrantedRoles; ++r)
        statements.append(QStringLiteral("GRANT R%1 TO %2").arg(r * 7, 4, 10, QLatin1Char('0')).arg(kGrantee));
    for (const QString& privilege : kSystemPrivileges)
        statements.append(QStringLiteral("GRANT %1 TO %2").arg(privilege, kGrantee));
    bench::ExecAll(*admin, statements);
}

TfrmObject* logonAdmin()
{
    bench::PrepareDatabase(bench::DatabaseFolder(), QStringLiteral("users-10000"), buildUsers);
    return TfrmObject::Create(nullptr, "KLDEMO", "KLADMIN", "kladmin", 0, QString(), 0);
}

// From the window's construction to its users page listed.
void openUserList(benchmark::State& state)
{
    std::unique_ptr<TfrmObject> form(logonAdmin());
    int rows = 0;
    for (auto _ : state) {
        TfrmUserList* list = TfrmToolWindow::Open<TfrmUserList>(*form);
        state.PauseTiming();
        rows = list->lstObject->topLevelItemCount();
        list->DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["users"] = rows;
}

// From the editor's construction to its definition page filled with the grantee's privileges.
void openUserEditor(benchmark::State& state)
{
    std::unique_ptr<TfrmObject> form(logonAdmin());
    const TOpenArgs args { 2, QString(), kGrantee, omDefine, 0 };
    int granted = 0;
    for (auto _ : state) {
        QWidget* editor = TfrmUser::Create(*form, args);
        state.PauseTiming();
        granted = 0;
        if (auto* user = qobject_cast<TfrmUser*>(editor)) {
            const TPrivilegeLists& lists = *user->fraPrivileges;
            granted = int(lists.lstObj->count());
            for (const TklCheckListBox* boxes : { lists.chkRole, lists.chkSys }) {
                for (int i = 0; i < boxes->count(); ++i)
                    granted += boxes->GetCheckedL(i) ? 1 : 0;
            }
        }
        delete editor;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["granted"] = granted;
}

} // namespace

BENCHMARK(openUserList)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(openUserEditor)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    return bench::RunWindowBenchmarks(argc, argv);
}
