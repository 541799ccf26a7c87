#pragma once

#include <QString>

class TklMacroList;

// What the main window's edit commands ask of an SQL editor control beyond the text editor it is: its search,
// line jump, undo message and key macros. The SQL editor control implements it.
class TklMemoServices
{
public:
    virtual ~TklMemoServices() = default;

    virtual void ShowSearchDialog() = 0;
    virtual void ShowReplaceDialog() = 0;
    // 6 when an occurrence was found, 7 when not.
    virtual int NextSearch() = 0;
    virtual int PrevSearch() = 0;
    virtual void ClearSearch(bool clearSearchValue) = 0;
    // Focuses the editor and moves the caret to a line number as the left bar shows it.
    virtual void Jump(int line) = 0;
    // The undo message: 1 redoes, any other value undoes; a read-only editor ignores it.
    virtual void UndoMessage(int wParam) = 0;

    virtual TklMacroList* MacroList() const = 0;
    virtual void BeginMacroRec() = 0;
    virtual void EndMacroRec() = 0;
    virtual void ExecMacro() = 0;
    virtual void SaveMacroFile(const QString& filePath) = 0;
    virtual bool LoadMacroFile(const QString& filePath) = 0;
};
