#pragma once

#include "securityeditors/java/fjavafile.h"

class TklCheckBox;

// The Java class editor: loads a class file of a server directory, compiled at once when asked.
class TfrmJavaC : public TfrmJavaFile
{
    Q_OBJECT

public:
    TfrmJavaC(QWidget* AOwner, const TOpenArgs& args);

    static const TEditorKind& Kind();
    static QWidget* Create(TfrmObject& AOwner, const TOpenArgs& args);

    TklCheckBox* chkCompile = nullptr;

protected:
    std::optional<QString> ReadFileName() override;
    QStringList BuildCreateScript() const override;
    bool CheckInput() override;
    // A new class takes the name its class file gave it: the class the load made after the last one before it.
    bool CompleteScript(QStringList& script) override;
    bool AfterRun() override;

private:
    QString FLastClassId;
};
