#pragma once

#include "sqleditor/palette/palettecategory.h"
#include "sqleditor/palette/paletteinsert.h"

class QLineEdit;
class QMenu;
class QPushButton;

// The palette's reverse reference search: the dependencies, columns and synonyms of the chosen users whose
// name holds a text, each listed with the object it belongs to or points at.
class TRefSearchPalette : public TPaletteCategory
{
    Q_OBJECT

public:
    TRefSearchPalette(TklMemo& editor, QWidget* parent);

    QComboBox* cmbList = nullptr;
    QLineEdit* txtListSearch = nullptr;
    QPushButton* btnListSearch = nullptr;
    TPaletteTree* lstObject = nullptr;
    QMenu* popList = nullptr;

    // The user box back on the login user and the search box showing its placeholder.
    void Reset();
    // Lists what the search box's text finds; the placeholder searches for everything.
    void SearchReferences();
    // The selected rows in list order.
    QList<TRefRow> SelectedRows() const;
    QString InsertText() const override;
    void OpenSelectedDefinition() override;
    // True while the search box shows the grey placeholder.
    bool ShowsPlaceholder() const { return m_placeholder; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void UpdateActions() override;

private:
    void ShowPlaceholder(bool on);

    bool m_placeholder = false;
};
