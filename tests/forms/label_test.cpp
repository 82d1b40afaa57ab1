// TLabel: AutoSize takes the size of the text, AutoSize off keeps the size given.
#include "forms/label.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

#include "base/exceptions.h"
#include "test_form.h"

namespace {

using formstest::TTestForm;
using formstest::Window;

// The expected size comes from the widget's own font, so the tests hold whatever fonts the machine
// has. The height is that of a line in the font and does not depend on the caption.
QSize TextSize(const forms::TLabel& label) {
    QFontMetrics metrics(label.Widget()->font());
    return {metrics.horizontalAdvance(QString::fromStdString(label.Caption())), metrics.height()};
}

TEST(Label, AutoSizeTakesTheSizeOfTheTextAndKeepsItsPlace) {
    // The definition gives 100 by 40 and leaves AutoSize out, so the default must replace that
    // size but leave Left and Top alone.
    auto form = forms::NewForm<TTestForm>(Window(R"(
        {"name": "Label1", "class": "TLabel",
         "properties": {"Left": 184, "Top": 8, "Width": 100, "Height": 40, "Caption": "排序"}})"));
    auto* label = form->Get<forms::TLabel>("Label1");
    EXPECT_EQ(label->Left(), 184);
    EXPECT_EQ(label->Top(), 8);
    EXPECT_EQ(QSize(label->Width(), label->Height()), TextSize(*label));
    EXPECT_GT(label->Width(), 0);

    int before = label->Width();
    label->SetCaption("排序的字段");
    EXPECT_EQ(QSize(label->Width(), label->Height()), TextSize(*label));
    EXPECT_GT(label->Width(), before);
}

TEST(Label, WithoutAutoSizeKeepsTheStoredSizeWhateverTheOrderOfTheSettings) {
    // Label1 turns AutoSize off last and Label2 first. Were the settings simply applied in turn,
    // Label1's caption would arrive with AutoSize still on and could overwrite the stored 73 by
    // 13.
    auto form = forms::NewForm<TTestForm>(Window(R"(
        {"name": "Label1", "class": "TLabel", "properties": {
            "Left": 0, "Top": 136, "Width": 73, "Height": 13, "Caption": "字段名称",
            "AutoSize": false}},
        {"name": "Label2", "class": "TLabel", "properties": {
            "AutoSize": false, "Caption": "条件符号 is a long caption", "Left": 160, "Top": 136,
            "Width": 65, "Height": 13}})"));
    auto* label1 = form->Get<forms::TLabel>("Label1");
    auto* label2 = form->Get<forms::TLabel>("Label2");
    EXPECT_EQ(QSize(label1->Width(), label1->Height()), QSize(73, 13));
    EXPECT_EQ(QSize(label2->Width(), label2->Height()), QSize(65, 13));
    // A caption set after loading must not resize the label either.
    label1->SetCaption("a much longer caption than before");
    EXPECT_EQ(QSize(label1->Width(), label1->Height()), QSize(73, 13));
}

TEST(Label, AutoSizeFollowsAFontChange) {
    auto form = forms::NewForm<TTestForm>(Window(R"(
        {"name": "Label1", "class": "TLabel", "properties": {"Caption": "记录数据"}})"));
    auto* label = form->Get<forms::TLabel>("Label1");
    int before = label->Height();
    forms::TFont big = form->Font();
    big.SetHeight(-24);
    // The font is set on the form, not on the label, so the label must both take it over and
    // measure itself again.
    form->SetFont(big);
    EXPECT_GT(label->Height(), before);
    EXPECT_EQ(QSize(label->Width(), label->Height()), TextSize(*label));
}

TEST(Label, RefusesAnUnknownAlignment) {
    // The definition is read while the form is being made, so the error comes out of NewForm
    // itself.
    EXPECT_THROW(forms::NewForm<TTestForm>(Window(R"(
        {"name": "Label1", "class": "TLabel", "properties": {"Alignment": "taMiddle"}})")),
                 base::EReadError);
    auto form = forms::NewForm<TTestForm>(Window(R"(
        {"name": "Label1", "class": "TLabel", "properties": {"Alignment": "taCenter"}})"));
    // Qt keeps horizontal and vertical alignment as flags in one number, so only the horizontal
    // bit is tested.
    EXPECT_TRUE(form->Get<forms::TLabel>("Label1")->Widget()->property("alignment").toInt() &
                Qt::AlignHCenter);
}

}  // namespace
