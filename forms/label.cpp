// TLabel; see label.h.
#include "forms/label.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStringList>
#include <algorithm>

#include "base/exceptions.h"
#include "forms/properties.h"

namespace forms {

namespace {

std::string OneOf(const std::string& value, std::initializer_list<const char*> allowed,
                  const char* what) {
    for (const char* a : allowed) {
        if (base::SameText(a, value)) {
            return a;
        }
    }
    throw base::EReadError(std::string("Invalid ") + what + " " + value);
}

}  // namespace

TLabel::TLabel(base::TComponent* owner) : TControl(owner, new QLabel) {
    Label()->setTextFormat(Qt::PlainText);
    Label()->setFocusPolicy(Qt::NoFocus);
    Label()->setMargin(0);
    Label()->setIndent(0);
    ApplyAlignment();
    AdjustBounds();
}

QLabel* TLabel::Label() const {
    return static_cast<QLabel*>(Widget());
}

void TLabel::SetCaption(std::string caption) {
    caption_ = std::move(caption);
    Label()->setText(QString::fromStdString(caption_));
    AdjustBounds();
}

void TLabel::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    AdjustBounds();
}

void TLabel::SetAlignment(const std::string& alignment) {
    alignment_ = OneOf(alignment, {"taLeftJustify", "taRightJustify", "taCenter"}, "alignment");
    ApplyAlignment();
}

void TLabel::SetLayout(const std::string& layout) {
    layout_ = OneOf(layout, {"tlTop", "tlCenter", "tlBottom"}, "layout");
    ApplyAlignment();
}

void TLabel::SetTransparent(bool transparent) {
    transparent_ = transparent;
    Label()->setAutoFillBackground(!transparent && !Color().empty());
}

void TLabel::SetWordWrap(bool wordWrap) {
    wordWrap_ = wordWrap;
    Label()->setWordWrap(wordWrap);
    AdjustBounds();
}

void TLabel::ApplyAlignment() {
    Qt::Alignment h = alignment_ == "taCenter"         ? Qt::AlignHCenter
                      : alignment_ == "taRightJustify" ? Qt::AlignRight
                                                       : Qt::AlignLeft;
    Qt::Alignment v = layout_ == "tlCenter"   ? Qt::AlignVCenter
                      : layout_ == "tlBottom" ? Qt::AlignBottom
                                              : Qt::AlignTop;
    Label()->setAlignment(h | v);
}

void TLabel::FontChanged() {
    AdjustBounds();
}

void TLabel::Loaded() {
    TControl::Loaded();
    AdjustBounds();
}

// The size of the text in the label's font: the widest line, and one font height a line. With
// WordWrap the width stays and only the height follows the text.
// While loading, the stored size stands until Loaded, whatever order the properties come in.
void TLabel::AdjustBounds() {
    if (!autoSize_ || Loading()) {
        return;
    }
    QFontMetrics metrics(Label()->font());
    QStringList lines = QString::fromStdString(caption_).split(QLatin1Char('\n'));
    int width = 0;
    for (const QString& line : lines) {
        width = std::max(width, metrics.horizontalAdvance(line));
    }
    int height = metrics.height() * static_cast<int>(lines.size());
    if (wordWrap_) {
        QRect r = metrics.boundingRect(QRect(0, 0, std::max(Width(), 1), 100000), Qt::TextWordWrap,
                                       QString::fromStdString(caption_));
        SetBounds(Left(), Top(), Width(), r.height());
        return;
    }
    SetBounds(Left(), Top(), width, height);
}

void TLabel::Register() {
    auto& info =
        base::ClassRegistry::Instance().Register("TLabel", "TControl", [](base::TComponent* owner) {
            return std::unique_ptr<base::TComponent>(new TLabel(owner));
        });
    AddProperties(info, {
                            {"Caption", props::Value(&TLabel::SetCaption)},
                            {"AutoSize", props::Value(&TLabel::SetAutoSize)},
                            {"Alignment", props::Ident(&TLabel::SetAlignment)},
                            {"Layout", props::Ident(&TLabel::SetLayout)},
                            {"Transparent", props::Value(&TLabel::SetTransparent)},
                            {"WordWrap", props::Value(&TLabel::SetWordWrap)},
                        });
}

}  // namespace forms
