// The result frame's Excel export.
#include "controls/fxlssql.h"
#include "controls/klstdctl.h"
#include "controls/rdata.h"
#include "controls/xlsresultsheet.h"

#include "shell/files.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klescape.h"
#include "shell/forms/klforms.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"
#include "shell/forms/klwindowmsg.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/kloption.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

namespace rdataexcelmsg {
const QString NoResult = QStringLiteral("SQL が結果を返しませんでした。");
const QString Written = QStringLiteral("ファイルに出力しました。");
const QString Stopped = QStringLiteral("中断しました。%1 件をファイルに出力しました。");
} // namespace rdataexcelmsg

namespace {

// The search starts at the widget itself and climbs the parent chain, so the nearest enclosing
// form wins; a null widget or a chain without a TklForm gives nullptr.
TklForm* owningForm(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* form = qobject_cast<TklForm*>(w))
            return form;
    }
    return nullptr;
}

} // namespace

// Reloading goes through the owner's WM_RELOAD handler where there is one; an SQL window, or a
// frame outside any TklForm, closes and reopens its own result instead.
void TfraData::ReadAgain()
{
    TklForm* form = m_ownerKind == TDataOwnerKind::SqlWindow ? nullptr : owningForm(parentWidget());
    if (form) {
        SendWindowMessage(form, WM_RELOAD);
        return;
    }
    // The SQL window's run would replace this frame by a new one: the frame runs its own statement again.
    if (m_data.isActive())
        m_data.close();
    // With no statement text the result stays closed, so callers must check isActive() afterwards.
    if (!m_data.query().sql().isEmpty())
        Open();
}

void TfraData::btnExcelClick()
{
    TResultExport settings;
    settings.Comments = m_comments;
    bool refresh = false;
    // With this option set only a file name is asked for; sheet, template and start cell keep the
    // defaults of TResultExport.
    if (GlobalOption.ExcelDialog) {
        settings.FileName = AskExcelFileName(TableName);
        if (settings.FileName.isEmpty())
            return;
        refresh = GlobalOption.ExcelRefresh;
    } else {
        TfrmXlsSQL dialog(QApplication::activeWindow());
        // A closed result is run in any case, so the choice is offered only for an open one; a
        // disabled box later counts as unchecked.
        dialog.chkRefresh->setEnabled(m_data.isActive());
        dialog.txtSaveFile->setText(
            UniqueFileName(ExcelFolder() + SanitizeFileName(TableName) + GlobalOption.ExcelExt.toLower()));
        if (ExecModal(dialog) != QDialog::Accepted)
            return;
        settings.FileName = dialog.txtSaveFile->text();
        settings.SheetName = dialog.txtSheet->text();
        settings.TemplateFile = dialog.txtFormFile->text();
        settings.Layout.StartColumn = dialog.ColumnIndex();
        // The dialog counts rows from 1 and the layout from 0: row 1 becomes StartRow 0.
        settings.Layout.StartRow = dialog.RowNumber() - 1;
        refresh = dialog.chkRefresh->isEnabled() && dialog.chkRefresh->isChecked();
    }
    settings.Layout.Across = GlobalOption.ExcelMode == 1;
    settings.Layout.Titles = GlobalOption.ExcelTitle;

    // Set up before the statement can run, so every exit below puts the default status message
    // back.
    const auto restore = qScopeGuard([] {
        if (TMainWindowAccess* main = MainWindow())
            main->SetDefMessage();
    });
    if (!m_data.isActive() || refresh)
        ReadAgain();
    if (!m_data.isActive()) {
        ShowMessageBox(rdataexcelmsg::NoResult, MB_OK | MB_ICONWARNING);
        return;
    }
    const TSqlWaitCursor wait;
    // Esc ends the fetch early, yet the records read so far are still exported.
    const bool fetched = m_data.fetchAll([] { return !EscapePressed(); });
    m_data.disableControls();
    const auto enable = qScopeGuard([this] { m_data.enableControls(); });
    const int count = m_data.recordCount();
    int records = 0;
    bool stopped = false;
    // The callback shows progress from 1 (written 0 gives 1) and returns false on Esc to stop the
    // writing.
    const QString refusal = WriteResultWorkbook(
        m_data, settings,
        [count](int written) {
            if (TMainWindowAccess* main = MainWindow())
                main->SetLoopMessage(written + 1, count);
            return !EscapePressed();
        },
        records, stopped);
    if (!refusal.isEmpty()) {
        ShowMessageBox(refusal, MB_OK | MB_ICONWARNING);
        return;
    }
    // Either interruption counts as stopped: if Esc ends the fetch at 500 records and all 500 are
    // written, the message still reports a stop with 500.
    ShowWrittenWorkbook(
        stopped || !fetched ? rdataexcelmsg::Stopped.arg(records) : rdataexcelmsg::Written, settings.FileName);
}
