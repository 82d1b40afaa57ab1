// TDBText: a text label that shows one field of the current record of its data source, read-only
// (DisplayText), and nothing while no field is bound (no data source, the data set closed, no
// field of DataField's name). Unlike TLabel it keeps the size it was given and never takes the
// focus.
#pragma once

#include <memory>
#include <string>

#include "forms/control.h"

class QLabel;

namespace db {
class TDataSource;
class TField;
}  // namespace db

namespace forms {

class TFieldDataLink;

class TDBText : public TControl {
public:
    explicit TDBText(base::TComponent* owner);
    ~TDBText() override;

    db::TDataSource* DataSource() const;
    void SetDataSource(db::TDataSource* source);
    const std::string& DataField() const;
    void SetDataField(const std::string& name);
    db::TField* Field() const;

    // The text shown now.
    std::string Caption() const;

    std::string ClassName() const override { return "TDBText"; }
    // Registers TDBText (parent TControl): DataSource, DataField.
    static void Register();

private:
    QLabel* Label() const;
    void ShowField();

    std::unique_ptr<TFieldDataLink> link_;
};

}  // namespace forms
