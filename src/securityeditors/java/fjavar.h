#pragma once

#include "securityeditors/java/fjavafile.h"

// The Java resource editor: loads a file of a server directory as a named resource.
class TfrmJavaR : public TfrmJavaFile
{
    Q_OBJECT

public:
    TfrmJavaR(QWidget* AOwner, const TOpenArgs& args);

    static const TEditorKind& Kind();
    static QWidget* Create(TfrmObject& AOwner, const TOpenArgs& args);

protected:
    std::optional<QString> ReadFileName() override;
    QStringList BuildCreateScript() const override;
    // The grant page stays shown for a new resource.
    QList<QWidget*> ExistingObjectPages() const override { return { tabSource }; }
};
